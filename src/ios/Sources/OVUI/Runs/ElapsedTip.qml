import QtQuick
import Orvanta.UI

// The elapsed-time tip over a screen: the long form of the time column being pressed or pointed
// at, 6 points below it in the upper half of the screen, else 6 points above, 12 points from the
// leading edge, on the regular material with a soft shadow. The chat screen lays it over its
// whole content. The system face's figures are tabular, so the digits keep their widths as the
// time counts on.
Item {
    id: root

    property RunViewState runState
    property ChatViewModel chat
    //! What the tip's material blurs: the content under it.
    property Item backdrop: null

    readonly property rect anchorRect: {
        const item = root.runState ? root.runState.tipItem : null;
        if (!item)
            return Qt.rect(0, 0, 0, 0);
        const corner = item.mapToItem(root, 0, 0);
        return Qt.rect(corner.x, corner.y, item.width, item.height);
    }

    SoftShadow {
        visible: tip.visible
        x: tip.x - margin
        y: tip.y + 2 - margin
        width: tip.width + 2 * margin
        height: tip.height + 2 * margin
        radius: 12
        blur: 6
        color: Style.faded("black", 0.12)
    }

    Item {
        id: tip
        objectName: "chat.tool.elapsed.tip"
        visible: root.runState !== null && root.runState.tipText !== ""
        width: text.implicitWidth + 24
        height: text.implicitHeight + 16
        x: 12
        y: root.chat ? root.chat.floatingTop(root.anchorRect.y, root.anchorRect.y + root.anchorRect.height, height, root.height, 6) : 0

        Material {
            anchors.fill: parent
            radius: 12
            backdrop: tip.visible ? root.backdrop : null
            backdropOrigin: root.backdrop ? root.mapToItem(root.backdrop, tip.x, tip.y) : Qt.point(0, 0)
        }

        Text {
            id: text
            objectName: "chat.tool.elapsed.tip.text"
            anchors.centerIn: parent
            text: root.runState ? root.runState.tipText : ""
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.ink
        }
    }
}
