import QtQuick
import Orvanta.UI

// The read status of one own message: a line per member with its read mark and receipt.
Sheet {
    id: root

    property ChatViewModel chat
    property AppStore store

    objectName: "chat.readingSheet"
    detent: Sheet.Medium
    onDismissed: root.chat.closeReading()

    SheetBar {
        id: bar
        width: parent.width
        title: "阅读状态"
        onDone: root.close()
    }

    Flickable {
        id: lines
        objectName: "chat.readingList"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: column.implicitHeight
        clip: true

        Column {
            id: column
            width: lines.width

            Repeater {
                id: readers
                model: root.chat ? root.chat.readingLines : []
                delegate: ReadStatusLineView {}
                onItemAdded: (index, item) => {
                    item.store = root.store;
                    item.roomID = Qt.binding(() => root.chat ? root.chat.roomID : "");
                }
            }
        }
    }

    Text {
        anchors.centerIn: lines
        visible: readers.count === 0
        text: "暂无阅读状态"
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.muted
    }
}
