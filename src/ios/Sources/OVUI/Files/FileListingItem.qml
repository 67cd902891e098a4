import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One row of a file listing: a folder button (indented by its tree depth), a file's row (or, in
// pick mode, a button that picks it), a search result with where it lies, or a child folder's
// progress or empty line. Named "fileListing.folder.<name>", "fileListing.file.<name>" and
// "fileListing.pick.<name>".
Item {
    id: root

    required property FileListingViewModel listing
    required property AppStore store
    required property bool picking
    required property int kind
    required property string name
    required property string symbol
    required property int depth
    required property string path
    required property var file
    required property string source
    required property int index
    readonly property bool isFile: root.kind === 1

    objectName: "fileListing.row." + root.index
    width: ListView.view ? ListView.view.width : (GridView.view ? GridView.view.width / 2 - 6 : 0)
    height: column.implicitHeight

    Column {
        id: column
        x: root.depth * 12
        width: root.width - x
        spacing: 2

        AbstractButton {
            objectName: "fileListing.folder." + root.name
            width: parent.width
            implicitHeight: 44
            visible: root.kind === 0
            Accessible.role: Accessible.Button
            Accessible.name: root.name
            onClicked: root.listing.tapFolder(root.path)

            SymbolLabel {
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                symbol: root.symbol
                text: root.name
                tint: Style.color.ink
            }
        }

        FileRow {
            objectName: "fileListing.file." + root.name
            width: parent.width
            visible: root.isFile && !root.picking
            store: root.store
            file: root.file
            showOrigin: true
            onClicked: root.listing.dismissSearch()
        }

        AbstractButton {
            objectName: "fileListing.pick." + root.name
            width: parent.width
            implicitHeight: 44
            visible: root.isFile && root.picking
            Accessible.role: Accessible.Button
            Accessible.name: root.name
            onClicked: {
                root.listing.dismissSearch();
                root.listing.pick(root.file);
            }

            SymbolLabel {
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                symbol: root.symbol
                text: root.name
                tint: Style.color.ink
            }
        }

        Text {
            objectName: "fileListing.source." + root.name
            width: parent.width
            visible: root.isFile && root.source !== ""
            text: root.source
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font: Style.font.meta
            color: Style.color.muted
        }

        BusyIndicator {
            objectName: "fileListing.childLoading"
            visible: root.kind === 2
            height: visible ? 32 : 0
            running: visible
        }

        Text {
            objectName: "fileListing.childEmpty"
            visible: root.kind === 3
            text: root.name
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.muted
        }
    }
}
