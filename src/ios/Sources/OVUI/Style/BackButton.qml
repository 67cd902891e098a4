import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The chevron at the leading edge of a title bar that goes back one step.
AbstractButton {
    width: 44
    height: 44
    Accessible.role: Accessible.Button
    Accessible.name: "返回"

    SymbolImage {
        anchors.centerIn: parent
        name: "chevron.left"
        size: 18
        color: Style.color.ink
    }
}
