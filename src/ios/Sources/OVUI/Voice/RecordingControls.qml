import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The recording bar: cancel, the live transcript on one line with its newest words in view, then
// the running time, the level waveform and stop; a spinner instead while the transcript is
// awaited.
Item {
    id: root

    property SpeechWaveform wave: null
    //! Invalid once the audio ended.
    property var started: new Date(NaN)
    property bool local: false
    property string transcript: ""

    signal cancel
    signal stop

    implicitHeight: 44

    RecordingControlsViewModel {
        id: clock
        started: root.started
        local: root.local
    }

    Row {
        anchors.fill: parent

        AbstractButton {
            objectName: "voice.recording.cancel"
            width: 44
            height: 44
            Accessible.role: Accessible.Button
            Accessible.name: "取消语音输入"
            onClicked: root.cancel()

            SymbolImage {
                anchors.centerIn: parent
                name: "xmark"
                size: 14
                color: Style.color.ink
            }
        }

        Text {
            objectName: "voice.recording.transcript"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 44 - tail.width - 6
            rightPadding: 6
            text: root.transcript
            textFormat: Text.PlainText
            font: Style.font.chatBody
            color: Style.color.ink
            maximumLineCount: 1
            elide: Text.ElideLeft
        }

        Row {
            id: tail
            anchors.verticalCenter: parent.verticalCenter

            BusyIndicator {
                objectName: "voice.recording.spinner"
                visible: clock.awaiting
                width: 44
                height: 44
                running: visible
                Accessible.name: "正在转写"
            }

            Text {
                objectName: "voice.recording.timer"
                visible: !clock.awaiting
                anchors.verticalCenter: parent.verticalCenter
                text: clock.elapsed
                textFormat: Text.PlainText
                font: Style.monospaced(Style.font.meta)
                color: Style.color.muted
                Accessible.name: clock.timerAccessibleName
            }

            Item {
                objectName: "voice.recording.waveform"
                visible: !clock.awaiting
                anchors.verticalCenter: parent.verticalCenter
                width: 64 + 8
                height: 24
                Accessible.ignored: true

                Repeater {
                    model: root.wave ? root.wave.bars : []

                    delegate: Rectangle {
                        required property rect modelData
                        x: 8 + modelData.x
                        y: modelData.y
                        width: modelData.width
                        height: modelData.height
                        radius: width / 2
                        color: Style.faded(Style.color.muted, 0.55)
                    }
                }
            }

            AbstractButton {
                objectName: "voice.recording.stop"
                visible: !clock.awaiting
                width: 44
                height: 44
                Accessible.role: Accessible.Button
                Accessible.name: "完成录音"
                Accessible.description: "停止录音并转写"
                onClicked: root.stop()

                Rectangle {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    radius: 16
                    color: Qt.rgba(218 / 255, 218 / 255, 221 / 255, 1)

                    SymbolImage {
                        anchors.centerIn: parent
                        name: "stop.fill"
                        size: 12
                        color: "black"
                    }
                }
            }
        }
    }
}
