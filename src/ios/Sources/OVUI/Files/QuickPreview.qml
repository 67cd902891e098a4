import QtQuick
import Orvanta.UI

// The in-app quick preview: an image fitted to the page, audio and video over a transport bar, or
// a document converted to PDF.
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

    // The player exists only for audio and video, so other kinds open no audio device.
    Loader {
        anchors.fill: parent
        active: model.media === QuickPreviewViewModel.Audio
                || model.media === QuickPreviewViewModel.Video
        sourceComponent: player
        onLoaded: {
            item.url = model.url;
            item.video = model.media === QuickPreviewViewModel.Video;
            item.name = model.name;
            item.size = model.size;
        }
    }

    Component {
        id: player

        MediaPreview {}
    }

    Loader {
        objectName: "quickPreview.document"
        anchors.fill: parent
        active: model.media === QuickPreviewViewModel.Document
        sourceComponent: document
        onLoaded: item.url = model.url
    }

    Component {
        id: document

        DocumentConversion {}
    }
}
