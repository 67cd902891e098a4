import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// Opening a room of 40 messages read up to its 10th, over the local test deployment: the screen
// opens at its unread divider and never draws its newest rows on the way there.
Item {
    id: scene
    width: 390
    height: 844

    DeploymentFixture {
        id: deployment
        fixture: "chat-unread.json"
    }

    Component {
        id: chatView

        ChatView {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "ChatOpening"
        when: windowShown

        readonly property string room: "!unread:orvanta.local"

        function cleanup() {
            deployment.retireStores();
        }

        function shownRow(view, id) {
            const row = findChild(view, "chat.row." + id);
            return row !== null && row.visible ? row : null;
        }

        // The row stands still in the middle of the timeline.
        function centred(view, id) {
            const timeline = findChild(view, "chat.timeline");
            const row = shownRow(view, id);
            if (row === null || timeline.moving || view.jumping)
                return false;
            const centre = row.mapToItem(timeline, 0, row.height / 2).y;
            return Math.abs(centre - timeline.height / 2) <= 2;
        }

        // Rows newer than the divider join the list once it stands still there; they move
        // nothing on screen, and scrolling down reaches the newest.
        function test_aRoomWithUnreadOpensAtItsDividerAlone() {
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn, 10000);
            store.sceneActive = true;
            tryVerify(() => deployment.holdsRoom(store, room), 15000);
            let view = null;
            let newestDrawn = false;
            const watch = () => {
                if (view !== null && shownRow(view, "$u40") !== null)
                    newestDrawn = true;
            };
            scene.Window.window.frameSwapped.connect(watch);
            deployment.showRoom(store, room, "进度群", false);
            view = createTemporaryObject(chatView, scene, {
                    "store": store,
                    "pathIndex": 0
                });
            const timeline = findChild(view, "chat.timeline");
            tryVerify(() => view.chat.ready && centred(view, "$u11") && timeline.count === 40, 15000);
            scene.Window.window.frameSwapped.disconnect(watch);
            verify(findChild(shownRow(view, "$u11"), "chat.unread").visible);
            verify(!newestDrawn, "the newest row was drawn before the divider's");
            waitForRendering(view);
            verify(centred(view, "$u11"), "the rows that joined moved the divider");
            timeline.positionViewAtBeginning();
            tryVerify(() => shownRow(view, "$u40") !== null);
        }
    }
}
