import QtQuick
import Orvanta.UI

// A member of the room with their role.
Row {
    id: root

    required property contextMember modelData
    property AppStore store
    property string roomID

    objectName: "chat.context.member." + root.modelData.id
    spacing: 10
    height: 44

    Avatar {
        anchors.verticalCenter: parent.verticalCenter
        side: 26
        store: root.store
        roomID: root.roomID
        userID: root.modelData.id
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.modelData.name
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.ink
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.modelData.role
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.muted
    }
}
