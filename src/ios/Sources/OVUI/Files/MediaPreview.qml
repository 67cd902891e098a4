import QtQuick
import QtMultimedia
import Orvanta.UI

// Audio or video of a local copy with one play button; a video draws above the button.
Item {
    id: root

    property url url
    property bool video
    property string name

    MediaPreviewViewModel {
        id: model
        playing: player.playbackState === MediaPlayer.PlayingState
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
        anchors.fill: parent
        anchors.bottomMargin: 52
        visible: root.video
    }

    Text {
        objectName: "quickPreview.audio"
        anchors.centerIn: parent
        visible: !root.video
        text: root.name
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.ink
    }

    PageBarButton {
        objectName: "quickPreview.play"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        symbol: model.symbol
        label: model.label
        onClicked: model.playing ? player.pause() : player.play()
    }
}
