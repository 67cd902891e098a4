import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The file areas: the area menu over the listing of the chosen area, or the dashboard sign-in a
// team area needs, or a notice when the team is gone. With `picking` a file tap reports `picked`
// instead of opening the preview; the browser never closes itself.
Item {
    id: root

    property AppStore store
    property bool picking: false
    readonly property FileBrowserViewModel model: browser
    readonly property var areaOptions: browser.areaOptions
    readonly property FileListingViewModel listing: listingView.model
    signal picked(var file)

    FileBrowserViewModel {
        id: browser
        store: root.store
        picking: root.picking
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 0

        AbstractButton {
            id: areaButton

            readonly property alias menu: areaMenu

            objectName: "fileBrowser.area"
            implicitWidth: Math.max(44, areaRow.implicitWidth)
            implicitHeight: Math.max(44, areaRow.implicitHeight)
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: browser.areaTitle
            onClicked: areaMenu.open()

            Row {
                id: areaRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: browser.areaSymbol
                    size: Style.font.copy.pixelSize
                    color: Style.color.ink
                }

                Text {
                    objectName: "fileBrowser.areaTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: browser.areaTitle
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: Style.color.ink
                }

                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    size: Style.font.meta.pixelSize
                    color: Style.color.muted
                    Accessible.ignored: true
                }
            }

            OptionMenu {
                id: areaMenu
                objectName: "fileBrowser.area.menu"
                y: areaButton.height
                checks: browser.areaChecks
                options: root.areaOptions.map((option, index) => ({
                            "text": option,
                            "name": "fileBrowser.area.item." + index,
                            "destructive": false,
                            "pick": () => browser.chooseArea(index)
                        }))
            }
        }

        Text {
            objectName: "fileBrowser.unavailable"
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: browser.content === FileBrowserViewModel.Unavailable
            text: "当前团队不可访问，请切换文件区。"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Style.font.copy
            color: Style.color.muted
        }

        DashboardConnection {
            objectName: "fileBrowser.dashboard"
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: browser.content === FileBrowserViewModel.Dashboard
            store: root.store
            expired: false
        }

        // Another area, team title or dashboard sign-in starts the listing afresh.
        FileListing {
            id: listingView
            objectName: "fileBrowser.listing"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: browser.content === FileBrowserViewModel.Listing
            store: root.store
            team: browser.area
            picking: root.picking
            folder: browser.folder
            identity: browser.identity
            onFolderRequested: path => browser.folder = path
            onPicked: file => root.picked(file)
        }

        Item {
            Layout.fillHeight: true
            visible: browser.content !== FileBrowserViewModel.Listing
        }
    }
}
