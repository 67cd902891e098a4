import QtQuick
import Orvanta.UI

// The elapsed-time tip over a screen: the long form of the time column being pressed or pointed
// at, 6 points below it in the upper half of the screen, else 6 points above, 12 points from the
// leading edge. The chat screen lays it over its whole content.
Item {
    id: root

    property RunViewState runState
    property ChatViewModel chat

    readonly property rect anchorRect: {
        const item = root.runState ? root.runState.tipItem : null;
        if (!item)
            return Qt.rect(0, 0, 0, 0);
        const corner = item.mapToItem(root, 0, 0);
        return Qt.rect(corner.x, corner.y, item.width, item.height);
    }

    Rectangle {
        id: tip
        objectName: "chat.tool.elapsed.tip"
        visible: root.runState !== null && root.runState.tipText !== ""
        width: text.implicitWidth + 24
        height: text.implicitHeight + 16
        radius: 12
        color: Style.faded(Style.color.surface, 0.96)
        border.width: 1
        border.color: Style.faded("black", 0.12)
        x: 12
        y: root.chat ? root.chat.floatTop(root.anchorRect.y, root.anchorRect.y + root.anchorRect.height, height, root.height, 6) : 0

        Text {
            id: text
            anchors.centerIn: parent
            text: root.runState ? root.runState.tipText : ""
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.ink
        }
    }
}
