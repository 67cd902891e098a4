import QtQuick
import Orvanta.UI
import "fixtures"

// The conversation panel of the Manager's chat on the files shared in the room.
Rectangle {
    readonly property bool ready: shelf.ready

    color: Style.color.canvas

    ConversationShelf {
        id: shelf
        shelf: "会话文件"
    }
}
