import QtQuick
import Orvanta.UI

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

    TaskCard {
        visible: viewModel.taskID !== ""
        width: root.width
        store: root.store
        taskID: viewModel.taskID
        sender: root.sender
    }

    Row {
        objectName: "agentText.missingTask"
        visible: viewModel.taskLink && viewModel.taskID === ""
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
