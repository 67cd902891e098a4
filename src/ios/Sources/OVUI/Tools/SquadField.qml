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

    // Drawn from the tokens: the control's own palette is light in either scheme.
    ComboBox {
        id: picker
        objectName: "squad.picker." + root.field.id
        width: parent.width
        visible: root.field.options.length > 0
        model: root.field.options
        currentIndex: root.field.choice
        font: Style.font.copy
        leftPadding: 10
        rightPadding: 10 + indicator.width
        Accessible.name: root.field.label
        onActivated: index => root.chosen(index)

        background: Rectangle {
            implicitHeight: 34
            radius: 8
            color: Style.color.canvas
        }

        contentItem: Text {
            text: picker.displayText
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font: picker.font
            color: Style.color.ink
        }

        indicator: SymbolImage {
            x: picker.width - width - 10
            y: (picker.height - height) / 2
            name: "chevron.down"
            size: 12
            color: Style.color.muted
        }

        // The list of choices takes the same text style, and the tokens through the palette its
        // entries read.
        popup.font: picker.font
        palette.window: Style.color.surface
        palette.light: Style.color.selected
        palette.midlight: Style.color.selected
        palette.dark: Style.color.line
        palette.text: Style.color.ink
        palette.highlightedText: Style.color.ink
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
        placeholderTextColor: Style.color.muted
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
