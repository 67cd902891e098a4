import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// One child of a tool step's details, drawn as its kind says.
Item {
    id: root

    required property var modelData
    required property int index

    readonly property string kind: root.modelData.kind

    implicitWidth: 300
    implicitHeight: root.kind === "value" ? value.implicitHeight : root.kind === "heading" ? heading.implicitHeight : root.kind === "name" ? name.implicitHeight : line.implicitHeight

    ToolValue {
        id: value
        objectName: "tool.value." + root.index
        visible: root.kind === "value"
        width: parent.width
        text: root.kind === "value" ? root.modelData.text : ""
        code: root.kind === "value" && root.modelData.code
        preview: root.kind === "value" && root.modelData.preview
        color: root.kind === "value" && root.modelData.color !== "" ? Style.color[root.modelData.color] : Style.color.ink
    }

    Text {
        id: line
        objectName: "tool." + root.kind
        visible: root.kind === "status" || root.kind === "result"
        width: parent.width
        text: visible ? root.modelData.text : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: root.kind === "result" ? 2 : 100000
        elide: Text.ElideRight
        font: Style.font.meta
        color: visible ? Style.color[root.modelData.color] : Style.color.muted
    }

    TextEdit {
        id: name
        objectName: "tool.name"
        visible: root.kind === "name"
        width: parent.width
        text: visible ? root.modelData.text : ""
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        font.family: "monospace"
        font.pixelSize: Style.font.meta.pixelSize
        color: Style.color.ink
    }

    GridLayout {
        id: heading
        visible: root.kind === "heading"
        width: parent.width
        columns: Environment.accessibilitySize ? 1 : 4
        rowSpacing: 2

        Text {
            text: heading.visible ? root.modelData.text : ""
            textFormat: Text.PlainText
            font: Style.weighted(Style.font.copy, Font.Medium)
            color: heading.visible ? Style.color[root.modelData.color] : Style.color.ink
        }

        Text {
            visible: heading.visible && root.modelData.previewNote
            text: "服务端仅提供预览"
            font: Style.font.meta
            color: Style.color.waiting
        }

        Item {
            visible: !Environment.accessibilitySize
            Layout.fillWidth: true
        }

        ToolCopyButton {
            objectName: "tool.copy." + root.index
            title: heading.visible ? root.modelData.copyTitle : ""
            copiedText: heading.visible ? root.modelData.copyText : ""
        }
    }
}
