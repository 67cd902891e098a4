import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A table: a grid of cells 1 point apart on the line colour, scrolling sideways.
Flickable {
    id: table

    property var block: ({})

    signal linkTapped(string link)

    implicitHeight: grid.height + 2
    contentWidth: grid.width + 2
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.horizontal: ScrollBar {
        policy: ScrollBar.AsNeeded
    }

    Rectangle {
        width: grid.width + 2
        height: grid.height + 2
        radius: 6
        color: Style.color.line

        Column {
            id: grid
            x: 1
            y: 1
            spacing: 1

            Repeater {
                model: table.block.rows ?? []
                delegate: MarkdownTableRow {}
                onItemAdded: (index, item) => item.linkTapped.connect(table.linkTapped)
            }
        }
    }
}
