import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The elapsed-time tip over a screen: it follows the pressed time column, below it in the upper
// half and above it in the lower half, and goes when the column lets go.
Item {
    id: scene
    width: 390
    height: 844

    Rectangle {
        id: content
        anchors.fill: parent
        color: Style.color.surface

        Rectangle {
            id: column
            x: 20
            width: 40
            height: 30
            color: Style.color.line
        }
    }

    RunViewState {
        id: tips
    }

    ChatViewModel {
        id: placement
    }

    ElapsedTip {
        id: overlay
        anchors.fill: parent
        runState: tips
        chat: placement
        backdrop: content
    }

    WallClockTestCase {
        name: "ElapsedTip"
        when: windowShown

        function cleanup() {
            tips.hideTip(column);
        }

        function test_theTipStandsBesideThePressedColumn_data() {
            return [
                { tag: "upper half: 6 points below", top: 100, below: true },
                { tag: "lower half: 6 points above", top: 600, below: false }
            ];
        }

        function test_theTipStandsBesideThePressedColumn(data) {
            column.y = data.top;
            const tip = findChild(overlay, "chat.tool.elapsed.tip");
            verify(!tip.visible);
            tips.showTip(column, "耗时 1 分 05 秒");
            tryVerify(() => tip.visible);
            compare(findChild(overlay, "chat.tool.elapsed.tip.text").text, "耗时 1 分 05 秒");
            compare(tip.x, 12);
            if (data.below)
                compare(tip.y, data.top + column.height + 6);
            else
                compare(tip.y + tip.height, data.top - 6);
            tips.hideTip(column);
            tryVerify(() => !tip.visible);
        }
    }
}
