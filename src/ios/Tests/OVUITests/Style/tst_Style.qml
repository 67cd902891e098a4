import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    width: 390
    height: 400

    Column {
        ActionButton {
            id: primary
            primary: true
            text: "发"
        }

        ActionButton {
            id: secondary
            text: "取消"
        }

        ProgressLine {
            id: progress
            width: 200
            value: 0.25
        }
    }

    WallClockTestCase {
        name: "Style"
        when: windowShown

        function cleanup() {
            Environment.colorScheme = Environment.Light;
            primary.enabled = true;
        }

        function pill(button) {
            return findChild(button, "actionButton.pill");
        }

        function test_aProgressLineTakesTheSchemesColours_data() {
            return [{ tag: "light", scheme: Environment.Light }, { tag: "dark", scheme: Environment.Dark }];
        }

        // The done part in the running colour over a track of the line colour, in either scheme
        // (the toolkit's bar kept a white track in the dark one).
        function test_aProgressLineTakesTheSchemesColours(data) {
            Environment.colorScheme = data.scheme;
            const done = findChild(progress, "progressLine.done");
            const track = findChild(progress, "progressLine.track");
            compare(done.width, progress.width * 0.25);
            verify(Qt.colorEqual(done.color, Style.color.running));
            verify(Qt.colorEqual(track.color, Style.color.line));
            compare(track.width, progress.width);
        }

        function test_darkSchemeSwitchesTokenColours() {
            Environment.colorScheme = Environment.Light;
            verify(Qt.colorEqual(Style.color.surface, "#ffffff"));
            verify(Qt.colorEqual(pill(secondary).color, "#ffffff"));
            Environment.colorScheme = Environment.Dark;
            verify(Qt.colorEqual(Style.color.surface, "#22252b"));
            verify(Qt.colorEqual(pill(secondary).color, "#22252b"));
            verify(Qt.colorEqual(pill(primary).color, "#1bc67b"));
        }

        function test_disabledPrimaryIsGreyWithoutOutline() {
            primary.enabled = false;
            verify(Qt.colorEqual(pill(primary).color, Style.color.selected));
            compare(pill(primary).border.width, 0);
            mousePress(primary);
            verify(Qt.colorEqual(pill(primary).color, Style.color.selected));
            mouseRelease(primary);
        }

        function test_pressedPrimaryDarkens() {
            mousePress(primary);
            verify(Qt.colorEqual(pill(primary).color, "#16a868"));
            mouseRelease(primary);
            verify(Qt.colorEqual(pill(primary).color, "#1bc67b"));
        }

        function test_secondaryIsOutlined() {
            compare(pill(secondary).border.width, 1);
            verify(Qt.colorEqual(pill(secondary).border.color, Style.color.line));
        }

        function test_oneCharacterButtonKeepsItsSizes() {
            verify(primary.width >= 44);
            verify(primary.height >= 44);
            verify(pill(primary).height >= 28);
        }
    }
}
