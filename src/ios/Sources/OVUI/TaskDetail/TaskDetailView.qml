import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The screen of one board task: its title and status, the action bar with the tabs, and under
// them the overview, the topology or the events; a tapped node opens its page as a sheet. Named
// "taskDetail.*".
Rectangle {
    id: root

    property alias store: detail.store
    property alias task: detail.task
    property alias entryNode: detail.entryNode
    readonly property TaskDetailViewModel model: detail

    color: Style.color.surface

    TaskDetailViewModel {
        id: detail
    }

    Text {
        objectName: "taskDetail.unavailable"
        anchors.centerIn: parent
        visible: !detail.found
        text: "任务已不可访问"
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.muted
    }

    ColumnLayout {
        anchors.fill: parent
        visible: detail.found
        spacing: 0

        TaskDetailTitle {
            objectName: "taskDetail.header"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 6
            visible: !Environment.accessibilitySize
            detail: detail
        }

        TaskActions {
            objectName: "taskDetail.actions"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            store: detail.store
            room: detail.room
            name: detail.name
            task: detail.task
            main: detail.main
            source: detail.source
            originEvent: detail.originEvent
            tabbed: true
            tab: detail.tab
            onTabChanged: detail.tab = tab
        }

        Loader {
            id: content
            // A new tab builds its content afresh, starting at the top.
            readonly property string page: ["OverviewTab.qml", "TopologyTab.qml", "EventsTab.qml"][detail.shownTab]

            objectName: "taskDetail.content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            onPageChanged: content.setSource(Qt.resolvedUrl(content.page), {
                    "detail": detail
                })
            Component.onCompleted: content.setSource(Qt.resolvedUrl(content.page), {
                    "detail": detail
                })
        }
    }


    NodePageSheet {
        objectName: "taskDetail.nodeSheet"
        detail: detail
    }
}
