import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The card of a tapped mention: avatar, display name and user id, pointing at the bubble that
// holds the mention from below it, or from above when the bubble is in the lower half.
Popup {
    id: root

    property ChatViewModel chat
    property AppStore store
    // The bubble in the popup's parent's coordinates; empty while none is laid out.
    property rect target: Qt.rect(0, 0, 0, 0)

    readonly property real arrow: 8
    readonly property bool below: root.chat !== null && root.chat.floatsBelow(root.target.y, root.target.y + root.target.height, parent.height)

    objectName: "chat.memberCard"
    visible: root.chat !== null && root.chat.memberID !== ""
    padding: 14
    topPadding: 14 + (root.below ? root.arrow : 0)
    bottomPadding: 14 + (root.below ? 0 : root.arrow)
    width: Math.min(300, card.implicitWidth + 28)
    x: Math.max(12, Math.min(parent.width - width - 12, root.target.x + root.target.width / 2 - width / 2))
    y: root.chat ? root.chat.floatingTop(root.target.y, root.target.y + root.target.height, height, parent.height, 0) : 0
    onClosed: if (root.chat) root.chat.closeMember()

    background: Item {
        Rectangle {
            y: root.below ? root.arrow : 0
            width: parent.width
            height: parent.height - root.arrow
            radius: 12
            color: Style.color.surface
            border.width: 1
            border.color: Style.color.line
        }

        Rectangle {
            objectName: "chat.memberCard.arrow"
            width: root.arrow * 1.5
            height: width
            rotation: 45
            x: Math.max(16, Math.min(parent.width - width - 16, root.target.x + root.target.width / 2 - root.x - width / 2))
            y: root.below ? root.arrow / 2 + 1 : parent.height - root.arrow - height / 2 - 1
            color: Style.color.surface
            border.width: 1
            border.color: Style.color.line
        }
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
