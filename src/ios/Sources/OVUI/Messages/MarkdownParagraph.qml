import QtQuick
import Orvanta.UI

// A paragraph or any other run of text.
MarkdownBlockText {
    id: paragraph

    property var block: ({})

    markup: paragraph.block.markup ?? ""
    label: paragraph.block.label ?? ""
    linkColor: paragraph.block.linkColor ?? Style.color.ink
}
