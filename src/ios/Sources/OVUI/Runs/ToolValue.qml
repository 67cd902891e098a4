import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// A raw tool value, selectable; a long one shows its first part and a button that expands it.
ColumnLayout {
    id: root

    property string text: ""
    property bool code: false
    property bool preview: false
    property color color: Style.color.ink

    spacing: 3

    ToolValueViewModel {
        id: model
        text: root.text
        preview: root.preview
    }

    TextEdit {
        objectName: root.objectName + ".text"
        Layout.fillWidth: true
        text: model.shown
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.family: root.code ? "monospace" : Style.font.meta.family
        font.pixelSize: Style.font.meta.pixelSize
        color: root.color
    }

    Button {
        objectName: root.objectName + ".expand"
        visible: model.isLong
        flat: true
        text: model.buttonTitle
        implicitWidth: Math.max(44, contentItem.implicitWidth + 12)
        implicitHeight: Math.max(44, contentItem.implicitHeight)
        font: Style.font.meta
        onClicked: model.toggle()
    }
}
