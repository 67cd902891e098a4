import QtQuick
import Orvanta.UI

// A symbol before a one-paragraph text, as the file screens label their notices.
Row {
    id: root

    property string symbol
    property string text
    property color tint: Style.color.muted
    //! The width of symbol and text on one line: a label whose own width is not set takes it,
    //! or its text would have no room.
    readonly property real fullWidth: Style.font.copy.pixelSize + root.spacing
                                      + label.implicitWidth

    spacing: 6

    SymbolImage {
        anchors.verticalCenter: parent.verticalCenter
        name: root.symbol
        size: Style.font.copy.pixelSize
        color: root.tint
    }

    Text {
        id: label
        objectName: "symbolLabel.text"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width - Style.font.copy.pixelSize - root.spacing)
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: root.tint
    }
}
