import QtQuick
import Orvanta.UI

// A row of a form: a label with its value on the trailing side, or without a label the value
// alone across the row. The value can be selected and copied unless `selectable` is false.
Item {
    id: root

    property string label: ""
    property string value: ""
    property bool selectable: true
    readonly property bool labelled: root.label !== ""

    implicitHeight: Math.max(36, Math.max(caption.implicitHeight, content.contentHeight) + 8)
    Accessible.name: root.labelled ? root.label + " " + root.value : root.value

    Text {
        id: caption
        anchors.verticalCenter: parent.verticalCenter
        visible: root.labelled
        text: root.label
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.ink
    }

    IdentifierEdit {
        id: content
        objectName: root.objectName + ".value"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        width: root.labelled ? root.width - caption.implicitWidth - 12 : root.width
        value: root.value
        horizontalAlignment: root.labelled ? TextEdit.AlignRight : TextEdit.AlignLeft
        selectByMouse: root.selectable
        font: Style.font.copy
        color: root.labelled ? Style.color.muted : Style.color.ink
    }
}
