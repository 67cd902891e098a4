import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A button row of a form: its label in the tint colour, or the danger colour when destructive.
AbstractButton {
    id: root

    property bool destructive: false

    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 6
        color: root.pressed ? Style.color.selected : "transparent"
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: root.destructive ? Style.color.danger : Style.color.ink
    }
}
