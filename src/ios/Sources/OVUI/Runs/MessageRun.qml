import QtQuick
import Orvanta.UI

// The parts made on demand reach this file's ids from inside their components. qmllint counts
// that unqualified unless components are bound, and bound ones fail to load in list delegates.
// qmllint disable unqualified

// The run of a chat bubble: the process a conversation row folds, and the pieces of an agent's
// run message, each made only for the row that has it. Open rows and revealed text live in the
// screen's run state.
Column {
    id: root

    property AppStore store
    property ChatViewModel chat
    // The bubble's `timelineRow`.
    property timelineRow row
    // The chat screen's state of its run views and decision cards.
    property RunViewState runState
    property CardStates cardStates

    readonly property bool folded: root.row ? root.row.process : false
    readonly property bool run: root.row ? root.row.contentKind === RowKind.Run : false
    // The stop of the execution the composer addresses, on that execution's row only.
    readonly property Component actions: root.row && root.row.control ? executionActions : null

    spacing: 6

    Loader {
        width: root.width
        active: root.folded
        visible: active
        sourceComponent: ProcessView {
            store: root.store
            roomID: root.chat ? root.chat.roomID : ""
            eventID: root.row ? root.row.id : ""
            thread: root.chat ? root.chat.thread : ""
            searchSummary: root.row.searchStep
            runState: root.runState
            actions: root.actions
            onActionsLoaded: item => item.chat = root.chat
        }
    }

    Loader {
        width: root.width
        active: root.run
        visible: active
        sourceComponent: RunView {
            store: root.store
            roomID: root.chat ? root.chat.roomID : ""
            eventID: root.row ? root.row.messageID : ""
            progressive: root.row ? root.row.progressive : false
            searchSummary: root.row.searchStep
            draftKey: root.chat ? root.chat.key : ""
            processes: !root.folded
            runState: root.runState
            cardStates: root.cardStates
            actions: root.folded ? null : root.actions
            onActionsLoaded: item => item.chat = root.chat
        }
    }

    Component {
        id: executionActions

        ExecutionActions {}
    }
}
