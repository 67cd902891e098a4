import QtQuick
import Orvanta.UI

// A heading of any level, 4 points below the block before it.
Item {
    id: heading

    property var block: ({})

    signal linkTapped(string link)

    implicitHeight: headingText.implicitHeight + (heading.block.topInset ?? 0)

    MarkdownBlockText {
        id: headingText
        y: heading.block.topInset ?? 0
        width: heading.width
        markup: heading.block.markup ?? ""
        label: heading.block.label ?? ""
        linkColor: heading.block.linkColor ?? Style.color.ink
        font: Style.font.headline
        Accessible.role: Accessible.Heading
        onLinkTapped: link => heading.linkTapped(link)
    }
}
