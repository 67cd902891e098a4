import QtQuick
import Orvanta.UI
import "fixtures"

// The conversation panel of the Manager's chat on its task list.
Rectangle {
    readonly property bool ready: shelf.ready

    color: Style.color.canvas

    ConversationShelf {
        id: shelf
        shelf: "会话任务"
    }
}
