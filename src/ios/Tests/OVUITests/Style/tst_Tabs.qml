import QtQuick
import QtTest
import QtQuick.Window
import Orvanta.UI
import Orvanta.Fixtures

Item {
    width: 390
    height: 200

    Tabs {
        id: tabs
        objectName: "tabs"
        labels: ["助手", "我的团队", "工作台"]
    }

    WallClockTestCase {
        name: "Tabs"
        when: windowShown

        function init() {
            tabs.width = undefined;
            tabs.labels = ["助手", "我的团队", "工作台"];
            tabs.selected = 0;
            // New delegates are placed by the row's next layout pass.
            tryVerify(() => findChild(tabs, "tabs.2").x > 0);
        }

        function cleanup() {
            Environment.textSize = Environment.Large;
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
            verify(findChild(tabs, "tabs.hairline").visible);
        }

        function test_hairlineCoversOneDevicePixel() {
            const hairline = findChild(tabs, "tabs.hairline");
            verify(hairline.height * Screen.devicePixelRatio >= 1);
            verify(hairline.height >= 0.5);
            compare(hairline.y + hairline.height, tabs.height);
        }

        // The workbench's tabs in a phone's width less its insets: at the largest text sizes the
        // labels shrink until every tab is on screen, whole.
        function test_tabsFitTheWidth_data() {
            return [{
                    "tag": "large",
                    "size": Environment.Large
                }, {
                    "tag": "accessibility 3",
                    "size": Environment.Accessibility3
                }, {
                    "tag": "accessibility 5",
                    "size": Environment.Accessibility5
                }];
        }

        function test_tabsFitTheWidth(data) {
            tabs.labels = ["任务看板", "产物", "我的文件"];
            tabs.width = 358;
            // The text size changes under a bar that is already drawn.
            Environment.textSize = data.size;
            tryVerify(() => findChild(tabs, "tabs.2").x > 0);
            for (let index = 0; index < 3; ++index) {
                const tab = findChild(tabs, "tabs." + index);
                const label = findChild(tab, "tabs." + index + ".label");
                verify(tab.x + tab.width <= tabs.width, "tab " + index + " ends inside the bar");
                verify(tab.width >= 44);
                compare(label.lineCount, 1);
                verify(label.contentWidth <= label.width, "label " + index + " is whole");
            }
        }

        function test_tabsKeepTheirTextSizeWhenTheyFit() {
            Environment.textSize = Environment.Accessibility3;
            tabs.labels = ["甲", "乙"];
            tabs.width = 358;
            const label = findChild(tabs, "tabs.0.label");
            compare(label.fontInfo.pixelSize, Style.font.copy.pixelSize);
        }
    }
}
