import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The composer under the chat timeline: execution controls, referenced files, the attachment
// with its progress, the failure and context banners, the mention target and picker, the
// dictation bar and the input row. Drops of files anywhere on it become the attachment.
Rectangle {
    id: root

    property AppStore store
    property ChatViewModel chat
    readonly property ComposerViewModel composer: model

    objectName: "chat.composerPanel"
    color: Style.color.surface
    implicitHeight: column.implicitHeight + 12

    ComposerViewModel {
        id: model
        chat: root.chat
        accessibilitySize: Environment.accessibilitySize
        // The field follows the draft imperatively: a binding would loop through its own edits.
        onFieldChanged: {
            if (field.text !== model.text)
                field.text = model.text;
        }
        onCaretRequested: (position, focus) => {
            field.cursorPosition = position;
            if (focus)
                field.forceActiveFocus();
        }
    }

    DropArea {
        objectName: "composer.drop"
        anchors.fill: parent
        onEntered: drag => drag.accepted = drag.hasUrls && model.canDrop()
        onDropped: drop => drop.accepted = model.drop(drop.urls)
    }

    Column {
        id: column
        x: 12
        y: 6
        width: parent.width - 24

        ExecutionControls {
            objectName: "composer.controls"
            width: parent.width
            visible: model.controlsVisible
            composer: model
        }

        Row {
            objectName: "composer.lock"
            topPadding: 6
            spacing: 4
            visible: model.lockVisible

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "lock"
                size: 12
                color: Style.color.muted
            }

            Text {
                text: model.lockText
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }
        }

        Flickable {
            objectName: "composer.references"
            width: parent.width
            height: 44
            visible: model.references.length > 0
            contentWidth: chips.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            clip: true

            Row {
                id: chips
                spacing: 8

                Repeater {
                    model: root.composer.references
                    delegate: ReferenceChip {}
                    onItemAdded: (index, item) => {
                        item.enabled = Qt.binding(() => root.composer.referencesEnabled);
                        item.open.connect(id => {
                            field.focus = false;
                            referencePreview.file = root.composer.referenceFile(id);
                            referencePreview.open();
                        });
                        item.remove.connect(id => root.composer.removeReference(id));
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: 10
            visible: model.attachmentVisible

            AbstractButton {
                objectName: "draft.preview"
                width: parent.width - removeButton.width - 10
                implicitHeight: chipLabel.implicitHeight
                enabled: model.previewEnabled
                Accessible.role: Accessible.Button
                Accessible.name: model.attachmentName
                Accessible.description: "预览待发送附件"
                onClicked: draftPreview.open()

                DraftAttachmentLabel {
                    id: chipLabel
                    width: parent.width
                    composer: model
                }
            }

            AbstractButton {
                id: removeButton
                objectName: "draft.remove"
                width: Math.max(44, removeText.implicitWidth + 8)
                height: 44
                enabled: model.removeEnabled
                Accessible.role: Accessible.Button
                Accessible.name: "移除"
                onClicked: model.removeAttachment()

                Text {
                    id: removeText
                    anchors.centerIn: parent
                    text: "移除"
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: parent.enabled ? Style.color.danger : Style.color.muted
                }
            }
        }

        Row {
            objectName: "draft.reading"
            spacing: 6
            visible: model.readingVisible

            BusyIndicator {
                width: 18
                height: 18
                running: parent.visible
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "正在读取附件…"
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }
        }

        Column {
            width: parent.width
            spacing: 2
            visible: model.uploadVisible

            Text {
                objectName: "draft.upload"
                text: model.uploadText
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }

            ProgressLine {
                objectName: "draft.uploadBar"
                width: parent.width
                from: 0
                to: 100
                value: model.uploadPercent
            }
        }

        Row {
            width: parent.width
            visible: model.changedTargetVisible

            Text {
                objectName: "composer.changedTarget"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - reconfirm.width
                text: "原发送目标已变化，草稿已保留。"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.danger
            }

            AbstractButton {
                id: reconfirm
                objectName: "composer.reconfirm"
                width: reconfirmText.implicitWidth + 12
                height: 44
                Accessible.role: Accessible.Button
                Accessible.name: "重新确认目标"
                onClicked: model.reconfirmTarget()

                Text {
                    id: reconfirmText
                    anchors.centerIn: parent
                    text: "重新确认目标"
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: Style.color.ink
                }
            }
        }

        Text {
            objectName: "composer.failure"
            width: parent.width
            visible: text !== ""
            text: model.failureLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.meta
            color: Style.color.danger
        }

        Row {
            width: parent.width
            visible: model.contextEvent !== ""

            Text {
                objectName: "chat.draft.context." + model.contextEvent
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - contextCancel.width
                text: model.contextText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Style.font.copy
                color: Style.color.ink
            }

            AbstractButton {
                id: contextCancel
                objectName: "composer.context.cancel"
                width: Math.max(44, cancelText.implicitWidth + 8)
                height: 44
                enabled: model.contextCancelEnabled
                Accessible.role: Accessible.Button
                Accessible.name: "取消"
                onClicked: model.cancelContext()

                Text {
                    id: cancelText
                    anchors.centerIn: parent
                    text: "取消"
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: parent.enabled ? Style.color.ink : Style.color.muted
                }
            }
        }

        AbstractButton {
            objectName: "composer.mentionTarget"
            visible: model.mentionChip !== ""
            implicitWidth: mentionChipText.implicitWidth + 12
            implicitHeight: 44
            Accessible.role: Accessible.Button
            Accessible.name: model.mentionChip
            onClicked: model.clearMention()

            Text {
                id: mentionChipText
                anchors.verticalCenter: parent.verticalCenter
                text: model.mentionChip
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.running
            }
        }

        MentionChoices {
            objectName: "composer.mentions"
            width: parent.width
            visible: model.pickerVisible
            composer: model
            store: root.store
        }

        VoiceStatus {
            width: parent.width
            store: root.store
            chat: root.chat
            composer: model
        }

        Item {
            width: parent.width
            height: 6
        }

        Rectangle {
            objectName: "composer.inputRow"
            width: parent.width
            height: (model.expanded ? field.height : 0) + toolRow.height + 12
            radius: 22
            color: Style.color.surface
            border.width: 1
            border.color: Style.color.line

            Row {
                id: toolRow
                x: 6
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                width: parent.width - 12

                AttachButton {
                    id: attach
                    anchors.verticalCenter: parent.verticalCenter
                    visible: model.attachVisible
                    enabled: model.toolsEnabled && !model.dictating
                    opacity: model.dictating ? 0 : (enabled ? 1 : 0.4)
                    composer: model
                    store: root.store
                    chat: root.chat
                }

                ComposerTool {
                    id: mention
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "composer.mention"
                    visible: model.mentionVisible
                    enabled: model.toolsEnabled && !model.dictating
                    opacity: model.dictating ? 0 : (enabled ? 1 : 0.4)
                    symbol: "at"
                    text: "提及成员"
                    onClicked: model.toggleMentions()
                }

                Loader {
                    id: meter
                    anchors.verticalCenter: parent.verticalCenter
                    opacity: model.dictating ? 0 : 1
                    enabled: !model.dictating
                    active: model.meterVisible
                    sourceComponent: ContextMeter {}
                    onLoaded: {
                        item.store = root.store;
                        item.chat = root.chat;
                        item.composer = model;
                    }
                }

                // The gap the message field sits in while the composer is compact.
                Item {
                    id: gap
                    width: toolRow.width - (attach.visible ? attach.width : 0)
                           - (mention.visible ? mention.width : 0) - (meter.item ? meter.width : 0)
                           - voiceButton.width - sendButton.width
                    height: Math.max(44, model.expanded ? 0 : field.height)
                }

                VoiceButton {
                    id: voiceButton
                    anchors.verticalCenter: parent.verticalCenter
                    store: root.store
                    chat: root.chat
                    composer: model
                    enabled: model.voiceEnabled
                }

                ActionButton {
                    id: sendButton
                    objectName: "composer.send"
                    anchors.verticalCenter: parent.verticalCenter
                    primary: true
                    text: model.sendText
                    enabled: model.sendEnabled
                    onClicked: model.sendDraft()
                }
            }

            TextArea {
                id: field
                objectName: "chat.composer"
                x: model.expanded ? 15 : toolRow.x + gap.x
                y: model.expanded ? 6 : toolRow.y + (gap.height - height) / 2
                width: model.expanded ? parent.width - 30 : gap.width
                placeholderText: "输入消息…"
                placeholderTextColor: Style.color.muted
                color: Style.color.ink
                font: Style.font.chatBody
                wrapMode: TextEdit.Wrap
                enabled: model.fieldEnabled
                opacity: model.dictating ? 0 : 1
                visible: !model.dictating
                leftPadding: 6
                rightPadding: 6
                topPadding: 10
                bottomPadding: 10
                background: null
                height: Math.max(44, Math.min(implicitHeight, topPadding + bottomPadding
                                              + model.maxLines * fontInfo.height))
                clip: true
                Accessible.name: "输入消息"
                onTextChanged: model.setText(text)
                Component.onCompleted: text = model.text
                onCursorPositionChanged: model.setSelection(selectionStart, selectionEnd)
                onSelectionStartChanged: model.setSelection(selectionStart, selectionEnd)
                onActiveFocusChanged: model.focused = activeFocus

                FontMetrics {
                    id: fontInfo
                    font: field.font
                }
            }
        }
    }

    FilePreviewPopup {
        id: referencePreview
        store: root.store
    }

    // The preview of the draft's attachment, over the chat screen.
    DraftPreviewPopup {
        id: draftPreview
        objectName: "draft.previewPage"
        store: root.store
        draftKey: root.chat ? root.chat.key : ""
    }
}
