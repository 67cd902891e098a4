import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The preview of a draft's attachment over the chat screen, as the composer's attachment chip
// opens it: `open()` with the store and the draft's key. It closes by itself when the draft no
// longer holds an attachment.
Popup {
    id: root

    property AppStore store
    property string draftKey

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
        id: page
        anchors.fill: parent
        active: root.visible
        sourceComponent: preview
        onLoaded: {
            item.store = root.store;
            item.draftKey = root.draftKey;
            item.dismissRequested.connect(root.close);
        }
    }

    Component {
        id: preview

        DraftPreview {}
    }
}
