import QtQuick
import QtMultimedia
import Orvanta.UI
import Orvanta.Media

// Audio or video of a local copy over a transport bar: play and pause, the time played, a
// scrubber to seek and the length. A video fills the width above the bar; audio shows its name
// and size.
Item {
    id: root

    property url url
    property bool video
    property string name
    property string size

    MediaPreviewViewModel {
        id: model
        player: player
    }

    MediaPlayer {
        id: player
        source: root.url
        audioOutput: AudioOutput {}
        videoOutput: output
    }

    VideoOutput {
        id: output
        objectName: "quickPreview.video"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bar.top
        visible: root.video
        fillMode: VideoOutput.PreserveAspectFit
        Accessible.role: Accessible.Graphic
        Accessible.name: root.name
    }

    Column {
        anchors.centerIn: output
        width: parent.width
        spacing: 6

        Text {
            objectName: "quickPreview.audio"
            width: parent.width
            visible: !root.video
            horizontalAlignment: Text.AlignHCenter
            text: root.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.section
            color: Style.color.ink
        }

        Text {
            objectName: "quickPreview.size"
            width: parent.width
            visible: !root.video && text !== ""
            horizontalAlignment: Text.AlignHCenter
            text: root.size
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.muted
        }

        Text {
            objectName: "quickPreview.notice"
            width: parent.width
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            text: model.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.muted
        }
    }

    Row {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.max(44, play.height)
        spacing: 6

        MediaPlayButton {
            id: play
            objectName: "quickPreview.play"
            anchors.verticalCenter: parent.verticalCenter
            enabled: model.playEnabled
            symbol: model.symbol
            label: model.label
            onClicked: model.toggle()
        }

        Text {
            objectName: "quickPreview.elapsed"
            anchors.verticalCenter: parent.verticalCenter
            width: total.implicitWidth
            horizontalAlignment: Text.AlignRight
            text: model.elapsed
            textFormat: Text.PlainText
            font: total.font
            color: Style.color.ink
            Accessible.ignored: true
        }

        MediaScrubber {
            id: scrubber
            objectName: "quickPreview.scrubber"
            anchors.verticalCenter: parent.verticalCenter
            width: bar.width - play.width - 2 * total.implicitWidth - 4 * bar.spacing
            enabled: model.seekEnabled
            Accessible.name: model.progressAccessibleName
            onMoved: model.seek(value)
        }

        // The handle stays under a finger that holds it while the file plays on.
        Binding {
            target: scrubber
            property: "value"
            value: model.progress
            when: !scrubber.pressed
            restoreMode: Binding.RestoreNone
        }

        Text {
            id: total
            objectName: "quickPreview.total"
            anchors.verticalCenter: parent.verticalCenter
            text: model.total
            textFormat: Text.PlainText
            font: Style.monospaced(Style.font.meta)
            color: Style.color.muted
            Accessible.ignored: true
        }
    }
}
