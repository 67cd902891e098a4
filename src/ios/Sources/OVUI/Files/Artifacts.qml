import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The "产物" page: the team, type and order menus with the refresh button, the breadcrumb back
// up, and the level's rows: project groups, a project's tasks, or a task's header row with its
// delivered files.
Item {
    id: root

    property AppStore store
    readonly property bool large: Environment.accessibilitySize
    readonly property ArtifactsViewModel model: artifacts
    readonly property var extensions: artifacts.extensionOptions

    ArtifactsViewModel {
        id: artifacts
        store: root.store
        shown: root.visible
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 0

        GridLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 44
            columns: root.large ? 1 : 3
            columnSpacing: 10
            rowSpacing: 0

            RowLayout {
                spacing: 10

                MenuButton {
                    objectName: "artifacts.team"
                    text: artifacts.teamLabel
                    maximumLines: root.large ? 2 : 1
                    options: artifacts.teamOptions
                    onChosen: index => artifacts.chooseTeam(index)
                }

                MenuButton {
                    id: typeMenu
                    objectName: "artifacts.type"
                    text: artifacts.typeLabel
                    maximumLines: root.large ? 2 : 1
                    options: artifacts.typeOptions
                    onChosen: index => {
                        if (artifacts.chooseType(index))
                            extensionMenu.open();
                    }

                    OptionMenu {
                        id: extensionMenu
                        objectName: "artifacts.type.extensions"
                        y: typeMenu.height
                        options: root.extensions.map((option, index) => ({
                                    "text": option,
                                    "name": "artifacts.type.extension." + index,
                                    "destructive": false,
                                    "pick": () => artifacts.chooseExtension(index)
                                }))
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                visible: !root.large
            }

            RowLayout {
                Layout.fillWidth: root.large
                spacing: 10

                MenuButton {
                    objectName: "artifacts.sort"
                    text: artifacts.orderLabel
                    maximumLines: root.large ? 2 : 1
                    options: artifacts.orderOptions
                    onChosen: index => artifacts.chooseOrder(index)
                }

                Item {
                    Layout.fillWidth: true
                    visible: root.large
                }

                IconButton {
                    objectName: "artifacts.refresh"
                    symbol: "arrow.clockwise"
                    label: "刷新产物"
                    onClicked: artifacts.reload()
                }
            }
        }

        Hairline {
            Layout.fillWidth: true
        }

        CrumbTrail {
            objectName: "artifacts.crumbs"
            Layout.fillWidth: true
            visible: artifacts.crumbsShown
            spacing: 7

            CrumbButton {
                objectName: "artifacts.crumb.all"
                text: "全部产物"
                onClicked: artifacts.showAll()
            }

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: Style.font.meta.pixelSize
                color: Style.color.muted
            }

            CrumbButton {
                objectName: "artifacts.crumb.project"
                text: artifacts.projectCrumb
                enabled: artifacts.projectCrumbEnabled
                onClicked: artifacts.showProject()
            }

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                visible: artifacts.taskCrumbShown
                name: "chevron.right"
                size: Style.font.meta.pixelSize
                color: Style.color.muted
            }

            CrumbButton {
                objectName: "artifacts.crumb.task"
                visible: artifacts.taskCrumbShown
                enabled: false
                muted: true
                text: "任务文件"
            }
        }

        ListView {
            id: list
            objectName: "artifacts.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: artifacts.rows
            ScrollBar.vertical: ScrollBar {}

            delegate: ArtifactItem {}
        }
    }

    // Moving between levels starts at the top.
    Connections {
        target: artifacts

        function onLevelChanged() {
            list.positionViewAtBeginning();
        }
    }
}
