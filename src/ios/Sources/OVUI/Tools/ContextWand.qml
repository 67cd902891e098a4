import QtQuick
import Orvanta.UI

// The drawn compaction icon: three sparks and a wand, on a 24-point grid scaled to 16 points.
Canvas {
    id: root

    property color color: Style.color.ink

    implicitWidth: 16
    implicitHeight: 16
    onColorChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.strokeStyle = root.color;
        ctx.lineCap = "round";
        ctx.lineJoin = "miter";
        ctx.miterLimit = 10;
        ctx.lineWidth = 1.85;
        const sparks = [[14.4, 2, 14.4, 4], [19.1, 4.9, 20.8, 3.2], [20, 9.6, 22, 9.6]];
        for (const s of sparks) {
            ctx.beginPath();
            ctx.moveTo(s[0], s[1]);
            ctx.lineTo(s[2], s[3]);
            ctx.stroke();
        }
        ctx.translate(15.8, 8.2);
        ctx.rotate(Math.PI / 4);
        ctx.lineWidth = 1.7;
        ctx.beginPath();
        ctx.roundedRect(-2.05, 0, 4.1, 16.1, 1.05, 1.05);
        ctx.moveTo(-2, 4.65);
        ctx.lineTo(2, 4.65);
        ctx.stroke();
    }
}
