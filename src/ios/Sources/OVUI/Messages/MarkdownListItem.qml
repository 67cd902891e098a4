import QtQuick
import Orvanta.UI

// One list item: its marker, then its wrapping text.
Row {
    id: item

    property var block: ({})

    signal linkTapped(string link)

    spacing: 5

    Text {
        id: marker
        text: item.block.marker ?? ""
        textFormat: Text.PlainText
        font: Style.font.chatBody
        color: Style.color.ink
        Accessible.ignored: !(item.block.markerSpoken ?? false)
    }

    MarkdownBlockText {
        width: item.width - marker.width - 5
        markup: item.block.markup ?? ""
        label: item.block.label ?? ""
        linkColor: item.block.linkColor ?? Style.color.ink
        onLinkTapped: link => item.linkTapped(link)
    }
}
