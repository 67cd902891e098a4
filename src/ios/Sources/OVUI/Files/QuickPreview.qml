import QtQuick
import QtQuick.Controls
import QtMultimedia
import Orvanta.UI

// The in-app quick preview: an image fitted to the page, or audio and video with a play button.
Item {
    id: root

    property alias url: model.url

    QuickPreviewViewModel {
        id: model
    }

    Image {
        objectName: "quickPreview.image"
        anchors.fill: parent
        visible: model.media === QuickPreviewViewModel.Image
        source: visible ? model.url : ""
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignTop
        // Decoded no larger than the page shows it.
        sourceSize.width: Math.max(1, width * Screen.devicePixelRatio)
        Accessible.role: Accessible.Graphic
        Accessible.name: model.name
    }

    MediaPlayer {
        id: player
        source: model.media === QuickPreviewViewModel.Audio
                || model.media === QuickPreviewViewModel.Video ? model.url : ""
        audioOutput: AudioOutput {}
        videoOutput: video
    }

    VideoOutput {
        id: video
        objectName: "quickPreview.video"
        anchors.fill: parent
        anchors.bottomMargin: 52
        visible: model.media === QuickPreviewViewModel.Video
    }

    Text {
        objectName: "quickPreview.audio"
        anchors.centerIn: parent
        visible: model.media === QuickPreviewViewModel.Audio
        text: model.name
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.ink
    }

    PageBarButton {
        objectName: "quickPreview.play"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        visible: model.media === QuickPreviewViewModel.Audio
                 || model.media === QuickPreviewViewModel.Video
        symbol: model.playSymbol(player.playbackState === MediaPlayer.PlayingState)
        label: model.playLabel(player.playbackState === MediaPlayer.PlayingState)
        onClicked: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play()
    }
}
