import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The room search over the local test deployment, in a room of 150 messages of which a sync
// brings the last 50: the server's full-text search finds a message in the older history, and
// picking it pages back until the message is loaded and shows it highlighted.
Item {
    id: scene
    width: 390
    height: 844

    DeploymentFixture {
        id: deployment
        fixture: "chat-history.json"
    }

    Component {
        id: chatView

        ChatView {
            anchors.fill: parent
            searchSlot: Component {
                RoomSearchView {}
            }
        }
    }

    WallClockTestCase {
        name: "SearchHistory"
        when: windowShown

        readonly property string room: "!history:orvanta.local"

        function cleanup() {
            deployment.retireStores();
        }

        function test_aHitInOlderHistoryIsLoadedAndShown() {
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn, 10000);
            store.sceneActive = true;
            tryVerify(() => deployment.holdsRoom(store, room), 15000);
            deployment.showRoom(store, room, "项目讨论", false);
            const view = createTemporaryObject(chatView, scene, {
                    "store": store,
                    "pathIndex": 0
                });
            tryVerify(() => view.chat.ready, 15000);
            verify(findChild(view, "chat.row.$h5") === null);

            tryVerify(() => findChild(view, "chat.search").enabled, 15000);
            mouseClick(findChild(view, "chat.search"));
            tryVerify(() => findChild(view, "search.field") !== null, 15000);
            const field = findChild(view, "search.field");
            field.text = "第 5 条";
            field.textEdited();
            // Not among the loaded messages; the server's search brings it in.
            tryVerify(() => findChild(view, "search.remote.$h5") !== null, 15000);
            verify(findChild(view, "search.local.$h5") === null);
            tryVerify(() => findChild(view, "search.scope").text.startsWith("本会话索引和已加载"));
            mouseClick(findChild(view, "search.remote.$h5"));
            tryVerify(() => findChild(view, "search.field") === null);

            // The chat pages back to the message and shows it, highlighted, in view.
            tryVerify(() => findChild(view, "chat.row.$h5") !== null, 20000);
            const row = findChild(view, "chat.row.$h5");
            tryVerify(() => row.row.highlighted, 10000);
            tryVerify(() => !view.chat.locating && !view.chat.loadingHistory, 10000);
            const timeline = findChild(view, "chat.timeline");
            tryVerify(() => {
                const top = row.mapToItem(timeline, 0, 0).y;
                return top >= 0 && top + row.height <= timeline.height;
            }, 5000);
            compare(view.chat.roomError, "");
            // The search can be opened again once the jump is done.
            verify(findChild(view, "chat.search").enabled);
        }
    }
}
