import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The reminder section of the Manager's chat over the local test deployment, read in either
// colour scheme: its switch's label stands out from the sheet and its field is no bright block.
Item {
    id: scene
    width: 390
    height: 844

    readonly property string room: "!manager-zhangwei:orvanta.local"

    DeploymentFixture {
        id: deployment
    }

    ChatViewModel {
        id: chat
    }

    Component {
        id: sectionComponent

        Rectangle {
            property alias section: section

            width: 390
            height: 240
            color: Style.color.surface

            ReminderSettings {
                id: section
                x: 16
                y: 16
                width: parent.width - 32
            }
        }
    }

    WallClockTestCase {
        name: "ReminderSettings"
        when: windowShown

        function cleanup() {
            Environment.colorScheme = Environment.Light;
            chat.store = null;
            deployment.retireStores();
        }

        function luma(color) {
            return 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b;
        }

        // The largest departure from the sheet's colour inside a rectangle of an item.
        function contrast(image, page, item, left, top, width, height) {
            const corner = item.mapToItem(page, left, top);
            const surface = luma(Style.color.surface);
            let most = 0;
            for (let y = Math.ceil(corner.y); y < Math.floor(corner.y + height); ++y)
                for (let x = Math.ceil(corner.x); x < Math.floor(corner.x + width); ++x)
                    most = Math.max(most, Math.abs(luma(image.pixel(x, y)) - surface));
            return most;
        }

        function test_readableInEitherScheme_data() {
            return [
                { "tag": "light", "scheme": Environment.Light },
                { "tag": "dark", "scheme": Environment.Dark }
            ];
        }

        function test_readableInEitherScheme(data) {
            Environment.colorScheme = data.scheme;
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn && !store.loading, 30000);
            store.sceneActive = true;
            tryVerify(() => deployment.holdsRoom(store, scene.room), 30000);
            deployment.openRoom(store, scene.room);
            chat.store = store;
            chat.pathIndex = 0;
            const page = createTemporaryObject(sectionComponent, scene);
            page.section.store = store;
            page.section.chat = chat;
            const toggle = findChild(page, "reminder.enabled");
            const minutes = findChild(page, "reminder.minutes");
            tryVerify(() => toggle.visible && minutes.text !== "", 30000);
            // The demo's reminder is off, so the field is disabled.
            verify(!minutes.enabled);
            waitForRendering(page);
            const image = grabImage(page);
            // The label's text, right of the indicator it is padded clear of.
            const label = toggle.contentItem;
            const text = contrast(image, page, label, label.leftPadding, 0,
                                  label.width - label.leftPadding, label.height);
            verify(text >= 0.4, "the label " + toggle.text + " departs " + text + " from the sheet");
            // A square of the field right of its text: only its own fill.
            const field = contrast(image, page, minutes, minutes.width - 16,
                                   minutes.height / 2 - 4, 8, 8);
            verify(field <= 0.15, "the field's fill departs " + field + " from the sheet");
        }
    }
}
