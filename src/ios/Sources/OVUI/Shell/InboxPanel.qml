import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The inbox of pending items: a header with the summed counts that opens and closes the rows,
// collapsed when first shown; no items take no space at all.
Item {
    id: root

    property AppStore store
    // The items to show, already filtered for the current time (see InboxPanelViewModel.items).
    property var items: []
    readonly property bool expanded: panel.expanded

    // What a tap on the header does.
    function toggle() {
        panel.toggle();
    }

    InboxPanelViewModel {
        id: panel
        store: root.store
        items: root.items
    }

    visible: panel.shown
    implicitHeight: panel.shown ? column.implicitHeight : 0

    Column {
        id: column
        width: root.width

        AbstractButton {
            id: header
            objectName: "inbox.header"
            width: parent.width
            implicitHeight: Math.max(44, headerRow.implicitHeight)
            Accessible.role: Accessible.Button
            Accessible.name: panel.title
            onClicked: panel.toggle()

            RowLayout {
                id: headerRow
                anchors.fill: parent
                spacing: 6

                Text {
                    objectName: "inbox.title"
                    Layout.fillWidth: true
                    text: panel.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Style.font.copy
                    color: Style.color.ink
                }

                SymbolImage {
                    name: panel.expanded ? "chevron.down" : "chevron.right"
                    size: Style.font.meta.pixelSize
                    color: Style.color.muted
                    Accessible.ignored: true
                }
            }
        }

        Repeater {
            objectName: "inbox.rows"
            model: panel.expanded ? panel.rows : null
            // The rows only draw; a tap goes back to the view model by the row's id.
            onItemAdded: (index, item) => item.tapped.connect(panel.open)

            delegate: AbstractButton {
                id: row

                required property string rowID
                required property string title
                required property string symbol
                required property string identifier

                objectName: identifier
                signal tapped(string id)

                width: parent ? parent.width : 0
                implicitHeight: Math.max(44, label.implicitHeight + 8)
                Accessible.role: Accessible.Button
                Accessible.name: row.title
                onClicked: row.tapped(row.rowID)

                RowLayout {
                    anchors.fill: parent
                    spacing: 8

                    SymbolImage {
                        objectName: "inbox.symbol"
                        name: row.symbol
                        size: Style.font.copy.pixelSize
                        color: Style.color.muted
                        Accessible.ignored: true
                    }

                    Text {
                        id: label
                        objectName: "inbox.rowTitle"
                        Layout.fillWidth: true
                        text: row.title
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font: Style.font.copy
                        color: Style.color.ink
                    }
                }
            }
        }
    }
}
