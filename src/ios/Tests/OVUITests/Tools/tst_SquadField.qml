import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The squad form's model picker in either colour scheme: it lies on the canvas colour like the
// form's text fields, and its choice reads on it.
Item {
    id: scene
    width: 390
    height: 200

    Component {
        id: pageComponent

        Rectangle {
            property alias field: field

            width: 390
            height: 120
            color: Style.color.surface

            SquadField {
                id: field
                x: 16
                y: 16
                width: parent.width - 32
            }
        }
    }

    WallClockTestCase {
        name: "SquadField"
        when: windowShown

        function cleanup() {
            Environment.colorScheme = Environment.Light;
        }

        function luma(color) {
            return 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b;
        }

        // The largest departure from a colour inside a rectangle of an item.
        function departure(image, page, item, left, top, width, height, color) {
            const corner = item.mapToItem(page, left, top);
            let most = 0;
            for (let y = Math.ceil(corner.y); y < Math.floor(corner.y + height); ++y)
                for (let x = Math.ceil(corner.x); x < Math.floor(corner.x + width); ++x)
                    most = Math.max(most, Math.abs(luma(image.pixel(x, y)) - luma(color)));
            return most;
        }

        function test_thePickerFollowsTheScheme_data() {
            return [
                { "tag": "light", "scheme": Environment.Light },
                { "tag": "dark", "scheme": Environment.Dark }
            ];
        }

        function test_thePickerFollowsTheScheme(data) {
            Environment.colorScheme = data.scheme;
            const page = createTemporaryObject(pageComponent, scene);
            page.field.field.id = "model";
            page.field.field.label = "模型";
            page.field.field.options = ["当前集群默认模型", "qwen-plus"];
            const picker = findChild(page, "squad.picker.model");
            tryVerify(() => picker.visible && picker.displayText === "当前集群默认模型");
            waitForRendering(page);
            const image = grabImage(page);
            // Its leading inset holds only the fill.
            const fill = departure(image, page, picker, 2, picker.height / 2 - 3, 4, 6,
                                   Style.color.canvas);
            verify(fill <= 0.03, "the picker's fill departs " + fill + " from the canvas");
            const text = departure(image, page, picker, 10, 0, 60, picker.height, Style.color.canvas);
            verify(text >= 0.4, "its choice departs only " + text + " from the canvas");
        }

        function test_anEmptyFieldShowsItsPrompt_data() {
            return test_thePickerFollowsTheScheme_data();
        }

        function test_anEmptyFieldShowsItsPrompt(data) {
            Environment.colorScheme = data.scheme;
            const page = createTemporaryObject(pageComponent, scene);
            page.field.field.id = "repository";
            page.field.field.label = "代码仓库";
            page.field.field.prompt = "owner/repo";
            const input = findChild(page, "squad.field.repository");
            tryVerify(() => input.visible && input.placeholderText === "owner/repo");
            waitForRendering(page);
            const image = grabImage(page);
            const prompt = departure(image, page, input, 10, 0, 60, input.height, Style.color.canvas);
            verify(prompt >= 0.25, "the prompt departs only " + prompt + " from the canvas");
        }
    }
}
