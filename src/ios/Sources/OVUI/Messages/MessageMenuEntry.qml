import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One entry of a message's context menu; a destructive one in the danger colour.
AbstractButton {
    id: root

    required property var modelData

    signal picked(string entry)

    objectName: "chat.menu." + root.modelData.id
    width: parent ? parent.width : 0
    height: 44
    Accessible.name: root.modelData.title
    onClicked: root.picked(root.modelData.id)

    Text {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        text: root.modelData.title
        textFormat: Text.PlainText
        font: Style.font.chatBody
        color: root.modelData.destructive ? Style.color.danger : Style.color.ink
    }
}
