pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The tool-approval card of an agent's request: tool and status, the runtime's question, the
// risk, the details on request, and the two decisions, each confirmed before it is sent.
Item {
    id: root

    property alias store: card.store
    property alias roomID: card.roomID
    property alias messageID: card.messageID
    property alias states: card.states

    objectName: "approval." + root.messageID
    visible: card.found

    implicitHeight: panel.implicitHeight

    // The choice lives in the screen's card states, so a card rebuilt while it is asked (the row
    // scrolled away and back) opens its dialog again.
    function showDialog() {
        const dialog = card.dialogDestructive ? rejectDialog : approveDialog;
        if (card.confirming && !dialog.opened)
            dialog.open();
    }

    Component.onCompleted: root.showDialog()

    Panel {
        id: panel
        width: root.width
        waiting: card.waiting

        ApprovalActionsViewModel {
            id: card
            onChanged: root.showDialog()
        }

        ColumnLayout {
            width: panel.availableWidth
            spacing: 5

            // The status stands beside the title while both fit one line, else under it: a long
            // status never squeezes the title into breaking inside the tool's name. Both widths
            // come from the texts alone, never from the places the layout gives them.
            GridLayout {
                id: header

                readonly property bool statusBeside: Math.ceil(titleWidth.advanceWidth) + 4 + status.implicitWidth
                                                     <= header.width - icon.width - header.columnSpacing * 2

                Layout.fillWidth: true
                columns: 3
                columnSpacing: 4
                rowSpacing: 2

                // Held to the title's first line: a wrapped title laid out before the card knew
                // its width must not leave the icon centred on a row that has since shrunk.
                SymbolImage {
                    id: icon
                    objectName: "approval.icon"
                    Layout.row: 0
                    Layout.column: 0
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: (titleLine.height - size) / 2
                    name: "hand.raised"
                    size: Style.font.bar.pixelSize
                    color: Style.color.ink
                }

                FontMetrics {
                    id: titleLine
                    font: Style.font.bar
                }

                TextMetrics {
                    id: titleWidth
                    font: Style.font.bar
                    text: card.title
                }

                Text {
                    objectName: "approval.title"
                    Layout.row: 0
                    Layout.column: 1
                    Layout.columnSpan: header.statusBeside ? 1 : 2
                    Layout.fillWidth: true
                    text: IdentifierText.phrase(card.title)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.bar
                    color: Style.color.ink
                }

                Text {
                    id: status
                    objectName: "approval.status"
                    Layout.row: header.statusBeside ? 0 : 1
                    Layout.column: header.statusBeside ? 2 : 1
                    Layout.leftMargin: header.statusBeside ? 4 : 0
                    Layout.alignment: Qt.AlignTop
                    text: card.statusText
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color[card.statusColor]
                }
            }

            TextEdit {
                objectName: "approval.prompt"
                visible: card.prompt !== ""
                Layout.fillWidth: true
                text: card.prompt
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: Style.font.copy
                color: Style.color.ink
            }

            Text {
                objectName: "approval.risk"
                visible: card.riskDetails !== ""
                Layout.fillWidth: true
                text: card.riskDetails
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.ink
            }

            Text {
                objectName: "approval.severity"
                visible: card.severityText !== ""
                Layout.fillWidth: true
                text: IdentifierText.phrase(card.severityText)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.waiting
            }

            // The compact form puts the details control and the decisions on one row when they fit.
            GridLayout {
                id: decision
                readonly property bool oneRow: !card.expanded && card.mayDecide
                                               && details.implicitWidth + 10 + buttons.implicitWidth <= panel.availableWidth
                Layout.fillWidth: true
                columns: oneRow ? 2 : 1
                columnSpacing: 10
                rowSpacing: 0

                AbstractButton {
                    id: details
                    objectName: "approval.details"
                    // In the one-row form the space between pushes the decisions to the end.
                    Layout.fillWidth: decision.oneRow
                    implicitWidth: detailsRow.implicitWidth
                    implicitHeight: 44
                    Accessible.role: Accessible.Button
                    Accessible.name: card.detailsTitle
                    onClicked: card.toggleExpanded()

                    Row {
                        id: detailsRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            name: card.detailsSymbol
                            size: Style.font.meta.pixelSize
                            color: Style.color.muted
                        }

                        Text {
                            text: card.detailsTitle
                            textFormat: Text.PlainText
                            font: Style.font.meta
                            color: Style.color.muted
                        }
                    }
                }

                ColumnLayout {
                    objectName: "approval.expandedDetails"
                    visible: card.expanded
                    Layout.fillWidth: true
                    spacing: 3

                    Repeater {
                        model: card.detailLines

                        delegate: TextEdit {
                            required property string modelData
                            required property int index

                            objectName: "approval.line." + index
                            Layout.fillWidth: true
                            text: modelData
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font: Style.font.meta
                            color: Style.color.ink
                        }
                    }

                    ToolValue {
                        objectName: "approval.parameters"
                        visible: card.parameters !== ""
                        Layout.fillWidth: true
                        text: card.parameters
                        code: true
                    }
                }

                RowLayout {
                    id: buttons
                    objectName: "approval.actions"
                    visible: card.mayDecide
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    enabled: card.actionsEnabled
                    spacing: 10

                    ActionButton {
                        objectName: "approval.reject"
                        text: "拒绝"
                        onClicked: card.choose(false)
                    }

                    ActionButton {
                        objectName: "approval.approve"
                        text: "允许本次"
                        primary: true
                        onClicked: card.choose(true)
                    }
                }
            }
        }
    }

    // One dialog per decision: their actions never change while they show.
    ConfirmationDialog {
        id: approveDialog
        objectName: "approval.dialog.approve"
        parent: Overlay.overlay
        title: "批准这次工具调用？"
        message: card.dialogMessage
        actions: [
            {
                "text": "批准本次"
            },
            {
                "text": "取消",
                "role": "cancel"
            }
        ]
        onAnswered: index => index === 0 ? card.confirm() : card.dismiss()
    }

    ConfirmationDialog {
        id: rejectDialog
        objectName: "approval.dialog.reject"
        parent: Overlay.overlay
        title: "拒绝这次工具调用？"
        message: card.dialogMessage
        actions: [
            {
                "text": "拒绝本次",
                "role": "destructive"
            },
            {
                "text": "取消",
                "role": "cancel"
            }
        ]
        onAnswered: index => index === 0 ? card.confirm() : card.dismiss()
    }
}
