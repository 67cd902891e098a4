import QtQuick
import QtTest
import Orvanta.UI

Item {
    width: 390
    height: 200

    Tabs {
        id: tabs
        objectName: "tabs"
        labels: ["助手", "我的团队", "工作台"]
    }

    TestCase {
        name: "Tabs"
        when: windowShown

        function init() {
            tabs.labels = ["助手", "我的团队", "工作台"];
            tabs.selected = 0;
            // New delegates are placed by the row's next layout pass.
            tryVerify(() => findChild(tabs, "tabs.2").x > 0);
        }

        function indicator(index) {
            return findChild(tabs, "tabs." + index + ".indicator");
        }

        function test_tapSelectsTheTab() {
            mouseClick(findChild(tabs, "tabs.2"));
            compare(tabs.selected, 2);
            verify(indicator(2).visible);
            verify(!indicator(0).visible);
            compare(findChild(tabs, "tabs.2").Accessible.selected, true);
            compare(findChild(tabs, "tabs.0").Accessible.selected, false);
        }

        function test_outOfRangeSelectsNothingUntilATap() {
            tabs.selected = 5;
            for (let i = 0; i < 3; ++i)
                verify(!indicator(i).visible);
            mouseClick(findChild(tabs, "tabs.1"));
            compare(tabs.selected, 1);
            verify(indicator(1).visible);
        }

        function test_oneCharacterTabKeepsItsTarget() {
            tabs.labels = ["甲"];
            const only = findChild(tabs, "tabs.0");
            verify(only.width >= 44);
            verify(only.height >= 44);
        }

        function test_noLabelsLeaveOnlyTheHairline() {
            tabs.labels = [];
            compare(findChild(tabs, "tabs.0"), null);
            compare(tabs.implicitHeight, 44);
        }
    }
}
