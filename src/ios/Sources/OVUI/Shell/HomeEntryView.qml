import QtQuick
import Orvanta.UI

// One entry of a home page's list: a heading, a conversation row or an invitation, as its kind
// says. The delegate carries everything it draws, so it needs nothing from outside itself.
Item {
    id: root

    required property string kind
    required property string key
    required property string text
    required property string roomID
    required property string team
    required property int pending
    required property AppStore store

    objectName: "home." + root.key
    implicitHeight: root.kind === "heading" ? heading.implicitHeight : root.kind === "invite" ? invite.implicitHeight : row.implicitHeight

    SectionHeading {
        id: heading
        width: parent.width
        visible: root.kind === "heading"
        text: root.kind === "heading" ? root.text : ""
    }

    ConversationRow {
        id: row
        objectName: root.objectName + ".row"
        width: parent.width
        visible: root.kind === "room"
        store: root.kind === "room" ? root.store : null
        roomID: root.roomID
        title: root.text
        team: root.team
        pending: root.pending
    }

    InviteRow {
        id: invite
        width: parent.width
        visible: root.kind === "invite"
        store: root.kind === "invite" ? root.store : null
        roomID: root.kind === "invite" ? root.roomID : ""
    }
}
