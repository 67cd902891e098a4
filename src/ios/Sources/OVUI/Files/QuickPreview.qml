import QtQuick
import Orvanta.UI

// The in-app quick preview: an image fitted to the page, audio and video over a transport bar, a
// PDF in the PDF viewer, or a document converted to PDF.
Item {
    id: root

    property alias url: model.url

    QuickPreviewViewModel {
        id: model
    }

    // Decoded no larger than the page shows it, and within the pixel budget.
    BoundedImage {
        objectName: "quickPreview.image"
        anchors.fill: parent
        visible: model.media === QuickPreviewViewModel.Image
        source: visible ? model.url : ""
        Accessible.role: Accessible.Graphic
        Accessible.name: model.name
    }

    Loader {
        objectName: "quickPreview.pdf"
        anchors.fill: parent
        active: model.media === QuickPreviewViewModel.PDF
        sourceComponent: pdf
        onLoaded: item.url = model.url
    }

    Component {
        id: pdf

        PDFPages {}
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
