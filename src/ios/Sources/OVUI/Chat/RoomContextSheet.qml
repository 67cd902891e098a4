import QtQuick
import Orvanta.UI

// The room's reminder settings, who is in it, its linked tasks, its files and its latest
// activity.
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

            // Only an assistant room has reminder settings; nothing else takes their place.
            Loader {
                objectName: "chat.context.reminder"
                width: parent.width
                active: root.opened && root.chat !== null && root.chat.assistant
                visible: active
                sourceComponent: ReminderSettings {}
                onLoaded: {
                    item.store = root.store;
                    item.chat = root.chat;
                }
            }

            SectionHeading {
                objectName: "chat.context.heading.members"
                width: parent.width
                text: "成员"
            }

            // The lists are read only while the sheet shows: each change would rebuild them.
            Repeater {
                model: root.visible && root.chat ? root.chat.contextMembers : []
                delegate: ContextMemberRow {}
                onItemAdded: (index, item) => {
                    item.store = root.store;
                    item.roomID = Qt.binding(() => root.chat ? root.chat.roomID : "");
                }
            }

            SectionHeading {
                objectName: "chat.context.heading.tasks"
                width: parent.width
                visible: tasks.count > 0
                text: "关联任务"
            }

            Repeater {
                id: tasks
                model: root.visible && root.chat ? root.chat.contextTasks : []
                delegate: ContextEntry {
                    id: taskEntry
                    required property contextTask modelData
                    entryID: taskEntry.modelData.id
                    line: taskEntry.modelData.title
                }
                onItemAdded: (index, item) => item.tapped.connect(id => {
                    root.close();
                    root.chat.openTask(id);
                })
            }

            SectionHeading {
                objectName: "chat.context.heading.files"
                width: parent.width
                visible: files.count > 0
                text: "会话文件"
            }

            Loader {
                id: gallery
                objectName: "chat.context.gallery"
                readonly property bool wanted: root.opened && root.chat !== null && root.chat.contextGallery
                readonly property string key: root.chat ? root.chat.contextGalleryKey : ""
                width: parent.width
                active: wanted
                visible: active
                sourceComponent: ChatImageGallery {}
                onLoaded: {
                    item.store = root.store;
                    item.roomID = Qt.binding(() => root.chat ? root.chat.roomID : "");
                }
                // Images the last sign-in could not read may be readable under a new one.
                onKeyChanged: {
                    active = false;
                    active = Qt.binding(() => gallery.wanted);
                }
            }

            Repeater {
                id: files
                model: root.visible && root.chat ? root.chat.contextFiles : []
                delegate: FileRow {
                    id: fileEntry
                    required property browserFile modelData
                    objectName: "chat.context.file"
                    file: fileEntry.modelData
                    showOrigin: true
                    inList: true
                }
                onItemAdded: (index, item) => {
                    item.width = Qt.binding(() => sections.width);
                    item.store = root.store;
                }
            }

            SectionHeading {
                objectName: "chat.context.heading.activity"
                width: parent.width
                text: "活动"
            }

            Repeater {
                model: root.visible && root.chat ? root.chat.contextActivity : []
                delegate: ContextEntry {
                    id: activityEntry
                    required property contextActivity modelData
                    entryID: activityEntry.modelData.id
                    name: activityEntry.modelData.name
                    time: activityEntry.modelData.time
                    line: activityEntry.modelData.summary
                }
                onItemAdded: (index, item) => item.tapped.connect(id => {
                    root.close();
                    root.chat.openActivity(id);
                })
            }
        }
    }
}
