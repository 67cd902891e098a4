import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The parts made on demand reach this file's ids from inside their components. qmllint counts
// that unqualified unless components are bound, and bound ones fail to load in list delegates.
// qmllint disable unqualified

// One timeline row: the day separator and unread divider above the bubble, the awaiting-reply
// indicator below it. Each of those is made only while the row shows it: rows are made as they
// scroll in, and pooled rows take on other rows.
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
    // A row waiting in the list's pool is none of the screen's rows: hidden, it is neither found
    // nor read out as the row it showed last, until it takes on its next one.
    ListView.onPooled: root.visible = false
    ListView.onReused: root.visible = true

    Loader {
        objectName: "chat.day." + root.row.id
        width: root.width
        active: root.row.daySeparator !== ""
        visible: active
        sourceComponent: TimelineDivider {
            text: root.row.daySeparator
        }
    }

    Loader {
        objectName: "chat.unread"
        width: root.width
        active: root.row.unreadDivider
        visible: active
        sourceComponent: TimelineDivider {
            text: "以下为未读消息"
        }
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

    Loader {
        x: root.row.awaitingInset
        active: root.row.awaiting
        visible: active
        sourceComponent: BusyIndicator {
            objectName: "chat.awaitingReply"
            width: 20
            height: 20
            Accessible.name: "助手已读，等待回复"
        }
    }
}
