import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The parts made on demand reach this file's ids from inside their components. qmllint counts
// that unqualified unless components are bound, and bound ones fail to load in list delegates.
// qmllint disable unqualified

// One agent-run message inside a chat bubble: the live status row of an execution message, or
// the run's segments one below the other.
ColumnLayout {
    id: root

    property AppStore store
    property string roomID: ""
    property string eventID: ""
    property string searchSummary: ""
    property bool progressive: false
    property string hiddenRecipient: ""
    // The chat screen's state of its run views; it keeps open rows and revealed text.
    property RunViewState runState
    // The room's draft the review card adds to: room id, "|" and the thread root id.
    property string draftKey: ""
    // False where the bubble draws the run's process folded into its row.
    property bool processes: true
    // The chat screen's states of its decision cards, for the question cards of the run.
    property CardStates cardStates
    // Controls the caller places after the status row.
    property Component actions: null

    // The caller's controls, once loaded, for it to hand them what they act on.
    signal actionsLoaded(Item item)

    spacing: 6

    RunViewModel {
        id: viewModel
        store: root.store
        roomID: root.roomID
        eventID: root.eventID
        hiddenRecipient: root.hiddenRecipient
        searchSummary: root.searchSummary
        progressive: root.progressive
        draftKey: root.draftKey
        runState: root.runState
        processes: root.processes
    }

    // The status row of an execution message, made only for one.
    Loader {
        active: viewModel.execution
        visible: active
        sourceComponent: RowLayout {
            objectName: "run.status"
            spacing: 6

            BusyIndicator {
                visible: viewModel.executionRunning
                implicitWidth: 16
                implicitHeight: 16
                running: visible
                palette.dark: Style.color.running
            }

            SymbolImage {
                visible: !viewModel.executionRunning
                name: viewModel.executionSymbol
                size: 13
                color: Style.color.muted
            }

            Text {
                objectName: "run.status.text"
                text: viewModel.executionText
                textFormat: Text.PlainText
                font: Style.font.meta
                color: viewModel.executionRunning ? Style.color.running : Style.color.muted
            }

            Loader {
                active: root.actions !== null
                visible: active
                sourceComponent: root.actions
                onLoaded: root.actionsLoaded(item)
            }
        }
    }

    Repeater {
        model: viewModel.segments

        delegate: RunSegmentView {
            Layout.fillWidth: true
        }
        onItemAdded: (index, item) => item.cardStates = Qt.binding(() => root.cardStates)
    }
}
