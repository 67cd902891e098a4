import QtQuick
import Orvanta.UI

// The in-app quick preview: an image fitted to the page, audio and video over a transport bar, a
// PDF in the PDF viewer, or a document converted to PDF. The viewers are named by their files: the
// media module loads with the first one shown.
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
        source: "PDFPages.qml"
        onLoaded: item.url = model.url
    }

    // The player exists only for audio and video, so other kinds open no audio device.
    Loader {
        anchors.fill: parent
        active: model.media === QuickPreviewViewModel.Audio
                || model.media === QuickPreviewViewModel.Video
        source: "MediaPreview.qml"
        onLoaded: {
            item.url = model.url;
            item.video = model.media === QuickPreviewViewModel.Video;
            item.name = model.name;
            item.size = model.size;
        }
    }

    Loader {
        objectName: "quickPreview.document"
        anchors.fill: parent
        active: model.media === QuickPreviewViewModel.Document
        source: "DocumentConversion.qml"
        onLoaded: item.url = model.url
    }
}
