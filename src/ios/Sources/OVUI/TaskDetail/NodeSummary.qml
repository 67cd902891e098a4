import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// A node page's summary tab: title, status and assignee, the task id, the node's folding
// brief, the execution summary, the earlier attempts and the upstream and downstream
// links. Named "summary.*".
Flickable {
    id: root

    required property TaskDetailViewModel detail
    property alias node: summary.node
    property bool specShown: false
    property bool resultShown: false

    signal follow(string id)

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 28
    ScrollBar.vertical: ScrollBar {}

    NodeSummaryViewModel {
        id: summary
        detail: root.detail
    }

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 8

        Text {
            objectName: "summary.title"
            Layout.fillWidth: true
            text: summary.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.bar
            color: Style.color.ink
        }

        GridLayout {
            columns: Environment.accessibilitySize ? 1 : 2
            columnSpacing: 8

            Status {
                label: summary.statusLabel
                tone: summary.statusTone
                dot: 6
            }

            Text {
                objectName: "summary.assignee"
                text: summary.assignee
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.muted
            }
        }

        TextEdit {
            objectName: "summary.taskId"
            text: root.node
            readOnly: true
            selectByMouse: true
            font: Style.monospaced(Style.font.meta)
            color: Style.color.muted
        }

        FoldingLabel {
            objectName: "summary.spec"
            Layout.fillWidth: true
            visible: summary.spec !== ""
            text: "节点说明"
            expanded: root.specShown
            onClicked: root.specShown = !root.specShown
        }

        TextEdit {
            Layout.fillWidth: true
            visible: root.specShown && summary.spec !== ""
            text: summary.spec
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Style.font.copy
            color: Style.color.ink
        }

        Text {
            objectName: "summary.heading"
            visible: summary.summary !== "" && summary.summaryHeading !== ""
            text: summary.summaryHeading
            textFormat: Text.PlainText
            font: Style.font.bar
            color: Style.color.ink
        }

        FoldingLabel {
            objectName: "summary.result"
            Layout.fillWidth: true
            visible: summary.summary !== "" && summary.summaryHeading === ""
            text: "执行结果"
            expanded: root.resultShown
            onClicked: root.resultShown = !root.resultShown
        }

        MarkdownContent {
            objectName: "summary.text"
            Layout.fillWidth: true
            visible: summary.summary !== "" && (summary.summaryHeading !== "" || root.resultShown)
            text: summary.summary
        }

        ErrorBanner {
            objectName: "summary.error"
            Layout.fillWidth: true
            visible: summary.error !== ""
            text: summary.error
        }

        ActionButton {
            objectName: "summary.retry"
            visible: summary.error !== ""
            text: "重试"
            onClicked: summary.retry()
        }

        PriorAttempts {
            Layout.fillWidth: true
            detail: root.detail
            attempts: summary.attempts
        }

        NodeLinks {
            objectName: "summary.upstream"
            Layout.fillWidth: true
            title: "上游"
            links: summary.upstream
            onFollow: id => root.follow(id)
        }

        NodeLinks {
            objectName: "summary.downstream"
            Layout.fillWidth: true
            title: "下游"
            links: summary.downstream
            onFollow: id => root.follow(id)
        }

        BusyIndicator {
            objectName: "summary.loading"
            visible: summary.loading
            running: visible
            implicitWidth: 24
            implicitHeight: 24
        }
    }
}
