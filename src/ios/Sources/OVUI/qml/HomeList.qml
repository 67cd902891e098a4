import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The scrolling body of a home page: the inbox panel, then headings, conversation rows and
// invitations as the page's view model lists them. Pulling down refreshes the store; the
// indicator stays until the refresh has returned.
Item {
    id: root

    property AppStore store
    property HomeListViewModel viewModel

    ListView {
        id: list
        objectName: root.objectName + ".view"
        anchors.fill: parent
        clip: true
        model: root.viewModel ? root.viewModel.entries : null
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}

        onDragEnded: {
            if (list.verticalOvershoot < -64 && root.viewModel)
                root.viewModel.refresh();
        }

        header: InboxPanel {
            x: 16
            width: ListView.view.width - 32
            store: root.store
            items: root.viewModel ? root.viewModel.panelItems : []
        }

        delegate: HomeEntryView {
            x: 16
            width: ListView.view.width - 32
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
