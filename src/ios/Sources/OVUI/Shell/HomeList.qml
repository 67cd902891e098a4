import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The scrolling body of a home page: the inbox panel, then headings, conversation rows and
// invitations as the page's view model lists them, inset 16 points left and right. Pulling down
// refreshes the store; the indicator stays until the refresh has returned.
Item {
    id: root

    property AppStore store
    property HomeListViewModel viewModel

    Flickable {
        id: flick
        objectName: root.objectName + ".view"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}

        onDragEnded: {
            if (flick.verticalOvershoot < -64 && root.viewModel)
                root.viewModel.refresh();
        }

        Column {
            id: column
            x: 16
            width: flick.width - 32

            InboxPanel {
                objectName: root.objectName + ".inbox"
                width: parent.width
                store: root.store
                items: root.viewModel ? root.viewModel.panelItems : []
            }

            Repeater {
                model: root.viewModel ? root.viewModel.entries : null

                delegate: HomeEntryView {
                    width: parent ? parent.width : 0
                }
            }
        }
    }

    BusyIndicator {
        objectName: root.objectName + ".refreshing"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        running: root.viewModel ? root.viewModel.refreshing : false
        visible: running
    }
}
