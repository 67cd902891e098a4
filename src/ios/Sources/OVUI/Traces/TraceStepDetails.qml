import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// "步骤详情": one observation's name and facts, its detail, tokens and trace id, its input and
// output or why they are missing, and the raw observation in a folding group.
Item {
    id: root

    property TraceStepDetailsViewModel details
    property bool rawExpanded: false
    signal done

    DetailBar {
        id: bar
        width: parent.width
        title: "步骤详情"
    }

    AbstractButton {
        objectName: "trace.details.done"
        anchors.right: parent.right
        anchors.verticalCenter: bar.verticalCenter
        implicitWidth: Math.max(44, doneLabel.implicitWidth + 24)
        implicitHeight: 44
        Accessible.role: Accessible.Button
        Accessible.name: "完成"
        onClicked: root.done()

        Text {
            id: doneLabel
            anchors.centerIn: parent
            text: "完成"
            textFormat: Text.PlainText
            font: Style.font.bar
            color: Style.color.ink
        }
    }

    Flickable {
        objectName: "trace.details.scroll"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 28
        // Shown only when the details are longer than the sheet.
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: content
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 8

            Text {
                objectName: "trace.details.name"
                Layout.fillWidth: true
                text: root.details.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.bar
                color: Style.color.ink
            }

            Text {
                objectName: "trace.details.facts"
                Layout.fillWidth: true
                text: root.details.facts
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.muted
            }

            TextEdit {
                Layout.fillWidth: true
                visible: text !== ""
                text: root.details.detail
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                font: Style.font.copy
                color: Style.color.waiting
            }

            Text {
                objectName: "trace.details.tokens"
                visible: text !== ""
                text: root.details.tokens
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.ink
            }

            Text {
                objectName: "trace.details.counts"
                visible: text !== ""
                text: root.details.counts
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.ink
            }

            TextEdit {
                objectName: "trace.details.traceID"
                Layout.fillWidth: true
                text: root.details.traceLine
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.WrapAnywhere
                readOnly: true
                selectByMouse: true
                font.family: "monospace"
                font.pixelSize: Style.font.meta.pixelSize
                color: Style.color.ink
            }

            ToolCopyButton {
                objectName: "trace.details.copy"
                title: "复制 Trace ID"
                copiedText: root.details.traceID
            }

            Repeater {
                model: [{
                        "heading": "输入",
                        "note": root.details.inputNote,
                        "text": root.details.inputText,
                        "preview": root.details.inputPreview
                    }, {
                        "heading": "输出",
                        "note": root.details.outputNote,
                        "text": root.details.outputText,
                        "preview": root.details.outputPreview
                    }]

                delegate: ColumnLayout {
                    id: section

                    required property var modelData

                    Layout.fillWidth: true
                    spacing: 6

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 0.5
                        color: Style.color.line
                    }

                    Text {
                        text: section.modelData.heading
                        textFormat: Text.PlainText
                        font: Style.font.bar
                        color: Style.color.ink
                    }

                    Text {
                        objectName: "trace.details.note"
                        Layout.fillWidth: true
                        visible: section.modelData.note !== ""
                        text: section.modelData.note
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.meta
                        color: Style.color.muted
                    }

                    Text {
                        objectName: "trace.details.preview"
                        visible: section.modelData.note === "" && section.modelData.preview
                        text: "服务端仅提供预览"
                        textFormat: Text.PlainText
                        font: Style.font.meta
                        color: Style.color.waiting
                    }

                    ToolValue {
                        objectName: "trace.details.value"
                        Layout.fillWidth: true
                        visible: section.modelData.note === ""
                        text: section.modelData.text
                        code: true
                        preview: section.modelData.preview
                    }
                }
            }

            Disclosure {
                objectName: "trace.details.raw"
                Layout.fillWidth: true
                title: "原始步骤"
                expanded: root.rawExpanded
                content: root.details.raw
                onToggled: root.rawExpanded = !root.rawExpanded
            }
        }
    }
}
