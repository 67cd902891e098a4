import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The dictation place above the composer's input row: the recording bar while this scope's
// dictation records or awaits its transcript, and the failure with the kept fragment after one.
// The view model applies a finished transcript and keeps the limits whether or not it shows.
Column {
    id: root

    property AppStore store: null
    property ChatViewModel chat: null
    property ComposerViewModel composer: null
    // The composer hands its slots the chat once, possibly before it has one; its own follows.
    readonly property ChatViewModel screen: root.composer && root.composer.chat ? root.composer.chat : root.chat

    readonly property SpeechInput voice: root.screen ? root.screen.voice : null

    // The composer takes the transcript together with a send asked for while dictating.
    onComposerChanged: if (root.composer)
                           root.composer.takeDictation(model)

    spacing: 2

    VoiceStatusViewModel {
        id: model
        voice: root.voice
        scope: root.screen ? root.screen.key : ""
        composer: root.composer
        original: root.composer ? root.composer.text : ""
    }

    RecordingControls {
        objectName: "voice.recording"
        visible: model.recording
        width: root.width
        wave: root.voice ? root.voice.waveform : null
        started: root.voice ? root.voice.started : new Date(NaN)
        local: root.voice ? root.voice.onDevice : false
        transcript: root.voice ? root.voice.text : ""
        onCancel: root.voice.reset()
        onStop: root.voice.stopRecording()
    }

    Text {
        objectName: "voice.status.failureLine"
        visible: model.visible && Environment.accessibilitySize
        width: root.width
        text: model.failure
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.meta
        color: Style.color.waiting
    }

    Row {
        objectName: "voice.status"
        visible: model.visible
        width: root.width
        spacing: 6

        Text {
            objectName: "voice.status.failure"
            visible: !Environment.accessibilitySize
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - take.width - dismiss.width - 12
            text: model.failure
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.waiting
        }

        Item {
            visible: Environment.accessibilitySize
            width: parent.width - take.width - dismiss.width - 12
            height: 1
        }

        ActionButton {
            id: take
            objectName: "voice.status.take"
            visible: model.fragmentTakeable
            width: visible ? implicitWidth : 0
            anchors.verticalCenter: parent.verticalCenter
            text: "采用片段"
            onClicked: model.takeFragment()
        }

        AbstractButton {
            id: dismiss
            objectName: "voice.status.dismiss"
            implicitWidth: Math.max(44, label.implicitWidth)
            implicitHeight: 44
            Accessible.role: Accessible.Button
            Accessible.name: model.dismissAccessibleName
            onClicked: model.dismiss()

            Text {
                id: label
                anchors.centerIn: parent
                text: model.dismissText
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.ink
            }
        }
    }

    // The fragment's last lines (one at accessibility sizes): the end of what was said stays in
    // view, its beginning is cut off above.
    Item {
        visible: model.visible && model.fragment.length > 0
        width: root.width
        height: Math.min(fragment.implicitHeight, (Environment.accessibilitySize ? 1 : 2) * metrics.height)
        clip: true

        FontMetrics {
            id: metrics
            font: fragment.font
        }

        Text {
            id: fragment
            objectName: "voice.status.fragment"
            anchors.bottom: parent.bottom
            width: parent.width
            text: model.fragment
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.muted
            wrapMode: Text.Wrap
        }
    }
}
