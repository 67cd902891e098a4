import QtQuick
import Orvanta.UI

// The parts made on demand reach this file's ids from inside their components. qmllint counts
// that unqualified unless components are bound, and bound ones fail to load in list delegates.
// qmllint disable unqualified

// The cards of a chat bubble: the approval card of an agent's request, or the card of the board
// task an agent's message announces, each made only for the row that has it.
Column {
    id: root

    property AppStore store
    property ChatViewModel chat
    // The bubble's `timelineRow`.
    property timelineRow row
    // The chat screen's card states.
    property CardStates states

    spacing: 6

    Loader {
        width: root.width
        active: root.row ? root.row.approval : false
        visible: active
        sourceComponent: ApprovalActions {
            store: root.store
            roomID: root.chat ? root.chat.roomID : ""
            messageID: root.row ? root.row.messageID : ""
            states: root.states
        }
    }

    Loader {
        width: root.width
        active: root.row ? root.row.contentKind === RowKind.Task : false
        visible: active
        sourceComponent: TaskCard {
            store: root.store
            taskID: root.row ? root.row.taskID : ""
            sender: root.row ? root.row.name : ""
        }
    }
}
