pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The question card of an agent's ask-user request: each question with its options and a free
// answer for a person who may answer, then the submit button and its confirmation; read-only
// with the status otherwise.
Item {
    id: root

    property alias store: card.store
    property alias roomID: card.roomID
    property alias eventID: card.eventID
    property alias segment: card.segment
    property alias states: card.states

    objectName: "question." + root.eventID + "." + root.segment
    visible: card.found

    implicitHeight: panel.implicitHeight

    // Asking lives in the screen's card states, so a card rebuilt while it asks opens its
    // dialog again.
    function showDialog() {
        if (card.confirming && !dialog.opened)
            dialog.open();
    }

    Component.onCompleted: root.showDialog()

    Panel {
        id: panel
        width: root.width
        waiting: card.waiting
        enabled: !card.busy

        QuestionActionsViewModel {
            id: card
            onChanged: root.showDialog()
        }

        ColumnLayout {
            width: panel.availableWidth
            spacing: 7

            Row {
                spacing: 4

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "questionmark.bubble"
                    size: Style.font.bar.pixelSize
                    color: Style.color.ink
                }

                Text {
                    text: "补充提问"
                    textFormat: Text.PlainText
                    font: Style.font.bar
                    color: Style.color.ink
                }
            }

            Text {
                objectName: "question.requestedOf"
                visible: card.requestedOfText !== ""
                Layout.fillWidth: true
                text: card.requestedOfText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.muted
            }

            Repeater {
                model: card.questions

                delegate: ColumnLayout {
                    id: asked
                    required property askedQuestion modelData
                    required property int index
                    readonly property var chosen: card.selection[modelData.id] ?? []

                    objectName: "question.item." + index
                    Layout.fillWidth: true
                    spacing: 4

                    Text {
                        Layout.fillWidth: true
                        text: asked.modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.copy
                        color: Style.color.ink
                    }

                    Text {
                        objectName: "question.hint." + asked.index
                        visible: card.canAnswer && asked.modelData.hint !== ""
                        Layout.fillWidth: true
                        text: asked.modelData.hint
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.meta
                        color: Style.color.muted
                    }

                    Repeater {
                        model: card.canAnswer ? asked.modelData.options : []

                        delegate: AbstractButton {
                            id: option
                            required property questionOption modelData
                            required property int index
                            readonly property bool picked: asked.chosen.indexOf(modelData.id) >= 0

                            objectName: "question.option." + asked.index + "." + index
                            Layout.fillWidth: true
                            implicitHeight: Math.max(44, optionColumn.implicitHeight + 8)
                            checkable: false
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.label
                            Accessible.selected: option.picked
                            onClicked: card.toggle(asked.modelData.id, modelData.id)

                            Column {
                                id: optionColumn
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                spacing: 3

                                Row {
                                    spacing: 6

                                    SymbolImage {
                                        objectName: "question.mark"
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: option.picked ? "checkmark.circle.fill" : "circle"
                                        size: Style.font.copy.pixelSize
                                        color: option.picked ? Style.color.running : Style.color.muted
                                    }

                                    Text {
                                        text: option.modelData.label
                                        textFormat: Text.PlainText
                                        font: Style.font.copy
                                        color: Style.color.ink
                                    }
                                }

                                Text {
                                    visible: option.modelData.detail !== ""
                                    width: parent.width
                                    text: option.modelData.detail
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font: Style.font.meta
                                    color: Style.color.muted
                                }
                            }
                        }
                    }

                    TextArea {
                        objectName: "question.custom." + asked.index
                        visible: card.canAnswer
                        Layout.fillWidth: true
                        placeholderText: "补充回答"
                        wrapMode: TextEdit.Wrap
                        font: Style.font.copy
                        color: Style.color.ink
                        text: card.custom[asked.modelData.id] ?? ""
                        onTextChanged: card.setCustom(asked.modelData.id, text)
                        background: Rectangle {
                            radius: 6
                            color: Style.color.surface
                            border.width: 1
                            border.color: Style.color.line
                        }
                    }
                }
            }

            Text {
                objectName: "question.status"
                visible: !card.canAnswer
                Layout.fillWidth: true
                text: card.statusText
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }

            ActionButton {
                objectName: "question.submit"
                visible: card.canAnswer
                Layout.alignment: Qt.AlignRight
                primary: true
                text: card.submitTitle
                enabled: card.submitEnabled
                onClicked: card.submit()
            }
        }
    }

    ConfirmationDialog {
        id: dialog
        objectName: "question.dialog"
        parent: Overlay.overlay
        title: "将回答发到当前会话？"
        message: card.dialogMessage
        actions: [
            {
                "text": "确认提交"
            },
            {
                "text": "取消",
                "role": "cancel"
            }
        ]
        onAnswered: index => index === 0 ? card.confirm() : card.dismiss()
    }
}
