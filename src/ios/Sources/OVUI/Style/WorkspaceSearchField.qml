import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A search field with a magnifying glass: its title as the placeholder, the short title at the
// accessibility text sizes, where the long one would not fit.
TextField {
    id: root

    property string title: ""
    property string shortTitle: ""

    placeholderText: Environment.accessibilitySize ? root.shortTitle : root.title
    leftPadding: Style.font.copy.pixelSize + 18
    rightPadding: 10
    implicitHeight: Math.max(44, contentHeight + 16)
    font: Style.font.copy
    color: Style.color.ink
    placeholderTextColor: Style.color.muted
    Accessible.name: root.title

    background: Rectangle {
        radius: 10
        color: Style.color.canvas

        SymbolImage {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            size: Style.font.copy.pixelSize
            color: Style.color.muted
        }
    }
}
