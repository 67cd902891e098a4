import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The task screen over whatever opened it (the preview of a task artifact), with the artifact's
// node as its entry; it opens as it is made, and each opening makes a fresh one. A task the
// board no longer holds shows "任务已不可访问".
Popup {
    id: root

    property AppStore store
    property string task
    property string entryNode

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    Component.onCompleted: root.open()

    background: Rectangle {
        color: Style.color.surface
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "任务详情"
    }

    AbstractButton {
        objectName: "taskPopup.back"
        anchors.verticalCenter: bar.verticalCenter
        width: 44
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: "返回"
        onClicked: root.close()

        SymbolImage {
            anchors.centerIn: parent
            name: "chevron.left"
            size: 18
            color: Style.color.ink
        }
    }

    Loader {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: root.visible
        sourceComponent: screen
        onLoaded: {
            item.store = root.store;
            item.entryNode = root.entryNode;
            item.task = root.task;
        }
    }

    Component {
        id: screen

        TaskDetailView {}
    }
}
