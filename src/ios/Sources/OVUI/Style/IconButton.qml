import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A symbol in a 44 × 44 target whose whole square takes taps; the label is only read aloud. The
// symbol stops growing at the largest standard text size.
AbstractButton {
    id: root

    property string symbol: ""
    property string label: ""
    property color ink: Style.color.ink

    implicitWidth: 44
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: root.label

    SymbolImage {
        anchors.centerIn: parent
        name: root.symbol
        size: Style.font.bodyCapped.pixelSize
        color: root.enabled ? root.ink : Style.color.muted
        opacity: root.enabled ? 1 : 0.5
    }
}
