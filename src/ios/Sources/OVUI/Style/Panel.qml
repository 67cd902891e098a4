import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The rounded panel container, taking the full width; a waiting panel only changes its colours.
Pane {
    id: root

    property bool waiting: false

    topPadding: 7
    bottomPadding: 7
    leftPadding: 10
    rightPadding: 10

    background: Rectangle {
        radius: 11
        color: root.waiting ? Style.faded(Style.color.waiting, 0.05) : Style.color.surface
        border.width: 1
        border.color: root.waiting ? Style.faded(Style.color.waiting, 0.36) : Style.color.line
    }
}
