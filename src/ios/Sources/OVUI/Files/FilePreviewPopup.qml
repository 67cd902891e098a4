import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The preview as a full-window page over whatever opened it; each opening builds a fresh page
// (a fresh download), and closing it drops the page with its preview copy.
Popup {
    id: root

    property AppStore store
    property var file
    property string origin
    property var target

    signal galleryDownload(browserFile file, string path, real size)

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: Style.color.surface
    }

    Loader {
        anchors.fill: parent
        active: root.visible
        sourceComponent: page
        onLoaded: {
            item.store = root.store;
            item.file = root.file;
            item.origin = root.origin;
            if (root.target)
                item.target = root.target;
            item.dismissRequested.connect(root.close);
            item.galleryDownload.connect(root.galleryDownload);
        }
    }

    Component {
        id: page

        FilePreview {}
    }
}
