import QtQuick
import Orvanta.UI

// The sheet of one shelf of a room: its linked tasks, or its shared files.
Sheet {
    id: root

    property AppStore store
    property ChatViewModel chat
    property string shelf: "会话任务"

    objectName: "chat.panel"
    detent: Environment.accessibilitySize ? Sheet.Large : Sheet.Medium
    onAboutToShow: root.detent = Environment.accessibilitySize ? Sheet.Large : Sheet.Medium

    SheetBar {
        id: bar
        width: parent.width
        title: root.shelf
        doneText: "完成"
        onDone: root.close()
    }

    Loader {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: root.visible
        sourceComponent: root.shelf === "会话文件" ? files : tasks
        onLoaded: {
            item.store = root.store;
            item.roomID = Qt.binding(() => root.chat ? root.chat.roomID : "");
            if (root.shelf === "会话文件") {
                item.grow.connect(() => root.detent = Sheet.Large);
            } else {
                item.openTask.connect(id => {
                    root.close();
                    root.chat.openTask(id);
                });
            }
        }
    }

    Component {
        id: tasks

        ConversationTaskList {}
    }

    Component {
        id: files

        ConversationFiles {}
    }
}
