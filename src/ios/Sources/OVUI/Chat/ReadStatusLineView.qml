import QtQuick
import Orvanta.UI

// One member of a read status list: avatar, name, optional id and receipt, read mark.
Item {
    id: root

    required property readStatusLine modelData
    property AppStore store
    property string roomID

    objectName: "chat.reader." + root.modelData.id
    width: parent ? parent.width : 0
    height: Math.max(52, texts.implicitHeight + 12)

    Avatar {
        id: avatar
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        side: 26
        store: root.store
        roomID: root.roomID
        userID: root.modelData.id
    }

    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: mark.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            text: root.modelData.name
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.ink
        }

        Text {
            visible: root.modelData.userLine !== ""
            text: root.modelData.userLine
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.muted
        }

        Text {
            visible: root.modelData.detail !== ""
            text: root.modelData.detail
            textFormat: Text.PlainText
            font: Style.font.meta
            color: root.modelData.detailAccepted ? Style.color.running : Style.color.waiting
        }
    }

    Text {
        id: mark
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: root.modelData.mark
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.muted
    }
}
