import QtQuick
import Orvanta.UI

// One table row: cells top-aligned 1 point apart, each with the width the model gave it.
Row {
    id: tableRow

    required property var modelData

    signal linkTapped(string link)

    spacing: 1

    Repeater {
        model: tableRow.modelData
        delegate: Rectangle {
            id: cell

            required property var modelData

            signal linkTapped(string link)

            width: cell.modelData.width
            height: cellText.implicitHeight + 12
            color: cell.modelData.header ? Style.color.line : Style.color.surface

            MarkdownBlockText {
                id: cellText
                x: 6
                y: 6
                width: cell.width - 12
                markup: cell.modelData.markup
                linkColor: cell.modelData.linkColor
                font: cell.modelData.header ? Style.weighted(Style.font.copy, Font.Medium)
                                            : Style.font.copy
                onLinkTapped: link => cell.linkTapped(link)
            }
        }
        onItemAdded: (index, item) => item.linkTapped.connect(tableRow.linkTapped)
    }
}
