import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One field of the squad form: a picker for a model with options, a text field otherwise.
Column {
    id: root

    property squadFormField field
    signal edited(string text)
    signal chosen(int choice)

    spacing: 5

    Text {
        text: root.field.label
        textFormat: Text.PlainText
        font: Style.weighted(Style.font.chatBody, Font.Medium)
        color: Style.color.ink
    }

    ComboBox {
        objectName: "squad.picker." + root.field.id
        width: parent.width
        visible: root.field.options.length > 0
        model: root.field.options
        currentIndex: root.field.choice
        Accessible.name: root.field.label
        onActivated: index => root.chosen(index)
    }

    TextField {
        objectName: "squad.field." + root.field.id
        width: parent.width
        visible: root.field.options.length === 0
        height: Math.max(34, implicitHeight)
        leftPadding: 10
        rightPadding: 10
        topPadding: 8
        bottomPadding: 8
        placeholderText: root.field.prompt
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        text: root.field.text
        font: Style.font.copy
        color: Style.color.ink
        Accessible.name: root.field.label
        background: Rectangle {
            radius: 8
            color: Style.color.canvas
        }
        onTextEdited: root.edited(text)
    }
}
