import QtQuick
import Orvanta.UI

// A paragraph or any other run of text.
MarkdownBlockText {
    id: paragraph

    property var block: ({})

    markup: paragraph.block.markup ?? ""
    // Text past what was read as Markdown.
    textFormat: paragraph.block.plain ? Text.PlainText : Text.RichText
    label: paragraph.block.label ?? ""
    linkColor: paragraph.block.linkColor ?? Style.color.ink
}
