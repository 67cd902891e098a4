import QtQuick
import Orvanta.UI

// The elapsed-time tip over a timeline: the long form of the time column being pressed or
// pointed at, 6 points below it in the upper half of the area, else 6 points above, kept 12
// points inside the edges. The chat screen lays it over its whole content.
Item {
    id: root

    property RunViewState runState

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
        x: Math.max(12, Math.min(root.width - width - 12, root.anchorRect.x + root.anchorRect.width / 2 - width / 2))
        y: {
            const middle = root.anchorRect.y + root.anchorRect.height / 2;
            const below = middle <= root.height / 2;
            const wanted = below ? root.anchorRect.y + root.anchorRect.height + 6 : root.anchorRect.y - height - 6;
            return Math.max(12, Math.min(root.height - height - 12, wanted));
        }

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
