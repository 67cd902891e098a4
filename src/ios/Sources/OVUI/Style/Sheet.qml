import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A sheet rising from the bottom, at half the window's height or nearly all of it. Every way of
// closing it (Esc, a tap outside, dragging it down, close()) reports `dismissed`.
Drawer {
    id: root

    enum Detent {
        Medium,
        Large
    }

    property int detent: Sheet.Large
    signal dismissed

    edge: Qt.BottomEdge
    modal: true
    // Takes the keyboard focus while open, so Esc reaches it whatever had the focus before.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Opened only by its presenter, never by a swipe up from the window's edge.
    dragMargin: 0
    width: parent ? parent.width : 0
    height: parent ? (root.detent === Sheet.Medium ? parent.height / 2 : parent.height - 48) : 0
    onClosed: root.dismissed()

    background: Rectangle {
        color: Style.color.surface
        radius: 12
    }
}
