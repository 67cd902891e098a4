import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The run slot of a chat bubble: the process a conversation row folds, and the pieces of an
// agent's run message. Open rows and revealed text live in the screen's run state.
ColumnLayout {
    id: root

    property AppStore store
    property ChatViewModel chat
    // The bubble's `timelineRow`.
    property timelineRow row

    readonly property RunViewState runState: RunScreens.stateOf(root.chat)
    readonly property bool folded: root.row ? root.row.process : false
    readonly property bool run: root.row ? root.row.contentKind === RowKind.Run : false
    // The stop of the execution the composer addresses, on that execution's row only.
    readonly property Component actions: root.row && root.row.control ? executionActions : null

    spacing: 6

    ProcessView {
        visible: root.folded
        Layout.fillWidth: true
        store: root.folded ? root.store : null
        roomID: root.chat ? root.chat.roomID : ""
        eventID: root.row ? root.row.id : ""
        thread: root.chat ? root.chat.thread : ""
        searchSummary: root.folded ? root.row.searchStep : ""
        runState: root.runState
        actions: root.folded ? root.actions : null
        onActionsLoaded: item => item.chat = root.chat
    }

    RunView {
        visible: root.run
        Layout.fillWidth: true
        store: root.run ? root.store : null
        roomID: root.chat ? root.chat.roomID : ""
        eventID: root.row ? root.row.messageID : ""
        progressive: root.row ? root.row.progressive : false
        searchSummary: root.run ? root.row.searchStep : ""
        draftKey: root.chat ? root.chat.key : ""
        processes: !root.folded
        runState: root.runState
        actions: root.folded ? null : root.actions
        onActionsLoaded: item => item.chat = root.chat
    }

    Component {
        id: executionActions

        ExecutionActions {}
    }
}
