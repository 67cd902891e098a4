import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: scene
    width: 390
    height: 844

    StoreFixture {
        id: fixture
    }

    Component {
        id: chatView

        ChatView {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "ChatView"
        when: windowShown

        readonly property string room: "!chat-test:orvanta.local"

        function init() {
            fixture.join(room, "讨论组", {
                "@zhangwei:orvanta.local": "张伟",
                "@lina:orvanta.local": "李娜"
            });
        }

        function open() {
            fixture.showRoom(room, "讨论组");
            return createTemporaryObject(chatView, scene, {
                    "store": fixture.store,
                    "pathIndex": 0
                });
        }

        function test_barAndRowsShowTheRoom() {
            const earlier = fixture.say(room, "@lina:orvanta.local", "早上好", 30);
            const later = fixture.say(room, "@lina:orvanta.local", "**今天** 发布", 2);
            const view = open();
            compare(findChild(view, "chat.heading").text, "讨论组");
            compare(findChild(view, "chat.subtitle").text, "2 位成员");
            tryVerify(() => findChild(view, "chat.row." + later) !== null);
            const newer = findChild(view, "chat.row." + later);
            const older = findChild(view, "chat.row." + earlier);
            // Newest at the bottom.
            verify(newer.mapToItem(view, 0, 0).y > older.mapToItem(view, 0, 0).y);
            verify(findChild(view, "chat.timeline").count >= 2);
        }

        // A row sent to the top stands at the viewport's top edge, or the given inset below it
        // (the reply target above the keyboard at accessibility sizes).
        function test_aRowSentToTheTopStandsAtTheTopEdge() {
            const said = [];
            for (let i = 0; i < 40; ++i)
                said.push(fixture.say(room, "@lina:orvanta.local", "第 " + i + " 条", 40 - i));
            const view = open();
            const timeline = findChild(view, "chat.timeline");
            tryVerify(() => timeline.count >= 40);
            const index = view.chat.timeline.indexOf(said[20]);
            for (const inset of [0, 5]) {
                view.chat.scrollRequested(index, ChatViewModel.Top, false, inset);
                const row = findChild(view, "chat.row." + said[20]);
                verify(row !== null);
                tryVerify(() => Math.abs(row.mapToItem(timeline, 0, 0).y - inset) <= 1);
            }
        }

        function test_contextSheetListsMembersAndJumpsToActivity() {
            const said = fixture.say(room, "@lina:orvanta.local", "看一下这个", 5);
            const view = open();
            mouseClick(findChild(view, "chat.context"));
            const sheet = findChild(view, "chat.contextSheet");
            tryVerify(() => sheet.opened);
            tryVerify(() => findChild(sheet.contentItem, "chat.context.member.@lina:orvanta.local") !== null);
            verify(findChild(sheet.contentItem, "chat.context.member.@zhangwei:orvanta.local") !== null);
            const entry = findChild(sheet.contentItem, "chat.context.entry." + said);
            verify(entry !== null);
            mouseClick(entry);
            tryVerify(() => !sheet.opened);
            tryVerify(() => findChild(view, "chat.latest").visible);
        }

        function openContext() {
            const view = open();
            mouseClick(findChild(view, "chat.context"));
            const sheet = findChild(view, "chat.contextSheet");
            tryVerify(() => sheet.opened);
            return sheet;
        }

        function headingTop(sheet, part) {
            const heading = findChild(sheet.contentItem, "chat.context.heading." + part);
            return heading !== null && heading.visible ? heading.mapToItem(sheet.contentItem, 0, 0).y : -1;
        }

        function test_contextSheetSectionsInOrder() {
            fixture.setTasks([{ "team": "dev", "project": "p", "task": "T-1", "title": "登录页", "room": room }]);
            fixture.share(room, "@lina:orvanta.local", "notes.txt", "m.file", 6);
            fixture.say(room, "@lina:orvanta.local", "看一下这个", 5);
            const sheet = openContext();
            tryVerify(() => headingTop(sheet, "files") > 0);
            const order = ["members", "tasks", "files", "activity"].map(part => headingTop(sheet, part));
            for (let at = 1; at < order.length; ++at)
                verify(order[at - 1] >= 0 && order[at] > order[at - 1], "order " + order);
            // No reminder settings outside an assistant room, and no room left for them.
            verify(!findChild(sheet.contentItem, "chat.context.reminder").visible);
            compare(findChild(sheet.contentItem, "chat.context.heading.members").y, 0);
        }

        function test_contextSheetLeavesOutAnEmptyFileSection() {
            fixture.say(room, "@lina:orvanta.local", "看一下这个", 5);
            const sheet = openContext();
            tryVerify(() => headingTop(sheet, "activity") > 0);
            compare(headingTop(sheet, "files"), -1);
            compare(headingTop(sheet, "tasks"), -1);
        }

        function test_contextSheetGalleryLeadsTheFiles_data() {
            return [
                { "tag": "one image", "images": ["草图.png"], "gallery": false },
                { "tag": "two images", "images": ["草图.png", "流程.png"], "gallery": true }
            ];
        }

        // Two images bring the room's gallery in above the file rows, which still list both.
        function test_contextSheetGalleryLeadsTheFiles(data) {
            data.images.forEach((name, at) => fixture.share(room, "@lina:orvanta.local", name, "m.image", 10 - at));
            const sheet = openContext();
            tryVerify(() => headingTop(sheet, "files") > 0);
            const heading = findChild(sheet.contentItem, "chat.context.heading.files");
            const rows = Array.from(heading.parent.children).filter(item => item.objectName === "chat.context.file");
            compare(rows.length, data.images.length);
            const gallery = findChild(sheet.contentItem, "chat.context.gallery");
            compare(gallery.visible, data.gallery);
            if (!data.gallery)
                return;
            tryVerify(() => gallery.item !== null && gallery.height > 0);
            tryVerify(() => findChild(gallery.item, "gallery.thumbnail.1") !== null);
            verify(gallery.y > heading.y, "below its heading");
            for (const row of rows)
                verify(row.y >= gallery.y + gallery.height, "above the file rows");
        }

        // The person's own image stands at the trailing edge with the rest of the message.
        function test_anOwnImageStandsAtTheTrailingEdge() {
            const own = fixture.share(room, "@zhangwei:orvanta.local", "草图.png", "m.image", 2);
            const theirs = fixture.share(room, "@lina:orvanta.local", "流程.png", "m.image", 1);
            const view = open();
            tryVerify(() => findChild(view, "messageImages.tile." + own) !== null
                      && findChild(view, "messageImages.tile." + theirs) !== null);
            const right = tile => tile.mapToItem(view, tile.width, 0).x;
            const left = tile => tile.mapToItem(view, 0, 0).x;
            const ownTile = findChild(view, "messageImages.tile." + own);
            const theirTile = findChild(view, "messageImages.tile." + theirs);
            const footer = findChild(view, "chat.footer." + own);
            tryVerify(() => ownTile.width > 0 && footer.width > 0);
            compare(right(ownTile), right(footer));
            verify(left(theirTile) < left(ownTile));
        }

        function test_theMemberCardPointsAtTheBubbleOfTheMention() {
            const said = fixture.say(room, "@zhangwei:orvanta.local", "@李娜 请看一下", 1);
            const view = open();
            tryVerify(() => findChild(view, "chat.bubble." + said) !== null);
            const bubble = findChild(view, "chat.bubble." + said);
            // The link of the mention, as its tap hands it over.
            view.chat.openLink(said, "orvanta-mention://member?id=@lina:orvanta.local");
            const card = findChild(view, "chat.memberCard");
            tryVerify(() => card.opened);
            compare(view.chat.memberName, "李娜");
            // The newest bubble is in the lower half: the card stands right above it.
            const top = bubble.mapToItem(view, 0, 0).y;
            tryCompare(card, "y", top - card.height);
            verify(!card.below);
            card.close();
            tryVerify(() => view.chat.memberID === "");
        }

        // A menu opened from the last bubble, right above the window's bottom edge, opens
        // inside the window.
        function test_aMenuAtTheBottomOpensInsideTheWindow() {
            for (let i = 0; i < 12; ++i)
                fixture.say(room, "@lina:orvanta.local", "第 " + i + " 条", 30 - i);
            const own = fixture.say(room, "@zhangwei:orvanta.local", "最后一条", 1);
            const view = open();
            tryVerify(() => findChild(view, "chat.bubble." + own) !== null);
            const bubble = findChild(view, "chat.bubble." + own);
            waitForRendering(view);
            mouseClick(bubble, bubble.width - 60, 10, Qt.RightButton);
            const menu = findChild(bubble, "chat.menu");
            tryVerify(() => menu.opened && menu.implicitHeight > 88);
            // All of it is shown: not squeezed, and inside the window.
            tryCompare(menu, "height", menu.implicitHeight);
            const top = menu.contentItem.mapToItem(scene, 0, 0).y - menu.topPadding;
            verify(top >= 0 && top + menu.height <= scene.height,
                   "menu from " + top + " to " + (top + menu.height));
            menu.close();
        }

        function test_retractingAsksFirstAndShowsAFailure() {
            const own = fixture.say(room, "@zhangwei:orvanta.local", "这条要撤回", 1);
            const view = open();
            tryVerify(() => findChild(view, "chat.bubble." + own) !== null);
            const bubble = findChild(view, "chat.bubble." + own);
            // A long press opens the message's menu, made when it first opens.
            mousePress(bubble, bubble.width - 60, 10);
            tryVerify(() => findChild(bubble, "chat.menu") !== null);
            const menu = findChild(bubble, "chat.menu");
            tryVerify(() => menu.opened);
            mouseRelease(bubble, bubble.width - 60, 10);
            tryVerify(() => findChild(menu.contentItem, "chat.menu.retract") !== null);
            verify(findChild(menu.contentItem, "chat.menu.copy") !== null);
            menu.close();
            // A right click opens it too.
            mouseClick(bubble, bubble.width - 60, 10, Qt.RightButton);
            tryVerify(() => menu.opened);
            tryVerify(() => findChild(menu.contentItem, "chat.menu.retract") !== null);
            mouseClick(findChild(menu.contentItem, "chat.menu.retract"));
            const dialog = findChild(view, "chat.retractDialog");
            tryVerify(() => dialog.opened);
            tryVerify(() => findChild(dialog.contentItem, "chat.retractDialog.action.0") !== null);
            mouseClick(findChild(dialog.contentItem, "chat.retractDialog.action.0"));
            // The fixture's homeserver refuses it: the screen says so in its error line.
            tryVerify(() => findChild(view, "chat.error").visible);
            verify(findChild(view, "chat.error").text !== "");
        }
    }
}
