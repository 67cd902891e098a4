import QtQuick
import Orvanta.UI

// The file areas in pick mode inside the attach menu's sheet: a picked team file becomes a
// reference of the draft, a personal file its attachment.
Item {
    id: root

    property AppStore store
    property ChatViewModel chat
    property ComposerViewModel composer

    FileBrowser {
        objectName: "attach.personal.browser"
        anchors.fill: parent
        store: root.store
        picking: true
        onPicked: file => {
            if (root.composer)
                root.composer.addReferences([file]);
        }
    }
}
