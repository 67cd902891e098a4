import QtQuick

// A soft drop shadow for a rounded rectangle of this item's size, fading out over 2 points: three
// rings of translucent rounded rectangles, each one point wider, so it needs no shader and draws
// with every scene graph backend. Placed behind an opaque shape, only the part beyond its edges
// shows.
Item {
    id: root

    property real radius: 0
    property real offsetX: 0
    property real offsetY: 1
    // The opacity where all three rings overlap.
    property real strength: 0.08
    readonly property color ring: Qt.rgba(0, 0, 0, 1 - Math.pow(1 - root.strength, 1 / 3))

    Rectangle {
        id: inner
        x: root.offsetX
        y: root.offsetY
        width: root.width
        height: root.height
        radius: root.radius
        color: root.ring
    }

    Rectangle {
        anchors.fill: inner
        anchors.margins: -1
        radius: root.radius + 1
        color: root.ring
    }

    Rectangle {
        anchors.fill: inner
        anchors.margins: -2
        radius: root.radius + 2
        color: root.ring
    }
}
