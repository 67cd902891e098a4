import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One node page: the title bar "节点详情" with "完成", the tabs "子任务概要" and "节点产物", and the
// summary of the current node or the outputs panel. Named "nodePage.*".
Item {
    id: root

    required property TaskDetailViewModel detail
    property alias node: page.node
    property int depth: 0
    readonly property NodeDetailsViewModel model: page

    signal follow(string id)
    signal back
    signal done

    objectName: "nodePage." + root.node
    StackView.onActivated: page.appear()

    NodeDetailsViewModel {
        id: page
        detail: root.detail
    }

    DetailBar {
        id: bar
        width: parent.width
        // Room above and below "完成" as it grows with the text.
        height: Math.max(implicitHeight, doneButton.implicitHeight + 12)
        title: "节点详情"
    }

    BackButton {
        objectName: "nodePage.back"
        visible: root.depth > 0
        anchors.verticalCenter: bar.verticalCenter
        onClicked: root.back()
    }

    ActionButton {
        id: doneButton
        objectName: "nodePage.done"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: bar.verticalCenter
        text: "完成"
        onClicked: root.done()
    }

    ColumnLayout {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: page.exists
        spacing: 0

        Tabs {
            objectName: "nodePage.tabs"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            labels: ["子任务概要", "节点产物"]
            selected: page.tab === 0 ? 0 : 1
            onSelectedChanged: page.tab = selected
        }

        Repeater {
            // One summary per current node, so another node starts afresh.
            model: page.tab === 0 ? [{
                    "node": page.current,
                    "detail": root.detail,
                    "page": root
                }] : []

            delegate: NodeSummary {
                required property var modelData

                Layout.fillWidth: true
                Layout.fillHeight: true
                detail: modelData.detail
                node: modelData.node
                onFollow: id => modelData.page.follow(id)
            }
        }

        NodeOutputs {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.tab !== 0
            page: page
            store: root.detail.store
        }
    }
}
