import QtQuick
import Orvanta.UI

// One error text as a full-width tinted strip, wrapping over as many lines as it needs.
Rectangle {
    id: root

    required property string text
    //! The tokens it is drawn with; a subtree that keeps the light look passes its own.
    property StyleColors colors: Style.color

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 24
    color: Style.faded(root.colors.systemOrange, 0.1)

    Text {
        id: label
        x: 12
        y: 12
        width: root.width - 24
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: root.colors.ink
    }
}
