import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The sheet of archived task rooms: the deletion notice, the team picker, the store's archive
// error with "重新加载" or the empty text, then one row per room with its two shortcuts and its
// own action bar. Pulling the list down refreshes the store. Named "archives.*".
Item {
    id: root

    property AppStore store
    signal done

    ArchiveListViewModel {
        id: list
        store: root.store
        onDismissRequested: root.done()
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "已归档"
    }

    AbstractButton {
        objectName: "archives.done"
        anchors.right: parent.right
        anchors.verticalCenter: bar.verticalCenter
        implicitWidth: Math.max(44, doneLabel.implicitWidth + 24)
        implicitHeight: 44
        Accessible.role: Accessible.Button
        Accessible.name: "完成"
        onClicked: root.done()

        Text {
            id: doneLabel
            anchors.centerIn: parent
            text: "完成"
            textFormat: Text.PlainText
            font: Style.font.bar
            color: Style.color.ink
        }
    }

    Flickable {
        id: flick
        objectName: "archives.list"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 16
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: {
            if (flick.verticalOvershoot < -64)
                list.pull();
        }

        ColumnLayout {
            id: column
            x: 14
            width: flick.width - 28
            spacing: 12

            RowLayout {
                objectName: "archives.notice"
                Layout.fillWidth: true
                visible: list.deletionNotice !== ""

                SymbolImage {
                    name: "checkmark.circle"
                    size: Style.font.copy.pixelSize
                    color: Style.color.success
                    Accessible.ignored: true
                }

                Text {
                    objectName: "archives.notice.text"
                    Layout.fillWidth: true
                    text: list.deletionNotice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.copy
                    color: Style.color.ink
                }

                ActionButton {
                    objectName: "archives.notice.close"
                    text: "关闭"
                    onClicked: list.closeNotice()
                }
            }

            MenuButton {
                objectName: "archives.team"
                Layout.fillWidth: true
                text: "团队 · " + (list.teamIndex >= 0 ? list.teamOptions[list.teamIndex] : list.team)
                symbol: "person.2"
                options: list.teamOptions
                onChosen: index => list.chooseTeam(index)
            }

            ErrorBanner {
                objectName: "archives.error"
                Layout.fillWidth: true
                visible: list.error !== ""
                text: list.error
            }

            ActionButton {
                objectName: "archives.reload"
                visible: list.error !== ""
                enabled: list.reloadEnabled
                text: "重新加载"
                onClicked: list.reload()
            }

            RowLayout {
                visible: list.placeholder !== ""

                BusyIndicator {
                    visible: list.placeholderBusy
                    running: visible
                    implicitWidth: 24
                    implicitHeight: 24
                }

                Text {
                    objectName: "archives.placeholder"
                    text: list.placeholder
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: Style.color.muted
                }
            }

            Repeater {
                model: list.rows

                delegate: ColumnLayout {
                    id: row

                    required property string roomID
                    required property string label
                    required property string taskKey
                    required property AppStore store
                    required property ArchiveListViewModel list

                    objectName: "archives.room." + row.roomID
                    Layout.fillWidth: true
                    spacing: 8

                    Text {
                        objectName: "archives.room.label"
                        Layout.fillWidth: true
                        text: row.label
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.bar
                        color: Style.color.ink
                    }

                    Flow {
                        Layout.fillWidth: true
                        spacing: 8

                        ActionButton {
                            objectName: "archives.review"
                            text: "回看消息"
                            onClicked: row.list.review(row.roomID)
                        }

                        ActionButton {
                            objectName: "archives.task"
                            visible: row.taskKey !== ""
                            text: "任务与产物"
                            onClicked: row.list.openTask(row.taskKey)
                        }
                    }

                    TaskActions {
                        Layout.fillWidth: true
                        store: row.store
                        room: row.roomID
                        name: row.label
                    }
                }
            }
        }
    }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: bar.height + 8
        running: list.pulled.refreshing
        visible: running
    }
}
