import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One symbol button of the composer's tool row: 30 points wide (36 at accessibility sizes),
// 44 high, the whole frame tappable.
AbstractButton {
    id: root

    property string symbol: ""
    property color tint: Style.color.ink

    implicitWidth: Environment.accessibilitySize ? 36 : 30
    implicitHeight: 44
    opacity: enabled ? 1 : 0.4
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    SymbolImage {
        anchors.centerIn: parent
        name: root.symbol
        size: 18
        color: root.tint
    }
}
