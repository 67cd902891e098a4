import QtQuick
import Orvanta.UI

// A value as monospaced text on the canvas colour, selectable for copying.
Rectangle {
    id: root

    property string text: ""

    implicitHeight: edit.implicitHeight + 12
    radius: 6
    color: Style.color.canvas

    TextEdit {
        id: edit
        x: 6
        y: 6
        width: root.width - 12
        text: root.text
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.WrapAnywhere
        readOnly: true
        selectByMouse: true
        font.family: "monospace"
        font.pixelSize: Style.font.meta.pixelSize
        color: Style.color.ink
        selectionColor: Style.color.selected
        selectedTextColor: Style.color.ink
    }
}
