import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// A review report: verdict and counts over the issues, which the person ticks and adds to the
// draft as a repair request; the summary; a shortcut to the room's task of the project.
Rectangle {
    id: root

    property AppStore store
    property string roomID: ""
    property string eventID: ""
    property int segment: -1
    property string draftKey: ""
    property bool expanded: false

    implicitWidth: 300
    implicitHeight: rows.implicitHeight + 18
    radius: 9
    color: Style.color.canvas

    ReviewCardViewModel {
        id: viewModel
        store: root.store
        roomID: root.roomID
        eventID: root.eventID
        segment: root.segment
        draftKey: root.draftKey
    }

    ColumnLayout {
        id: rows
        x: 9
        y: 9
        width: parent.width - 18
        spacing: 4

        AbstractButton {
            objectName: "review.toggle"
            Layout.fillWidth: true
            implicitHeight: Math.max(44, heading.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: viewModel.title
            Accessible.description: root.expanded ? "已展开" : "已折叠"
            onClicked: root.expanded = !root.expanded

            RowLayout {
                anchors.fill: parent
                spacing: 6

                ColumnLayout {
                    id: heading
                    Layout.fillWidth: true
                    spacing: 3

                    Text {
                        Layout.fillWidth: true
                        text: viewModel.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.bar
                        color: Style.color.ink
                    }

                    Text {
                        text: viewModel.roundLine
                        textFormat: Text.PlainText
                        font: Style.font.copy
                        color: Style.color.ink
                    }

                    Text {
                        objectName: "review.counts"
                        text: viewModel.countsText
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }

                SymbolImage {
                    name: root.expanded ? "chevron.down" : "chevron.right"
                    size: 11
                    color: Style.color.muted
                }
            }
        }

        Repeater {
            model: root.expanded ? viewModel.issues : []

            delegate: ReviewIssueRow {
                Layout.fillWidth: true
            }

            onItemAdded: (index, item) => item.toggled.connect(viewModel.toggleIssue)
        }

        ActionButton {
            objectName: "review.add"
            visible: root.expanded && viewModel.writable
            primary: true
            enabled: viewModel.addEnabled
            text: viewModel.addTitle
            onClicked: viewModel.add()
        }

        Text {
            visible: viewModel.summary !== ""
            Layout.fillWidth: true
            text: viewModel.summary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.ink
        }

        AbstractButton {
            objectName: "review.task"
            visible: viewModel.taskTitle !== ""
            Layout.fillWidth: true
            implicitHeight: Math.max(44, taskRow.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: viewModel.taskTitle
            onClicked: viewModel.openTask()

            Row {
                id: taskRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checklist"
                    size: 13
                    color: Style.color.ink
                }

                Text {
                    width: rows.width - 24
                    text: viewModel.taskTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: Style.font.copy
                    color: Style.color.ink
                }
            }
        }
    }
}
