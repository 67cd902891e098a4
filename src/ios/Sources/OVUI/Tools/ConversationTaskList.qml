import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The room's linked tasks as task cards; pulling down refreshes the store.
Flickable {
    id: root

    property AppStore store
    property string roomID
    signal openTask(string id)

    objectName: "panel.tasks"
    clip: true
    contentHeight: column.implicitHeight + 24
    ScrollBar.vertical: ScrollBar {}
    onDragEnded: {
        if (root.contentY < -60)
            list.refresh();
    }

    ConversationTaskListViewModel {
        id: list
        store: root.store
        roomID: root.roomID
    }

    Column {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        ErrorBanner {
            width: parent.width
            visible: list.boardError !== ""
            text: list.boardError
        }

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: list.placeholder === "loading" || list.refreshing
            running: visible
        }

        Text {
            objectName: "panel.tasks.empty"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: list.placeholder === "empty"
            topPadding: 16
            text: "本会话还没有创建任务"
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.muted
        }

        Repeater {
            model: list.tasks
            delegate: TaskCard {
                required property string modelData
                taskID: modelData
                tappable: true
            }
            onItemAdded: (index, item) => {
                item.width = Qt.binding(() => column.width);
                item.store = root.store;
                item.opened.connect(() => root.openTask(item.taskID));
            }
        }
    }
}
