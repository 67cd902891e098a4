import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One file area: the search with the tree and grid buttons, the breadcrumb, the progress and
// failure lines, and the open folder's entries (list, tree or two-column grid) or the search
// results with where each file lies. Pulling the list down loads it again.
ColumnLayout {
    id: root

    property AppStore store
    property string team
    property bool picking: false
    property var folder: []
    property string identity
    readonly property FileListingViewModel model: listing
    readonly property var crumbs: listing.folder
    signal folderRequested(var path)
    signal picked(var file)

    spacing: 0

    FileListingViewModel {
        id: listing
        store: root.store
        team: root.team
        picking: root.picking
        folder: root.folder
        identity: root.identity
        shown: root.visible
        onFolderRequested: path => root.folderRequested(path)
        onPicked: file => root.picked(file)
        onSearchDismissed: searchField.focus = false
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        WorkspaceSearchField {
            id: searchField
            objectName: "fileListing.search"
            Layout.fillWidth: true
            title: "搜索文件名或路径"
            shortTitle: "搜索文件"
            text: listing.search
            onTextEdited: listing.search = text
        }

        IconButton {
            objectName: "fileListing.clear"
            visible: listing.searching
            symbol: "xmark.circle.fill"
            label: "清空搜索"
            onClicked: listing.clearSearch()
        }

        IconButton {
            objectName: "fileListing.tree"
            visible: !listing.searching
            symbol: listing.treeSymbol
            label: listing.treeLabel
            onClicked: listing.toggleTree()
        }

        IconButton {
            objectName: "fileListing.grid"
            visible: !listing.searching
            symbol: listing.gridSymbol
            label: listing.gridLabel
            onClicked: listing.toggleGrid()
        }
    }

    CrumbTrail {
        objectName: "fileListing.crumbs"
        Layout.fillWidth: true
        visible: listing.crumbsShown
        spacing: 4

        CrumbButton {
            objectName: "fileListing.crumb.root"
            text: "根目录"
            onClicked: listing.openCrumb(-1)
        }

        Repeater {
            // Each step carries its title, its name and its action.
            model: root.crumbs.map((title, index) => ({
                        "title": title,
                        "name": "fileListing.crumb." + index,
                        "pick": () => listing.openCrumb(index)
                    }))

            delegate: Row {
                id: crumb

                required property var modelData

                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"
                    size: Style.font.meta.pixelSize
                    color: Style.color.muted
                }

                CrumbButton {
                    objectName: crumb.modelData.name
                    text: crumb.modelData.title
                    onClicked: crumb.modelData.pick()
                }
            }
        }
    }

    Row {
        objectName: "fileListing.progress"
        visible: listing.loading
        spacing: 8

        BusyIndicator {
            width: 24
            height: 24
            running: listing.loading
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "读取中…"
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.muted
        }
    }

    DashboardConnection {
        objectName: "fileListing.expired"
        Layout.fillWidth: true
        visible: listing.expired
        store: root.store
        expired: true
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: !listing.expired && listing.failure !== ""
        spacing: 4

        ErrorBanner {
            objectName: "fileListing.failure"
            Layout.fillWidth: true
            text: listing.failure
        }

        ActionButton {
            objectName: "fileListing.retry"
            text: "重试"
            onClicked: listing.reload()
        }
    }

    Text {
        objectName: "fileListing.empty"
        Layout.fillWidth: true
        Layout.margins: listing.searching ? 0 : 16
        visible: listing.emptyText !== ""
        text: listing.emptyText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: Style.color.muted
    }

    ListView {
        id: list
        objectName: "fileListing.list"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: listing.columns === 1
        clip: true
        spacing: 6
        model: listing.columns === 1 ? listing.rows : null
        onMovementStarted: searchField.focus = false
        onDragEnded: {
            if (list.verticalOvershoot < -64)
                listing.reload();
        }

        delegate: FileListingItem {}
    }

    GridView {
        id: grid
        objectName: "fileListing.grid"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: listing.columns === 2
        clip: true
        cellWidth: width / 2
        cellHeight: 70
        model: listing.columns === 2 ? listing.rows : null
        onMovementStarted: searchField.focus = false
        onDragEnded: {
            if (grid.verticalOvershoot < -64)
                listing.reload();
        }

        delegate: FileListingItem {}
    }
}
