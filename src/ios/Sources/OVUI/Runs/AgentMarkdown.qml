import QtQuick
import Orvanta.UI

// The Markdown text of agent and plain messages, in the chat body style.
Text {
    id: root

    property real lineSpacing: 2

    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font: Style.font.chatBody
    color: Style.color.ink
    lineHeightMode: Text.FixedHeight
    lineHeight: Style.font.chatBody.pixelSize * 1.3 + root.lineSpacing
}
