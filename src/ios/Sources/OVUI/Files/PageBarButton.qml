import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One symbol button of the page bar, 44 × 44, all of it tappable.
AbstractButton {
    id: root

    property string symbol
    property string label

    implicitWidth: 44
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: root.label

    SymbolImage {
        anchors.centerIn: parent
        name: root.symbol
        size: Math.min(Style.font.copy.pixelSize, 23)
        color: root.enabled ? Style.color.ink : Style.color.muted
        opacity: root.enabled ? 1 : 0.4
    }
}
