import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The overview tab in the screen's scrolling content.
TaskDetailScroll {
    id: root

    TaskOverview {
        Layout.fillWidth: true
        detail: root.detail
    }
}
