import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The sheet of the in-app link preview, shown while the chat screen holds a web link; every way
// of closing it clears the link.
Sheet {
    id: root

    property ChatViewModel chat

    objectName: "webLinkSheet"
    parent: Overlay.overlay
    detent: Sheet.Large
    onDismissed: {
        if (root.chat && root.chat.webLink !== "")
            root.chat.closeWebLink();
    }

    Connections {
        target: root.chat
        function onScreenChanged() {
            if (root.chat.webLink !== "" && !root.opened)
                root.open();
            else if (root.chat.webLink === "" && root.opened)
                root.close();
        }
    }

    // Named by its file, so that the chat screen is made without the preview: its web view's
    // module and the web engine load with the first link shown.
    Loader {
        anchors.fill: parent
        active: root.chat !== null && root.chat.webLink !== ""
        source: "ChatWebPreview.qml"
        onLoaded: {
            item.objectName = "webPreview";
            item.link = root.chat.webLink;
            item.closeRequested.connect(root.close);
        }
    }
}
