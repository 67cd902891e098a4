import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The sheet of one earlier attempt; each opening builds its content afresh.
Sheet {
    id: root

    required property TaskDetailViewModel detail
    property TaskEventListViewModel events: null
    required property string attempt

    parent: Overlay.overlay

    DetailBar {
        id: bar
        width: parent.width
        title: "历史执行"
    }

    ActionButton {
        objectName: "attemptSheet.done"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: bar.verticalCenter
        text: "完成"
        onClicked: root.close()
    }

    Loader {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: root.visible
        sourceComponent: details
        onLoaded: {
            item.detail = root.detail;
            item.events = root.events;
            item.attempt = root.attempt;
        }
    }

    Component {
        id: details

        AttemptDetails {}
    }
}
