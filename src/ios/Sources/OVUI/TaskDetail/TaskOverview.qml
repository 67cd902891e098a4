import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The overview tab: node progress, people, dependencies, result, run time, the folding
// description, the result summary, the node list, the delivered files and the room notice. Every
// item is left out when it has nothing to show. Named "overview.*".
ColumnLayout {
    id: root

    required property TaskDetailViewModel detail
    readonly property taskOverview values: root.detail.overview
    readonly property bool large: Environment.accessibilitySize
    property bool described: false

    spacing: 9

    Rectangle {
        objectName: "overview.progress"
        Layout.fillWidth: true
        visible: root.values.progress
        implicitHeight: progress.implicitHeight + 22
        radius: 11
        color: Style.color.canvas

        ColumnLayout {
            id: progress
            x: 11
            y: 11
            width: parent.width - 22
            spacing: 7

            GridLayout {
                Layout.fillWidth: true
                columns: root.large ? 1 : 3

                Text {
                    objectName: "overview.progressTitle"
                    text: root.values.progressTitle
                    textFormat: Text.PlainText
                    font: Style.font.bar
                    color: Style.color.ink
                }

                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 4
                    visible: !root.large && root.values.progressStep !== ""
                }

                Text {
                    objectName: "overview.progressStep"
                    Layout.fillWidth: root.large
                    visible: text !== ""
                    text: root.values.progressStep
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.meta
                    color: Style.color.muted
                }
            }

            ProgressLine {
                Layout.fillWidth: true
                from: 0
                to: Math.max(1, root.values.total)
                value: root.values.completed
            }
        }
    }

    GridLayout {
        objectName: "overview.people"
        Layout.fillWidth: true
        Layout.leftMargin: 2
        Layout.rightMargin: 2
        columns: root.large ? 1 : 3

        RowLayout {
            spacing: 6

            Avatar {
                side: 20
                store: root.detail.store
                roomID: root.detail.room
                userID: root.values.avatarUser
                assignedAgent: root.values.avatarAgent
            }

            Text {
                objectName: "overview.assignee"
                text: root.values.assigneeName
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.ink
                Accessible.name: root.values.assigneeLabel
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 6
            visible: !root.large && root.values.group !== ""
        }

        RowLayout {
            objectName: "overview.group"
            visible: root.values.group !== ""
            spacing: 4

            SymbolImage {
                name: root.values.groupSymbol
                size: Style.font.copy.pixelSize
                color: Style.color.muted
                Accessible.ignored: true
            }

            Text {
                text: root.values.group
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.muted
            }
        }
    }

    OverviewValue {
        objectName: "overview.dependencies"
        label: "前置依赖"
        value: root.values.dependencies
    }

    OverviewValue {
        objectName: "overview.result"
        label: "执行结果"
        value: root.values.result
    }

    OverviewValue {
        objectName: "overview.duration"
        label: "耗时"
        value: root.values.duration
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        FoldingLabel {
            objectName: "overview.description"
            Layout.fillWidth: true
            text: root.values.descriptionLabel
            expanded: root.described
            onClicked: root.described = !root.described
        }

        TextEdit {
            objectName: "overview.descriptionText"
            Layout.fillWidth: true
            visible: root.described && text !== ""
            text: root.values.description
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Style.font.copy
            color: Style.color.ink
        }

        TextEdit {
            Layout.fillWidth: true
            visible: root.described
            text: root.values.assignee
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Style.font.meta
            color: Style.color.muted
        }

        TextEdit {
            Layout.fillWidth: true
            visible: root.described
            text: root.values.taskID
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font: Style.monospaced(Style.font.meta)
            color: Style.color.muted
        }

        Hairline {
            Layout.fillWidth: true
        }
    }

    Text {
        Layout.fillWidth: true
        visible: root.values.summary !== ""
        text: "任务结果"
        textFormat: Text.PlainText
        font: Style.font.bar
        color: Style.color.ink
    }

    MarkdownContent {
        objectName: "overview.summary"
        Layout.fillWidth: true
        visible: root.values.summary !== ""
        text: root.values.summary
    }

    NodeList {
        objectName: "overview.nodes"
        Layout.fillWidth: true
        visible: root.detail.nodeRows.length > 0
        detail: root.detail
    }

    Text {
        Layout.fillWidth: true
        visible: root.detail.files.length > 0
        text: "交付文件"
        textFormat: Text.PlainText
        font: Style.font.bar
        color: Style.color.ink
    }

    Repeater {
        model: root.detail.files
        onItemAdded: (index, item) => item.store = Qt.binding(() => root.detail.store)

        delegate: FileRow {
            required property originFile modelData
            required property int index

            objectName: "overview.file." + index
            Layout.fillWidth: true
            file: modelData.file
            origin: modelData.origin
            showOrigin: true
        }
    }

    Text {
        objectName: "overview.roomNotice"
        Layout.fillWidth: true
        visible: root.values.roomNotice
        text: "此任务尚未关联协作房间。"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.meta
        color: Style.color.muted
    }
}
