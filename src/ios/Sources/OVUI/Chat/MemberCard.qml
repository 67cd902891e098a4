import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The card of a tapped mention: avatar, display name and user id.
Popup {
    id: root

    property ChatViewModel chat
    property AppStore store

    objectName: "chat.memberCard"
    visible: root.chat !== null && root.chat.memberID !== ""
    anchors.centerIn: parent
    padding: 14
    width: Math.min(300, card.implicitWidth + 28)
    onClosed: if (root.chat) root.chat.closeMember()

    background: Rectangle {
        radius: 12
        color: Style.color.surface
        border.width: 1
        border.color: Style.color.line
    }

    Row {
        id: card
        spacing: 10

        Avatar {
            anchors.verticalCenter: parent.verticalCenter
            side: 34
            store: root.store
            roomID: root.chat ? root.chat.roomID : ""
            userID: root.chat ? root.chat.memberID : ""
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3

            Text {
                text: root.chat ? root.chat.memberName : ""
                textFormat: Text.PlainText
                font: Style.font.bar
                color: Style.color.ink
            }

            TextEdit {
                text: root.chat ? root.chat.memberID : ""
                readOnly: true
                selectByMouse: true
                font: Style.font.meta
                color: Style.color.muted
            }
        }
    }
}
