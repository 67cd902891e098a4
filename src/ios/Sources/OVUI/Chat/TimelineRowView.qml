import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One timeline row: the day separator and unread divider above the bubble, the awaiting-reply
// indicator below it.
Column {
    id: root

    required property timelineRow row
    required property ChatViewModel chat
    required property AppStore store
    required property int index
    // What the member card points at.
    readonly property Item bubble: bubble

    objectName: "chat.row." + root.row.id
    x: 12
    width: ListView.view ? ListView.view.width - 24 : 0
    spacing: 9
    // Room for the highlight's frame, 3 points beyond the bubble, inside the row: with the list's
    // 1-point spacing rows still stand 7 points apart.
    topPadding: 3
    bottomPadding: 3

    TimelineDivider {
        objectName: "chat.day." + root.row.id
        width: root.width
        visible: root.row.daySeparator !== ""
        text: root.row.daySeparator
    }

    TimelineDivider {
        objectName: "chat.unread"
        width: root.width
        visible: root.row.unreadDivider
        text: "以下为未读消息"
    }

    MessageBubble {
        id: bubble
        width: root.width
        row: root.row
        chat: root.chat
        store: root.store
        runState: root.chat.runState
        cardStates: root.chat.cardStates
    }

    BusyIndicator {
        objectName: "chat.awaitingReply"
        x: root.row.awaitingInset
        width: 20
        height: 20
        visible: root.row.awaiting
        running: visible
        Accessible.name: "助手已读，等待回复"
    }
}
