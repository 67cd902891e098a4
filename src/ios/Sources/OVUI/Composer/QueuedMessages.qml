import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The messages waiting behind a running execution, read from the store's queue on every change:
// each sent early (or retried) or removed from here.
Flickable {
    id: root

    required property ComposerViewModel composer

    objectName: "queue.list"
    implicitHeight: root.composer.queueHeight < 0 ? contentHeight
                                                  : Math.min(contentHeight, root.composer.queueHeight)
    contentHeight: rows.implicitHeight
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: rows
        width: root.width

        Repeater {
            model: root.composer.queueRows
            delegate: QueuedRow {}
            onItemAdded: (index, item) => {
                item.width = Qt.binding(() => rows.width);
                item.busy = Qt.binding(() => root.composer.queueBusy);
                item.sendEnabled = Qt.binding(() => root.composer.queueSendEnabled);
                item.last = Qt.binding(() => item.index === root.composer.queueRows.length - 1);
                item.expand.connect(id => root.composer.expandQueued(id));
                item.send.connect(id => root.composer.sendQueued(id));
                item.remove.connect(id => root.composer.removeQueued(id));
            }
        }
    }
}
