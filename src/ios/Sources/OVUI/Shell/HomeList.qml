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

    // Only the rows on screen have delegates, so a long list costs no more to show than a short one.
    ListView {
        id: flick
        objectName: root.objectName + ".view"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}
        model: root.viewModel ? root.viewModel.entries : null

        onDragEnded: {
            if (flick.verticalOvershoot < -64 && root.viewModel)
                root.viewModel.refresh();
        }

        // The header is given what it shows once made, as the chat's history header is.
        header: InboxPanel {}
        onHeaderItemChanged: {
            if (!headerItem)
                return;
            headerItem.objectName = Qt.binding(() => root.objectName + ".inbox");
            headerItem.x = 16;
            headerItem.width = Qt.binding(() => flick.width - 32);
            headerItem.store = Qt.binding(() => root.store);
            headerItem.items = Qt.binding(() => root.viewModel ? root.viewModel.panelItems : []);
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
