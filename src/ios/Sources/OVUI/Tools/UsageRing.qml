import QtQuick
import Orvanta.UI

// The used share of one agent's context window as a ring: a faint track, the arc from the top
// clockwise, and the group mark in the middle. Hidden from accessibility.
Item {
    id: root

    property real fraction: -1
    property color tint: Style.color.muted
    property bool group: false

    implicitWidth: 16
    implicitHeight: 16
    Accessible.ignored: true

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const r = Math.min(width, height) / 2 - 1;
            ctx.lineWidth = 2;
            ctx.strokeStyle = Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.22);
            ctx.lineCap = "butt";
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI);
            ctx.stroke();
            if (root.fraction > 0) {
                ctx.strokeStyle = root.tint;
                ctx.lineCap = "round";
                ctx.beginPath();
                ctx.arc(width / 2, height / 2, r, -Math.PI / 2,
                        -Math.PI / 2 + 2 * Math.PI * Math.min(root.fraction, 1));
                ctx.stroke();
            }
        }
    }

    onFractionChanged: canvas.requestPaint()
    onTintChanged: canvas.requestPaint()

    SymbolImage {
        objectName: "usageRing.group"
        anchors.centerIn: parent
        visible: root.group
        name: "person.2.fill"
        size: 10
        color: Style.color.ink
    }
}
