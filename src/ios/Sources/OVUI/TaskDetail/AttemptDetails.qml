import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One earlier attempt: its title and id, the review that sent it back with the note, the result
// it had delivered and its events, then its files, the failure with "重试" or the progress.
// Named "attempt.*".
Flickable {
    id: root

    property alias detail: attempt.detail
    property alias events: attempt.events
    property alias attempt: attempt.attempt
    readonly property AttemptDetailsViewModel model: attempt
    property bool summaryShown: false
    property bool eventsShown: false

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 28
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }

    AttemptDetailsViewModel {
        id: attempt
    }

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 9

        Text {
            objectName: "attempt.title"
            Layout.fillWidth: true
            text: attempt.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.bar
            color: Style.color.ink
        }

        TextEdit {
            objectName: "attempt.id"
            text: attempt.attempt
            readOnly: true
            selectByMouse: true
            font: Style.monospaced(Style.font.meta)
            color: Style.color.muted
        }

        ColumnLayout {
            objectName: "attempt.review"
            Layout.fillWidth: true
            visible: attempt.reviewShown
            spacing: 9

            Text {
                objectName: "attempt.executor"
                Layout.fillWidth: true
                text: IdentifierText.phrase(attempt.executor)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.muted
            }

            Hairline {
                Layout.fillWidth: true
            }

            Text {
                objectName: "attempt.verdict"
                Layout.fillWidth: true
                text: attempt.verdict
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.bar
                color: Style.color.waiting
            }

            Text {
                objectName: "attempt.reviewer"
                Layout.fillWidth: true
                visible: text !== ""
                text: IdentifierText.phrase(attempt.reviewer)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.muted
            }

            TextEdit {
                objectName: "attempt.note"
                Layout.fillWidth: true
                Layout.maximumHeight: attempt.longNote && !attempt.fullNote ? lines.lineSpacing * 5 : -1
                visible: attempt.note !== ""
                clip: true
                text: attempt.note
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: Style.font.copy
                color: Style.color.ink

                FontMetrics {
                    id: lines
                    font: Style.font.copy
                }
            }

            ActionButton {
                objectName: "attempt.noteToggle"
                visible: attempt.longNote && attempt.note !== ""
                text: attempt.fullNote ? "收起" : "展开验收意见"
                onClicked: attempt.fullNote = !attempt.fullNote
            }

            FoldingLabel {
                objectName: "attempt.summary"
                Layout.fillWidth: true
                visible: attempt.summary !== ""
                text: "原执行结果"
                expanded: root.summaryShown
                onClicked: root.summaryShown = !root.summaryShown
            }

            MarkdownContent {
                Layout.fillWidth: true
                visible: attempt.summary !== "" && root.summaryShown
                text: attempt.summary
            }

            FoldingLabel {
                objectName: "attempt.events"
                Layout.fillWidth: true
                text: attempt.eventsTitle
                expanded: root.eventsShown
                onClicked: root.eventsShown = !root.eventsShown
            }

            Repeater {
                model: root.eventsShown ? attempt.eventRows : []

                delegate: ColumnLayout {
                    id: event

                    required property attemptEvent modelData

                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    spacing: 3

                    Text {
                        text: event.modelData.label
                        textFormat: Text.PlainText
                        font: Style.font.bar
                        color: Style.color.ink
                    }

                    Text {
                        text: event.modelData.date
                        textFormat: Text.PlainText
                        font: Style.font.meta
                        color: Style.color.ink
                    }

                    Text {
                        visible: event.modelData.hasActor
                        text: event.modelData.actor
                        textFormat: Text.PlainText
                        font: Style.font.meta
                        color: Style.color.muted
                    }

                    TextEdit {
                        Layout.fillWidth: true
                        visible: event.modelData.hasNote
                        text: event.modelData.note
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font: Style.font.copy
                        color: Style.color.ink
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: attempt.filesShown
            spacing: 9

            Hairline {
                Layout.fillWidth: true
            }

            Text {
                objectName: "attempt.filesTitle"
                text: attempt.filesTitle
                textFormat: Text.PlainText
                font: Style.font.bar
                color: Style.color.ink
            }

            Text {
                visible: attempt.files.length === 0
                text: "暂无节点产物"
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.muted
            }

            Column {
                Layout.fillWidth: true
                spacing: 9

                Repeater {
                    model: attempt.files

                    delegate: FileRow {
                        required property browserFile modelData
                        required property int index

                        objectName: "attempt.file." + index
                        // The column gives the width; the row's own size never feeds back.
                        width: parent ? parent.width : 0
                        file: modelData
                        showOrigin: true
                    }
                    onItemAdded: (index, item) => {
                        item.store = Qt.binding(() => attempt.detail ? attempt.detail.store : null);
                    }
                }
            }
        }

        ErrorBanner {
            objectName: "attempt.failure"
            Layout.fillWidth: true
            visible: !attempt.filesShown && attempt.failure !== ""
            text: attempt.failure
        }

        ActionButton {
            objectName: "attempt.retry"
            visible: !attempt.filesShown && attempt.failure !== ""
            text: "重试"
            onClicked: attempt.retry()
        }

        BusyIndicator {
            objectName: "attempt.loading"
            visible: !attempt.filesShown && attempt.failure === ""
            running: visible
        }
    }
}
