import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The scrolling content of one tab: at the accessibility sizes the title first, the progress
// indicator while loading, the entry notice and the failure lines with "重新加载", then the
// tab's own items. Pulling it down reloads.
Flickable {
    id: root

    property TaskDetailViewModel detail
    default property alias content: tab.data

    objectName: "taskDetail.scroll"
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 28
    boundsBehavior: Flickable.DragAndOvershootBounds
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }
    onDragEnded: {
        if (root.verticalOvershoot < -64)
            root.detail.reload();
    }

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 12

        TaskDetailTitle {
            Layout.fillWidth: true
            visible: Environment.accessibilitySize
            detail: root.detail
        }

        BusyIndicator {
            objectName: "taskDetail.loading"
            visible: root.detail.loading
            running: visible
        }

        ErrorBanner {
            objectName: "taskDetail.entryNotice"
            Layout.fillWidth: true
            visible: root.detail.entryNotice
            text: "原执行节点已不在当前计划中。"
        }

        Repeater {
            model: root.detail.failures

            delegate: ErrorBanner {
                required property string modelData
                required property int index

                objectName: "taskDetail.failure." + index
                Layout.fillWidth: true
                text: modelData
            }
        }

        ActionButton {
            objectName: "taskDetail.reload"
            visible: root.detail.failures.length > 0
            text: "重新加载"
            onClicked: root.detail.reload()
        }

        ColumnLayout {
            id: tab
            Layout.fillWidth: true
            spacing: 9
        }
    }
}
