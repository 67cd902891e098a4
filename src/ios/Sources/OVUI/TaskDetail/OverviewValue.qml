import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// A label beside its value, stacked at the accessibility sizes; left out without a value.
GridLayout {
    id: root

    required property string label
    required property string value

    Layout.fillWidth: true
    visible: root.value !== ""
    columns: Environment.accessibilitySize ? 1 : 2
    columnSpacing: 12
    rowSpacing: 2

    Text {
        text: root.label
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.muted
    }

    Text {
        objectName: root.objectName + ".value"
        Layout.fillWidth: true
        horizontalAlignment: Environment.accessibilitySize ? Text.AlignLeft : Text.AlignRight
        text: root.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: Style.color.ink
    }
}
