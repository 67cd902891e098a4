import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    width: 390
    height: 600

    Column {
        width: 390

        ToolValue {
            id: value
            objectName: "value"
            width: 390
            code: true
        }

        ToolCopyButton {
            id: copy
            objectName: "copy"
            title: "复制结果"
        }
    }

    RunFixture {
        id: fixture
    }

    WallClockTestCase {
        name: "ToolValue"
        when: windowShown

        function test_aLongValueExpandsAndCollapses() {
            value.text = "x".repeat(601);
            const text = findChild(value, "value.text");
            const button = findChild(value, "value.expand");
            compare(text.text.length, 600);
            verify(button.visible);
            compare(button.text, "展开全文");
            // The column places the button once the cut text is laid out.
            tryVerify(() => button.y >= text.height);
            mouseClick(button);
            compare(text.text.length, 601);
            compare(button.text, "收起");
        }

        function test_aShortValueHasNoButton() {
            value.text = "ok";
            compare(findChild(value, "value.text").text, "ok");
            verify(!findChild(value, "value.expand").visible);
        }

        function test_copyShowsItsConfirmationThenItsTitle() {
            fixture.holdTime(copy);
            copy.copiedText = "{\"a\": 1}";
            compare(copy.text, "复制结果");
            mouseClick(copy);
            compare(copy.text, "已复制");
            compare(fixture.clipboard(), "{\"a\": 1}");
            fixture.advance(1499);
            compare(copy.text, "已复制");
            fixture.advance(1);
            compare(copy.text, "复制结果");
        }
    }
}
