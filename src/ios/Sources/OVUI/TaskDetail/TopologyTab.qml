import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The topology tab in the screen's scrolling content.
TaskDetailScroll {
    id: root

    TaskTopologyView {
        Layout.fillWidth: true
        detail: root.detail
    }
}
