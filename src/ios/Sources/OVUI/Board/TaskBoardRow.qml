import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One line of the board: the top with the inbox panel and the empty text, a section header
// that folds its rows, or a task row in the panel look with its title and status, node progress
// and project and agent. Named "board.header.<group>" and "board.task.<task key>"; taps go to
// the board's view model.
Item {
    id: root

    required property TaskBoardViewModel board
    required property AppStore store
    required property var inboxItems
    required property string kind
    required property string groupID
    required property string title
    required property bool collapsed
    required property string taskKey
    required property string statusLabel
    required property string statusColor
    required property string progress
    required property string step
    required property string projectTitle
    required property string assignee
    readonly property bool large: Environment.accessibilitySize

    x: 14
    width: ListView.view ? ListView.view.width - 28 : 0
    implicitHeight: root.kind === "top" ? top.implicitHeight : root.kind === "header" ? header.implicitHeight : task.implicitHeight

    Column {
        id: top
        visible: root.kind === "top"
        width: parent.width

        InboxPanel {
            objectName: "board.inbox"
            width: parent.width
            store: root.store
            items: root.inboxItems
        }

        Text {
            objectName: "board.empty"
            width: parent.width
            visible: root.title !== ""
            padding: 16
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.muted
        }
    }

    AbstractButton {
        id: header
        objectName: "board.header." + root.groupID
        visible: root.kind === "header"
        width: parent.width
        implicitHeight: Math.max(44, headerRow.implicitHeight)
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.description: root.collapsed ? "已折叠" : "已展开"
        onClicked: root.board.toggle(root.groupID)

        RowLayout {
            id: headerRow
            anchors.fill: parent

            SymbolImage {
                name: root.collapsed ? "chevron.right" : "chevron.down"
                size: Style.font.meta.pixelSize
                color: Style.color.ink
                Accessible.ignored: true
            }

            Text {
                objectName: "board.header.title"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.bar
                color: Style.color.ink
            }
        }
    }

    // The panel draws the row; the button over it takes the taps (a pane keeps them for itself).
    Item {
        id: task
        objectName: "board.task." + root.taskKey
        visible: root.kind === "task"
        width: parent.width
        implicitHeight: panel.implicitHeight

        Panel {
            id: panel
            width: parent.width

            ColumnLayout {
                width: parent.width
                spacing: 6

                GridLayout {
                    Layout.fillWidth: true
                    columns: root.large ? 1 : 2
                    rowSpacing: 3

                    Text {
                        objectName: "board.task.title"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        text: root.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: root.large ? 1000 : 2
                        elide: Text.ElideRight
                        font: Style.weighted(Style.font.copy, Font.Medium)
                        color: Style.color.ink
                    }

                    Status {
                        objectName: "board.task.status"
                        Layout.alignment: Qt.AlignTop
                        label: root.statusLabel
                        tone: root.statusColor
                    }
                }

                GridLayout {
                    objectName: "board.task.progress"
                    Layout.fillWidth: true
                    visible: root.progress !== ""
                    columns: root.large ? 1 : 2
                    rowSpacing: 3

                    Text {
                        objectName: "board.task.count"
                        text: root.progress
                        textFormat: Text.PlainText
                        font: Style.font.meta
                        color: Style.color.muted
                    }

                    Text {
                        objectName: "board.task.step"
                        Layout.fillWidth: true
                        visible: root.step !== ""
                        text: root.step
                        textFormat: Text.PlainText
                        wrapMode: root.large ? Text.Wrap : Text.NoWrap
                        elide: root.large ? Text.ElideNone : Text.ElideRight
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: root.large ? 1 : 2
                    rowSpacing: 3

                    Text {
                        objectName: "board.task.project"
                        Layout.fillWidth: true
                        visible: root.projectTitle !== ""
                        text: root.projectTitle
                        textFormat: Text.PlainText
                        wrapMode: root.large ? Text.Wrap : Text.NoWrap
                        elide: root.large ? Text.ElideNone : Text.ElideRight
                        font: Style.font.meta
                        color: Style.color.muted
                    }

                    Text {
                        objectName: "board.task.assignee"
                        Layout.fillWidth: root.projectTitle === ""
                        horizontalAlignment: root.large || root.projectTitle === "" ? Text.AlignLeft : Text.AlignRight
                        text: root.assignee
                        textFormat: Text.PlainText
                        wrapMode: root.large ? Text.Wrap : Text.NoWrap
                        font: Style.font.meta
                        color: Style.color.muted
                    }
                }
            }
        }

        AbstractButton {
            anchors.fill: parent
            Accessible.role: Accessible.Button
            Accessible.name: root.title
            onClicked: root.board.open(root.taskKey)
        }
    }
}
