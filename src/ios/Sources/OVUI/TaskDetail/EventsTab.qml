import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The events tab: the trace section, a divider and, once the screen has loaded, the timeline
// (left out while it reloads, so every reload starts the timeline afresh).
TaskDetailScroll {
    id: root

    TaskTraceSection {
        objectName: "taskDetail.traces"
        Layout.fillWidth: true
        store: root.detail ? root.detail.store : null
        task: root.detail ? root.detail.task : ""
        main: root.detail ? root.detail.traceMain : false
    }

    Hairline {
        Layout.fillWidth: true
    }

    Loader {
        Layout.fillWidth: true
        active: root.detail !== null && !root.detail.loading
        sourceComponent: timeline
        onLoaded: item.detail = root.detail
    }

    Component {
        id: timeline

        TaskEventList {}
    }
}
