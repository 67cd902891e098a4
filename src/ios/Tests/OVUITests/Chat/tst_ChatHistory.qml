import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The chat screen over the local test deployment, in a room of 150 messages of which a sync
// brings the last 50: paging back to the first message, the jump to the person's latest
// mention, and the read status of the person's own message.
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
        }
    }

    WallClockTestCase {
        name: "ChatHistory"
        when: windowShown

        readonly property string room: "!history:orvanta.local"

        function cleanup() {
            deployment.retireStores();
        }

        function open(mention) {
            const store = deployment.signedInStore();
            tryVerify(() => store.signedIn, 10000);
            store.sceneActive = true;
            // As from the room list: the room is shown once a sync brought it.
            tryVerify(() => deployment.holdsRoom(store, room), 15000);
            deployment.showRoom(store, room, "项目讨论", mention);
            const view = createTemporaryObject(chatView, scene, {
                    "store": store,
                    "pathIndex": 0
                });
            tryVerify(() => view.chat.ready, 15000);
            return view;
        }

        // The message itself: the day above it may lose its separator to an older message.
        function rowTop(view, id) {
            return findChild(view, "chat.bubble." + id).mapToItem(view, 0, 0).y;
        }

        // A drag away from the oldest loaded row and back, coming to rest at the top.
        function scrollBackToTop(timeline) {
            const x = timeline.width / 2;
            const y = timeline.height / 2;
            for (const distance of [-80, 240]) {
                mousePress(timeline, x, y);
                for (let step = 1; step <= 8; ++step)
                    mouseMove(timeline, x, y + distance * step / 8, 10);
                mouseRelease(timeline, x, y + distance, Qt.LeftButton, Qt.NoModifier, 10);
                tryVerify(() => !timeline.moving, 5000);
            }
        }

        function test_pagingBackKeepsTheTopRowInPlace() {
            const view = open(false);
            const timeline = findChild(view, "chat.timeline");
            // The sync's 50 rows, the newer ones joined once the list stood still where it opened.
            tryVerify(() => timeline.count === 50 && !view.jumping, 10000);
            verify(findChild(view, "chat.row.$h1") === null);
            let pages = 0;
            while (view.chat.historyHeader === ChatChoice.PullHistory && pages < 5) {
                const count = timeline.count;
                timeline.positionViewAtEnd();
                const oldest = timeline.itemAtIndex(count - 1).row.id;
                tryVerify(() => findChild(view, "chat.bubble." + oldest) !== null);
                scrollBackToTop(timeline);
                const before = rowTop(view, oldest);
                // The last page may bring only the room's creation, and no rows.
                tryVerify(() => !view.chat.loadingHistory
                          && (timeline.count > count || view.chat.historyHeader === ChatChoice.NoHistory), 15000);
                if (timeline.count === count)
                    break;
                // The row read before the page came in stands where it stood.
                verify(Math.abs(rowTop(view, oldest) - before) <= 1,
                       "moved by " + (rowTop(view, oldest) - before));
                ++pages;
            }
            compare(view.chat.historyHeader, ChatChoice.NoHistory);
            verify(pages >= 2);
            compare(timeline.count, 150);
        }

        function test_openingAtTheLatestMentionPagesBackToItAndHighlightsIt() {
            const view = open(true);
            const timeline = findChild(view, "chat.timeline");
            tryVerify(() => findChild(view, "chat.row.$h12") !== null, 15000);
            const row = findChild(view, "chat.row.$h12");
            tryVerify(() => row.row.highlighted, 10000);
            tryVerify(() => !view.chat.locating);
            // The mention is laid out inside the visible part of the timeline.
            tryVerify(() => {
                const top = row.mapToItem(timeline, 0, 0).y;
                return top >= 0 && top + row.height <= timeline.height;
            }, 5000);
            compare(view.chat.roomError, "");
            verify(!view.chat.following);
        }

        function test_theReadStatusSheetListsWhoReadTheMessage() {
            const view = open(false);
            // The room opens at the first unread message; the message is at the end.
            const latest = findChild(view, "chat.latest");
            tryVerify(() => latest.visible);
            mouseClick(latest);
            tryVerify(() => findChild(view, "chat.readers.$h145") !== null, 10000);
            const readers = findChild(view, "chat.readers.$h145");
            tryVerify(() => readers.visible, 10000);
            mouseClick(readers);
            const sheet = findChild(view, "chat.readingSheet");
            tryVerify(() => sheet.opened);
            tryVerify(() => findChild(sheet.contentItem, "chat.reader.@lina:orvanta.local") !== null);
            const lina = findChild(sheet.contentItem, "chat.reader.@lina:orvanta.local");
            const wang = findChild(sheet.contentItem, "chat.reader.@wangfang:orvanta.local");
            verify(wang !== null);
            compare(lina.modelData.mark, "已读");
            compare(wang.modelData.mark, "未读");
            mouseClick(findChild(sheet.contentItem, "sheet.done"));
            tryVerify(() => !sheet.opened);
            tryVerify(() => !view.chat.readingVisible);
        }
    }
}
