import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The task board: the search with the board controls, in project mode the project and order
// menus, then a list of the inbox panel and the board's sections of task rows. Pulling the list
// down refreshes the store; the indicator stays until the refresh has returned.
Item {
    id: root

    property AppStore store
    property var items: []
    readonly property bool large: Environment.accessibilitySize
    readonly property TaskBoardViewModel model: board

    TaskBoardViewModel {
        id: board
        store: root.store
        items: root.items
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        GridLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            columns: root.large ? 1 : 2
            columnSpacing: 8
            rowSpacing: 0

            WorkspaceSearchField {
                objectName: "board.search"
                Layout.fillWidth: true
                title: "搜索任务、Run ID、项目、负责人"
                shortTitle: "搜索任务"
                text: board.search
                onTextEdited: board.search = text
            }

            RowLayout {
                Layout.fillWidth: root.large
                spacing: 8

                MenuButton {
                    objectName: "board.view"
                    Layout.minimumWidth: 44
                    text: board.viewTitle
                    symbol: "line.3.horizontal.decrease"
                    options: board.viewOptions
                    checks: board.viewChecks
                    onChosen: index => board.chooseView(index)
                }

                Item {
                    Layout.fillWidth: true
                    visible: root.large
                }

                IconButton {
                    objectName: "board.archives"
                    symbol: "archivebox"
                    label: "已归档任务房间"
                    onClicked: archives.open()
                }

                IconButton {
                    objectName: "board.refresh"
                    symbol: "arrow.clockwise"
                    label: "刷新任务"
                    enabled: !board.loading
                    onClicked: board.refresh()
                }
            }
        }

        GridLayout {
            objectName: "board.projectRow"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            visible: board.byProject
            columns: root.large ? 1 : 3
            rowSpacing: 0

            MenuButton {
                objectName: "board.project"
                Layout.fillWidth: root.large
                Layout.maximumWidth: root.large ? -1 : 240
                text: board.projectTitle
                symbol: "folder"
                maximumLines: root.large ? 2 : 1
                options: board.projectOptions
                checks: board.projectChecks
                onChosen: index => board.chooseProject(index)
            }

            Item {
                Layout.fillWidth: true
                visible: !root.large
            }

            MenuButton {
                objectName: "board.order"
                text: board.orderTitle
                symbol: "arrow.up.arrow.down"
                options: board.orderOptions
                checks: board.orderChecks
                onChosen: index => board.chooseOrder(index)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 0.5
            color: Style.color.line
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Style.color.canvas

            ListView {
                id: list
                objectName: "board.list"
                anchors.fill: parent
                // While the refresh runs, its indicator keeps a band of its own above the rows.
                anchors.topMargin: board.pulled.refreshing ? refreshing.height + 16 : 0
                clip: true
                spacing: 8
                boundsBehavior: Flickable.DragAndOvershootBounds
                ScrollBar.vertical: ScrollBar {}
                model: board.rows
                onDragEnded: {
                    if (list.verticalOvershoot < -64)
                        board.pull();
                }

                footer: Item {
                    height: 16
                }

                delegate: TaskBoardRow {}
            }

            // Shown in the gap the pull opens, growing in as it nears the distance that refreshes,
            // then in its own band while the refresh runs.
            BusyIndicator {
                id: refreshing
                readonly property real pulled: Math.max(0, -list.verticalOvershoot)

                objectName: "board.refreshing"
                anchors.horizontalCenter: parent.horizontalCenter
                y: board.pulled.refreshing ? 8 : (pulled - height) / 2
                // Only where the gap can hold it, so it never lies over a row.
                running: board.pulled.refreshing || pulled >= height
                visible: running
                opacity: board.pulled.refreshing ? 1 : Math.min(1, pulled / 64)
            }
        }
    }

    Sheet {
        id: archives
        objectName: "board.archiveSheet"

        // Made afresh for every presentation, so its team pick starts empty.
        Loader {
            anchors.fill: parent
            active: archives.visible
            sourceComponent: archiveList
            onLoaded: {
                item.store = root.store;
                item.done.connect(archives.close);
            }
        }
    }

    Component {
        id: archiveList

        ArchiveList {}
    }
}
