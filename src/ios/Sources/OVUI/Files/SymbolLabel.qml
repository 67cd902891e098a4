import QtQuick
import Orvanta.UI

// A symbol before a one-paragraph text, as the file screens label their notices.
Row {
    id: root

    property string symbol
    property string text
    property color tint: Style.color.muted

    spacing: 6

    SymbolImage {
        anchors.verticalCenter: parent.verticalCenter
        name: root.symbol
        size: Style.font.copy.pixelSize
        color: root.tint
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width - Style.font.copy.pixelSize - root.spacing)
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: root.tint
    }
}
