pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The task's event timeline, newest first, with the earlier attempts above it and the count of
// nodes whose events could not be read with "重试节点事件". A node's event opens its page, an
// attempt's event its sheet. Named "events.*".
ColumnLayout {
    id: root

    property alias detail: timeline.detail
    readonly property TaskEventListViewModel model: timeline
    readonly property bool large: Environment.accessibilitySize

    spacing: 8

    TaskEventListViewModel {
        id: timeline
    }

    GridLayout {
        Layout.fillWidth: true
        columns: root.large ? 1 : 4
        rowSpacing: 3

        Text {
            objectName: "events.header"
            text: timeline.header
            textFormat: Text.PlainText
            font: Style.font.bar
            color: Style.color.ink
        }

        BusyIndicator {
            objectName: "events.loading"
            visible: timeline.loading
            running: visible
            implicitWidth: 20
            implicitHeight: 20
        }

        Item {
            Layout.fillWidth: true
            visible: !root.large
        }

        Text {
            text: "最新在前"
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.muted
        }
    }

    PriorAttempts {
        Layout.fillWidth: true
        detail: root.detail
        attempts: timeline.attempts
        events: timeline
    }

    GridLayout {
        Layout.fillWidth: true
        visible: timeline.failedText !== ""
        columns: root.large ? 1 : 2
        rowSpacing: 3

        Text {
            objectName: "events.failed"
            Layout.fillWidth: true
            text: timeline.failedText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.waiting
        }

        ActionButton {
            objectName: "events.retry"
            text: "重试节点事件"
            onClicked: timeline.retry()
        }
    }

    Text {
        objectName: "events.empty"
        visible: timeline.emptyShown
        text: "暂无已记录的任务事件"
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.muted
    }

    AttemptSheet {
        id: sheet
        objectName: "events.sheet"
        detail: root.detail
        events: timeline
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: events.implicitHeight

        Rectangle {
            x: 4
            y: 8
            width: 1
            height: Math.max(0, parent.height - 8)
            visible: timeline.rows.length > 0
            color: Style.color.line
        }

        Column {
            id: events
            width: parent.width

            Repeater {
                model: timeline.rows

                delegate: TaskEventRow {
                    timeline: root.model
                    onShowAttempt: id => sheet.show(id)
                }
            }
        }
    }
}
