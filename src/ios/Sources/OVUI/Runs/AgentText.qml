import QtQuick
import Orvanta.UI

// The parts made on demand reach this file's ids from inside their components. qmllint counts
// that unqualified unless components are bound, and bound ones fail to load in list delegates.
// qmllint disable unqualified

// The text an agent writes in a run, revealed progressively while it streams in; a task link
// becomes the card of the linked task. A plain column: as a layout it gave a text that came after
// its first layout (every row of a room's history) no width, one character to a line.
Column {
    id: root

    property AppStore store
    property string text: ""
    property string sender: ""
    property bool streaming: false
    property bool progressive: false
    property RunViewState runState
    property string key: ""
    // In a message bubble: its mentions, and links left to the bubble.
    property messageMentions mentions
    property bool handlesLinks: false

    signal linkActivated(string link)

    spacing: 6

    AgentTextViewModel {
        id: viewModel
        store: root.store
        text: root.text
        streaming: root.streaming
        progressive: root.progressive
        reduceMotion: Environment.reduceMotion
        state: root.runState
        key: root.key
    }

    AgentMarkdown {
        objectName: "agentText.text"
        visible: text !== ""
        width: root.width
        text: viewModel.shown
        mentions: root.mentions
        handlesLinks: root.handlesLinks
        onLinkActivated: link => root.linkActivated(link)
    }

    // The linked task's card, or the line that it is not on the board: made only for a text
    // that links a task.
    Loader {
        width: root.width
        active: viewModel.taskID !== ""
        visible: active
        sourceComponent: TaskCard {
            store: root.store
            taskID: viewModel.taskID
            sender: root.sender
        }
    }

    Loader {
        objectName: "agentText.missingTask"
        active: viewModel.taskLink && viewModel.taskID === ""
        visible: active
        sourceComponent: Row {
            spacing: 4

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "doc.text.magnifyingglass"
                size: 12
                color: Style.color.muted
            }

            Text {
                text: "当前任务列表中未找到此任务"
                font: Style.font.meta
                color: Style.color.muted
            }
        }
    }
}
