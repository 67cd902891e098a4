import QtQuick
import Orvanta.UI

// One rendered block text: escaped markup from the model, links passed up.
Text {
    id: root

    property string markup
    property string label

    signal linkTapped(string link)

    text: root.markup
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    font: Style.font.chatBody
    color: Style.color.ink
    Accessible.name: root.label !== "" ? root.label : root.text
    onLinkActivated: link => root.linkTapped(link)
}
