import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The transport bar's play and pause button: a round ink button that grows with the text size,
// inside a tappable square of at least 44 points.
AbstractButton {
    id: root

    property string symbol
    property string label

    readonly property real diameter: Math.max(36, Style.font.bar.pixelSize * 2)

    implicitWidth: Math.max(44, diameter)
    implicitHeight: implicitWidth
    Accessible.role: Accessible.Button
    Accessible.name: root.label

    Rectangle {
        anchors.centerIn: parent
        width: root.diameter
        height: root.diameter
        radius: width / 2
        color: root.pressed ? Style.color.muted : Style.color.ink
        opacity: root.enabled ? 1 : 0.3

        SymbolImage {
            anchors.centerIn: parent
            name: root.symbol
            size: root.diameter * 0.42
            color: Style.color.surface
        }
    }
}
