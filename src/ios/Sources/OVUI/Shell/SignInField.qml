import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One input of the sign-in card: no border, on the canvas colour in a rounded rectangle.
TextField {
    id: root

    leftPadding: 12
    rightPadding: 12
    implicitHeight: 44
    font: Style.font.copy
    color: Style.color.ink
    placeholderTextColor: Style.color.muted

    background: Rectangle {
        radius: 10
        color: Style.color.canvas
    }
}
