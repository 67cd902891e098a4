import QtQuick
import Orvanta.UI

// The composer's "我的文件": the file-area browser in pick mode; every tapped file goes to the
// composer's draft, and the composer decides what follows.
Item {
    id: root

    property AppStore store
    property var chat
    property var composer

    FileBrowser {
        objectName: "personalFiles.browser"
        anchors.fill: parent
        anchors.topMargin: 8
        store: root.store
        picking: true
        onPicked: file => {
            if (root.composer)
                root.composer.addReferences([file]);
        }
    }
}
