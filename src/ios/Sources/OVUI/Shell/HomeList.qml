import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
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

        // Each entry makes only its kind's view: a list of rooms makes no invitations. The
        // entries carry everything they draw, so they need nothing from outside themselves.
        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: "heading"

                SectionHeading {
                    required property string key
                    required text

                    objectName: "home." + key
                    x: 16
                    width: ListView.view.width - 32
                }
            }

            DelegateChoice {
                roleValue: "room"

                ConversationRow {
                    required property string key
                    required property string text
                    required store
                    required roomID
                    required team
                    required pending

                    objectName: "home." + key + ".row"
                    x: 16
                    width: ListView.view.width - 32
                    title: text
                }
            }

            DelegateChoice {
                roleValue: "invite"

                InviteRow {
                    required store
                    required roomID

                    x: 16
                    width: ListView.view.width - 32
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
