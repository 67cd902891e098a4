import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A message's context menu: the entries its screen offers for it now, in their fixed order.
Popup {
    id: root

    property ChatViewModel chat
    property string rowID
    property var entries: []

    objectName: "chat.menu"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 4
    width: 180
    // Pushed inside the window whole, never squeezed or cut by its bottom edge.
    margins: 8

    function show() {
        root.entries = root.chat.menu(root.rowID);
        root.open();
    }

    function pick(entry) {
        root.close();
        root.chat.choose(root.rowID, entry);
    }

    background: Rectangle {
        radius: 12
        color: Style.color.surface
        border.width: 1
        border.color: Style.color.line
    }

    Column {
        width: root.availableWidth

        Repeater {
            model: root.entries
            delegate: MessageMenuEntry {}
            onItemAdded: (index, item) => item.picked.connect(root.pick)
        }
    }
}
