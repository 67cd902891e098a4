import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The card of one board task in a conversation: title, dispatcher and responsible agent, node
// progress and status. Static with a "查看任务" button, or one button as a whole when tappable.
AbstractButton {
    id: root

    property AppStore store
    property string taskID: ""
    property string sender: ""
    property bool tappable: false

    signal opened

    objectName: "taskCard." + root.taskID
    enabled: root.tappable || viewModel.found
    implicitWidth: 300
    implicitHeight: card.implicitHeight
    hoverEnabled: root.tappable
    Accessible.role: root.tappable ? Accessible.Button : Accessible.Grouping
    Accessible.name: viewModel.title
    onClicked: {
        if (root.tappable)
            root.opened();
    }

    TaskCardViewModel {
        id: viewModel
        store: root.store
        taskID: root.taskID
        sender: root.sender
        tappable: root.tappable
    }

    Rectangle {
        id: card
        width: parent.width
        implicitHeight: rows.implicitHeight + 18
        radius: 9
        color: Style.color.canvas

        ColumnLayout {
            id: rows
            x: 9
            y: 9
            width: parent.width - 18
            spacing: 6

            Text {
                objectName: "taskCard.title"
                Layout.fillWidth: true
                text: viewModel.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.bar
                color: Style.color.ink
            }

            Text {
                objectName: "taskCard.meta"
                Layout.fillWidth: true
                text: viewModel.meta
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.muted
            }

            ProgressLine {
                objectName: "taskCard.progress"
                visible: viewModel.hasProgress
                Layout.fillWidth: true
                from: 0
                to: Math.max(viewModel.total, 1)
                value: viewModel.completed
            }

            Text {
                visible: viewModel.hasProgress
                text: viewModel.countsText
                font: Style.font.meta
                color: Style.color.muted
            }

            Text {
                objectName: "taskCard.step"
                visible: !root.tappable && viewModel.stepText !== ""
                Layout.fillWidth: true
                text: viewModel.stepText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Style.font.copy
                color: Style.color.ink
            }

            RowLayout {
                Layout.fillWidth: true

                Rectangle {
                    objectName: "taskCard.status"
                    implicitWidth: chip.implicitWidth + 18
                    implicitHeight: chip.implicitHeight + 6
                    radius: height / 2
                    color: Style.color.surface

                    Row {
                        id: chip
                        anchors.centerIn: parent
                        spacing: 4

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 6
                            height: 6
                            radius: 3
                            color: Style.color[viewModel.statusColor]
                        }

                        Text {
                            text: viewModel.statusLabel
                            font: Style.font.meta
                            color: Style.color.ink
                        }
                    }
                }

                Text {
                    visible: root.tappable && viewModel.stepText !== ""
                    Layout.fillWidth: true
                    text: viewModel.stepText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: Style.font.meta
                    color: Style.color.muted
                }

                Item {
                    Layout.fillWidth: true
                }

                ActionButton {
                    objectName: "taskCard.open"
                    visible: !root.tappable
                    text: "查看任务"
                    onClicked: viewModel.openTask()
                }

                SymbolImage {
                    visible: root.tappable
                    name: "chevron.right"
                    size: 11
                    color: Style.color.muted
                }
            }
        }
    }
}
