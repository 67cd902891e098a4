import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// A board task's pushed page until the task screen exists: the task's action bar with its tabs,
// and under "事件" the task's trace section.
Flickable {
    id: root

    property alias store: route.store
    property alias task: route.task

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 28

    TaskRouteViewModel {
        id: route
    }

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 12

        TaskActions {
            id: actions
            objectName: "taskRoute.actions"
            Layout.fillWidth: true
            store: route.store
            room: route.room
            name: route.name
            task: route.task
            main: route.main
            source: route.source
            tabbed: true
            tab: 2
        }

        TaskTraceSection {
            objectName: "taskRoute.traces"
            Layout.fillWidth: true
            visible: actions.tab === 2
            store: route.store
            task: route.task
            main: route.main
        }
    }
}
