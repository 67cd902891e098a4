import QtQuick
import Orvanta.UI

// Who is in the room, its linked tasks and its latest activity.
Sheet {
    id: root

    property ChatViewModel chat
    property AppStore store

    objectName: "chat.contextSheet"
    onDismissed: root.chat.closeContext()

    SheetBar {
        id: bar
        width: parent.width
        title: "会话上下文"
        onDone: root.close()
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: sections.implicitHeight
        clip: true

        Column {
            id: sections
            x: 16
            width: parent.width - 32
            spacing: 6

            SectionHeading {
                text: "成员"
            }

            Repeater {
                model: root.chat ? root.chat.contextMembers : []
                delegate: ContextMemberRow {}
                onItemAdded: (index, item) => {
                    item.store = root.store;
                    item.roomID = Qt.binding(() => root.chat ? root.chat.roomID : "");
                }
            }

            SectionHeading {
                visible: tasks.count > 0
                text: "关联任务"
            }

            Repeater {
                id: tasks
                model: root.chat ? root.chat.contextTasks : []
                delegate: ContextEntry {}
                onItemAdded: (index, item) => item.tapped.connect(id => {
                    root.close();
                    root.chat.openTask(id);
                })
            }

            SectionHeading {
                text: "活动"
            }

            Repeater {
                model: root.chat ? root.chat.contextActivity : []
                delegate: ContextEntry {}
                onItemAdded: (index, item) => item.tapped.connect(id => {
                    root.close();
                    root.chat.openActivity(id);
                })
            }

            Loader {
                objectName: "chat.context.reminder"
                width: parent.width
                active: root.opened
                sourceComponent: ReminderSettings {}
                onLoaded: {
                    item.store = root.store;
                    item.chat = root.chat;
                }
            }

            SectionHeading {
                text: "会话文件"
            }

            Loader {
                objectName: "chat.context.files"
                width: parent.width
                active: root.opened
                sourceComponent: ConversationFiles {
                    interactive: false
                    height: contentHeight
                }
                onLoaded: {
                    item.store = root.store;
                    item.roomID = Qt.binding(() => root.chat ? root.chat.roomID : "");
                }
            }
        }
    }
}
