import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One action of an alert or confirmation dialog: a destructive action in the danger colour, the
// cancel action in medium weight.
AbstractButton {
    id: root

    property string role: ""

    implicitHeight: 44
    implicitWidth: Math.max(44, label.implicitWidth + 24)
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    Rectangle {
        anchors.fill: parent
        color: root.pressed ? Style.color.selected : "transparent"
    }

    Text {
        id: label
        anchors.fill: parent
        text: root.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: Style.weighted(Style.font.chatBody, root.role === "cancel" ? Font.Medium : Font.Normal)
        color: root.role === "destructive" ? Style.color.danger : Style.color.ink
    }
}
