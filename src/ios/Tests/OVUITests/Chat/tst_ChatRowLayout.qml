import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The rows of a room's history as the chat screen first lays them out over the demo deployment:
// every text stands inside its bubble and is at least a character wide.
Item {
    id: scene
    width: 390
    height: 844

    DeploymentFixture {
        id: deployment
    }

    Component {
        id: chatView

        ChatView {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "ChatRowLayout"
        when: windowShown

        function cleanup() {
            deployment.retireStores();
        }

        function shownTexts(item, found) {
            for (let index = 0; index < item.children.length; ++index) {
                const child = item.children[index];
                if (!child.visible)
                    continue;
                if (child instanceof Text && child.text !== "")
                    found.push(child);
                shownTexts(child, found);
            }
            return found;
        }

        // No item below `item` waits to be laid out or for a loader: the rows have settled.
        function settled(item) {
            if (isPolishScheduled(item) || (item instanceof Loader && item.status === Loader.Loading))
                return false;
            for (let index = 0; index < item.children.length; ++index)
                if (!settled(item.children[index]))
                    return false;
            return true;
        }

        function test_historyRowsGiveTheirTextsTheirWidth_data() {
            return [
                {
                    "tag": "Orvanta 助手",
                    "room": "!manager-zhangwei:orvanta.local"
                },
                {
                    "tag": "研发团队助手",
                    "room": "!leader-zhangwei:orvanta.local"
                }
            ];
        }

        function test_historyRowsGiveTheirTextsTheirWidth(data) {
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn, 10000);
            store.sceneActive = true;
            tryVerify(() => deployment.holdsRoom(store, data.room), 15000);
            deployment.showRoom(store, data.room, data.tag, false);
            const view = createTemporaryObject(chatView, scene, {
                    "store": store,
                    "pathIndex": 0
                });
            tryVerify(() => view.chat.ready, 15000);
            const timeline = findChild(view, "chat.timeline");
            tryVerify(() => timeline.count > 0, 10000);
            // A loaded machine lays the rows out late: they are measured once nothing is pending.
            tryVerify(() => settled(timeline), 15000, "the history rows to settle");
            waitForRendering(view);
            let checked = 0;
            for (let index = 0; index < timeline.count; ++index) {
                const row = timeline.itemAtIndex(index);
                if (!row)
                    continue;
                const bubble = findChild(row, "chat.bubble." + row.row.id);
                for (const text of shownTexts(bubble, [])) {
                    const where = row.row.id + " " + JSON.stringify(text.text.substring(0, 12));
                    verify(text.width >= Math.min(text.implicitWidth, text.font.pixelSize),
                           where + " is " + text.width + " wide");
                    const box = text.mapToItem(bubble, 0, 0, text.width, text.height);
                    verify(box.x >= -1 && box.x + box.width <= bubble.width + 1,
                           where + " leaves its bubble sideways");
                    verify(box.y >= -1 && box.y + box.height <= bubble.height + 1,
                           where + " is " + text.height + " high in a bubble of " + bubble.height);
                    ++checked;
                }
            }
            verify(checked > 0);
        }
    }
}
