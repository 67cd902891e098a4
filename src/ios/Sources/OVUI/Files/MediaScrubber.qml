import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The transport bar's scrubber: a thin track filled up to the time played, with a round handle
// that grows with the text size; the whole bar height takes a drag.
Slider {
    id: root

    readonly property real handleSize: Math.max(16, Style.font.meta.pixelSize)

    implicitHeight: 44
    from: 0
    to: 1
    live: true
    padding: handleSize / 2
    Accessible.role: Accessible.Slider

    background: Item {
        x: root.leftPadding
        y: root.topPadding + (root.availableHeight - height) / 2
        width: root.availableWidth
        height: 4

        Rectangle {
            anchors.fill: parent
            radius: 2
            color: Style.color.line
        }

        Rectangle {
            width: root.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: root.enabled ? Style.color.ink : Style.color.muted
        }
    }

    handle: Rectangle {
        x: root.leftPadding + root.visualPosition * root.availableWidth - width / 2
        y: root.topPadding + (root.availableHeight - height) / 2
        width: root.handleSize
        height: root.handleSize
        radius: width / 2
        visible: root.enabled
        color: Style.color.surface
        border.width: 1
        border.color: Style.color.line
    }
}
