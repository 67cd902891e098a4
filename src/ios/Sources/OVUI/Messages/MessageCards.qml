import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The card slot of a chat bubble: the approval card of an agent's request, or the card of the
// board task an agent's message announces.
ColumnLayout {
    id: root

    property AppStore store
    property ChatViewModel chat
    // The bubble's `timelineRow`.
    property timelineRow row

    spacing: 6

    ApprovalActions {
        visible: root.row ? root.row.approval : false
        Layout.fillWidth: true
        store: root.row && root.row.approval ? root.store : null
        roomID: root.chat ? root.chat.roomID : ""
        messageID: root.row ? root.row.messageID : ""
        states: CardScreens.stateOf(root.chat)
    }

    TaskCard {
        visible: root.row ? root.row.contentKind === RowKind.Task : false
        Layout.fillWidth: true
        store: root.store
        taskID: root.row ? root.row.taskID : ""
        sender: root.row ? root.row.name : ""
    }
}
