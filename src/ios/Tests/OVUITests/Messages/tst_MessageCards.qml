import QtQuick
import QtQuick.Controls
import QtTest
import QtWebEngine
import Orvanta.UI
import Orvanta.Fixtures

// The cards, links and images of a room in the running app over the local test deployment: the
// team assistant's room holds an approval, a question, a DOI link and three images.
Item {
    id: scene
    width: 390
    height: 844

    readonly property string room: "!leader-zhangwei:orvanta.local"

    DeploymentFixture {
        id: deployment
    }

    Component {
        id: avatarComponent

        Avatar {
            side: 28
        }
    }

    Component {
        id: webPreview

        ChatWebPreview {
            width: 390
            height: 700
        }
    }

    Component {
        id: rootView

        RootView {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "MessageCards"
        when: windowShown

        function cleanup() {
            deployment.retireStores();
            deployment.setUserDefault("links.worksEndpoint", undefined);
        }

        function type(view, name, text) {
            const input = findChild(view, "signIn." + name);
            mouseClick(input);
            keyClick(Qt.Key_A, Qt.ControlModifier);
            keyClick(Qt.Key_Delete);
            for (const character of text)
                keyClick(character);
        }

        function placed(item) {
            return item !== null && item.visible && item.width > 0;
        }

        // Placed, and laid out inside the window: an item made visible stands where its
        // positioner puts it only after the next layout pass.
        function inWindow(item) {
            if (!placed(item))
                return false;
            const corner = item.mapToItem(scene, 0, 0);
            return corner.x >= 0 && corner.y >= 0 && corner.x + item.width <= scene.width
                && corner.y + item.height <= scene.height;
        }

        function signIn() {
            const store = deployment.newStore();
            const view = createTemporaryObject(rootView, scene, {
                    "store": store
                });
            type(view, "address", deployment.address);
            type(view, "username", "zhangwei");
            type(view, "password", "zhangwei-demo");
            mouseClick(findChild(view, "signIn.submit"));
            tryVerify(() => store.signedIn, 10000);
            store.sceneActive = true;
            return view;
        }

        function openRoom() {
            const view = signIn();
            const row = "home.room:" + scene.room + ".row";
            tryVerify(() => placed(findChild(view, row)), 30000);
            mouseClick(findChild(view, row));
            tryVerify(() => placed(findChild(view, "chat.timeline")), 15000);
            return view;
        }

        // Any item under `item` that shows `text`.
        function showsText(item, text) {
            if (item.visible === false)
                return false;
            if (item.text === text)
                return true;
            const children = item.children;
            for (let at = 0; children && at < children.length; ++at)
                if (showsText(children[at], text))
                    return true;
            return false;
        }

        // Scrolls the timeline so that all of `item` lies inside it, clear of the button that
        // returns to the latest message at its bottom, then lets it settle.
        function reveal(view, item) {
            const timeline = findChild(view, "chat.timeline");
            const bottom = timeline.height - 72;
            for (let attempt = 0; attempt < 5; ++attempt) {
                const top = item.mapToItem(timeline, 0, 0).y;
                if (top >= 0 && top + item.height <= bottom)
                    return;
                timeline.contentY += top < 0 ? top - 8 : top + item.height - bottom;
                waitForRendering(timeline);
            }
            const top = item.mapToItem(timeline, 0, 0).y;
            verify(top >= 0 && top + item.height <= bottom, "shown at " + top);
        }

        // The titles of the task screens on show; the screens below the top one are hidden.
        function shownTitles(item) {
            if (item.visible === false)
                return [];
            const titles = item.objectName === "taskDetail.title" ? [item.text] : [];
            const children = item.children;
            for (let at = 0; children && at < children.length; ++at)
                titles.push(...shownTitles(children[at]));
            return titles;
        }

        // A part of the card `name`, looked up afresh: rows may rebuild their delegates.
        // Taps the first point of a text item under `item` whose link is `url`.
        function tapLink(item, url) {
            const texts = [item];
            while (texts.length > 0) {
                const text = texts.shift();
                if (typeof text.linkAt === "function")
                    for (let y = 2; y < text.height; y += 4)
                        for (let x = 2; x < text.width; x += 4)
                            if (text.linkAt(x, y) === url) {
                                mouseClick(text, x, y);
                                return;
                            }
                for (let at = 0; at < text.children.length; ++at)
                    texts.push(text.children[at]);
            }
            fail("no text under " + item.objectName + " shows the link " + url);
        }

        function part(view, name, child) {
            const card = findChild(view, name);
            return card === null ? null : findChild(card, child);
        }

        // The card's dialog, opened, with its rows placed by the next layout pass; looked up
        // afresh like the card's parts.
        function present(view, name, dialogName) {
            tryVerify(() => {
                const dialog = part(view, name, dialogName);
                return dialog !== null && dialog.opened && dialog.contentItem.height > 0
                    && dialog.y + dialog.height <= scene.height;
            }, 15000);
            return part(view, name, dialogName);
        }

        function press(view, name, child) {
            tryVerify(() => placed(part(view, name, child)) && part(view, name, child).enabled,
                      15000);
            reveal(view, part(view, name, child));
            mouseClick(part(view, name, child));
        }

        // The main task's room, reached from its task screen on the board.
        function openTaskRoom() {
            const view = signIn();
            mouseClick(findChild(view, "root.tab.2"));
            const task = "board.task.dev/P-1/T-100";
            tryVerify(() => placed(findChild(view, task)), 15000);
            mouseClick(findChild(view, task));
            // Its first load done, the screen has settled where it was pushed.
            tryVerify(() => placed(findChild(view, "actions.taskRoom"))
                      && !findChild(view, "taskDetail.loading").visible, 15000);
            mouseClick(findChild(view, "actions.taskRoom"));
            tryVerify(() => placed(findChild(view, "chat.timeline")), 15000);
            return view;
        }

        // Both the leader's announcement and the worker's task link show the node's card, and
        // each card's "查看任务" opens its task screen.
        function test_theTaskRoomsCardsShowAndOpenTheirTask_data() {
            return [{
                    "tag": "announcement",
                    "message": "chat.bubble.$task1"
                }, {
                    "tag": "task link",
                    "message": "chat.agentText.$task3"
                }];
        }

        function test_theTaskRoomsCardsShowAndOpenTheirTask(data) {
            const view = openTaskRoom();
            const card = "taskCard.dev/P-1/T-102";
            tryVerify(() => placed(part(view, data.message, card)), 15000);
            const shown = part(view, data.message, card);
            compare(findChild(shown, "taskCard.title").text, "实现登录页面");
            verify(showsText(findChild(shown, "taskCard.status"), "进行中"));
            reveal(view, findChild(shown, "taskCard.open"));
            mouseClick(findChild(shown, "taskCard.open"));
            tryVerify(() => shownTitles(view).includes("实现登录页面"), 15000);
        }

        function test_anApprovalIsAnsweredAndTheRunGoesOn() {
            const view = openRoom();
            const name = "approval.$ldm-approval";
            tryVerify(() => placed(findChild(view, name)), 15000);
            compare(IdentifierText.plain(part(view, name, "approval.title").text), "工具审批 · deploy_preview");
            compare(part(view, name, "approval.prompt").text, "要把登录页部署到预览环境吗？");
            compare(IdentifierText.plain(part(view, name, "approval.severity").text), "风险级别 · medium");
            tryCompare(part(view, name, "approval.status"), "text", "等待处理");
            press(view, name, "approval.details");
            tryVerify(() => placed(part(view, name, "approval.parameters")));
            press(view, name, "approval.approve");
            const dialog = present(view, name, "approval.dialog.approve");
            verify(showsText(dialog.contentItem, "批准这次工具调用？"));
            const act = findChild(dialog.contentItem, "approval.dialog.approve.action.0");
            compare(act.text, "批准本次");
            mouseClick(act);
            // The runtime's outcome arrives, and the agent's run carries on after it.
            tryVerify(() => part(view, name, "approval.status") !== null
                      && part(view, name, "approval.status").text === "已批准", 15000);
            verify(!placed(part(view, name, "approval.approve")));
            // The agent's new message is the newest row.
            const timeline = findChild(view, "chat.timeline");
            tryVerify(() => {
                timeline.positionViewAtBeginning();
                return showsText(timeline, "已获批准，预览环境部署完成。");
            }, 15000);
        }

        // The icon stands beside the title on the card's first layout, not where a title laid
        // out before the card had its width would have put it.
        function test_theApprovalIconStandsBesideItsTitle() {
            const view = openRoom();
            const name = "approval.$ldm-approval";
            const latest = findChild(view, "chat.latest");
            if (latest.visible)
                mouseClick(latest);
            const timeline = findChild(view, "chat.timeline");
            tryVerify(() => placed(part(timeline, name, "approval.title")), 15000);
            waitForRendering(timeline);
            const card = findChild(timeline, name);
            const icon = findChild(card, "approval.icon");
            const title = findChild(card, "approval.title");
            const top = icon.mapToItem(title, 0, 0).y;
            verify(top >= 0 && top + icon.height <= title.height,
                   "icon at " + top + " beside a title " + title.height + " high");
        }

        // The tools strip has its own lane: no row reaches under it.
        function test_theToolsStripCoversNoRow() {
            const view = openRoom();
            const timeline = findChild(view, "chat.timeline");
            tryVerify(() => placed(findChild(view, "chat.tools")), 15000);
            const strip = findChild(view, "chat.tools");
            const lane = strip.mapToItem(view, 0, 0).x;
            tryVerify(() => placed(part(timeline, "approval.$ldm-approval", "approval.status")), 15000);
            const card = findChild(timeline, "approval.$ldm-approval");
            verify(card.mapToItem(view, card.width, 0).x <= lane, "the card reaches " + card.mapToItem(view, card.width, 0).x + " under the strip at " + lane);
        }

        // An agent in the context popover wears the portrait it wears everywhere else.
        function test_theContextPopoverShowsTheAgentsOwnPortrait() {
            const view = openRoom();
            // The composer's ring is tapped where it stands, not below the window where the
            // composer is made before the chat screen has laid it out.
            tryVerify(() => inWindow(findChild(view, "chat.contextMeter")), 15000);
            mouseClick(findChild(view, "chat.contextMeter"));
            const leader = "@leader-dev:orvanta.local";
            const popover = findChild(view, "context.popover");
            tryVerify(() => popover.opened && findChild(popover.contentItem, "context.row." + leader) !== null, 15000);
            const shown = findChild(findChild(popover.contentItem, "context.row." + leader), "context.avatar");
            const own = createTemporaryObject(avatarComponent, scene, {
                    "store": view.store,
                    "roomID": scene.room,
                    "userID": leader
                });
            verify(own.portrait !== "");
            tryCompare(shown, "portrait", own.portrait);
        }

        function test_aMultipleChoiceQuestionIsAnswered() {
            const view = openRoom();
            const name = "question.$ldm-question.0";
            tryVerify(() => placed(findChild(view, name)), 15000);
            compare(part(view, name, "question.requestedOf").text,
                    "指定答复人 · @zhangwei:orvanta.local");
            compare(part(view, name, "question.hint.0").text, "可多选，也可填写回答");
            // The recommended option starts chosen; add another.
            verify(part(view, name, "question.option.0.0").Accessible.selected);
            press(view, name, "question.option.0.1");
            tryVerify(() => part(view, name, "question.option.0.1").Accessible.selected);
            verify(part(view, name, "question.option.0.0").Accessible.selected);
            press(view, name, "question.submit");
            const dialog = present(view, name, "question.dialog");
            verify(showsText(dialog.contentItem, "将回答发到当前会话？"));
            verify(showsText(dialog.contentItem,
                             "@leader-dev:orvanta.local\n【干预答复】\n单元测试；端到端测试"));
            tryVerify(() => findChild(dialog.contentItem, "question.dialog.action.0") !== null);
            mouseClick(findChild(dialog.contentItem, "question.dialog.action.0"));
            tryVerify(() => part(view, name, "question.status") !== null
                      && part(view, name, "question.status").visible
                      && part(view, name, "question.status").text === "已答复", 15000);
            verify(!placed(part(view, name, "question.submit")));
        }

        function test_aDOILinkShowsThePaperCard() {
            deployment.setUserDefault("links.worksEndpoint", deployment.address);
            const view = openRoom();
            const timeline = findChild(view, "chat.timeline");
            const name = "chat.agentText.$ldm-doi";
            tryVerify(() => {
                timeline.positionViewAtEnd();
                return placed(findChild(view, name));
            }, 15000);
            // A tap on the address as the text shows it.
            tapLink(findChild(view, name), "https://doi.org/10.5555/orvanta.2024.001");
            tryVerify(() => placed(findChild(Overlay.overlay, "webPreview.paper")), 15000);
            const preview = findChild(Overlay.overlay, "webPreview");
            compare(findChild(preview, "webPreview.host").text, "doi.org");
            compare(findChild(preview, "paper.title").text, "多智能体协作中的人类审批机制");
            compare(findChild(preview, "paper.publication").text, "论文 · 智能系统学报 · 2024");
            compare(findChild(preview, "paper.doi").text, "DOI 10.5555/orvanta.2024.001");
            mouseClick(findChild(preview, "webPreview.close"));
            tryVerify(() => findChild(Overlay.overlay, "webPreview") === null);
        }

        // A web page opens in the preview's own profile: nothing of it is kept on the device.
        function test_aWebPageOpensInAProfileThatKeepsNothing() {
            const preview = createTemporaryObject(webPreview, scene, {
                    "link": "https://orvanta.invalid/page"
                });
            tryVerify(() => findChild(preview, "webPreview.view") !== null);
            const view = findChild(preview, "webPreview.view");
            compare(view.url.toString(), "https://orvanta.invalid/page");
            verify(view.profile.offTheRecord);
            compare(view.profile.httpCacheType, WebEngineProfile.MemoryHttpCache);
            compare(view.profile.persistentCookiesPolicy, WebEngineProfile.NoPersistentCookies);
        }

        function test_theRoomsImagesOpenInTheGallery() {
            const view = openRoom();
            const timeline = findChild(view, "chat.timeline");
            const name = "messageImages.tile.$ldm-img2";
            tryVerify(() => {
                timeline.positionViewAtEnd();
                return placed(findChild(view, name));
            }, 15000);
            const tile = findChild(view, name);
            tryVerify(() => findChild(tile, "imageTile.thumbnail").loaded, 15000);
            reveal(view, tile);
            mouseClick(tile);
            tryVerify(() => placed(findChild(Overlay.overlay, "roomGallery.gallery")), 15000);
            const sheet = findChild(Overlay.overlay, "roomGallery.gallery");
            // Newest first: the second image stands in the middle and is the current one.
            tryVerify(() => placed(findChild(sheet, "gallery.thumbnail.2")), 15000);
            const open = findChild(sheet, "gallery.open");
            tryCompare(open.Accessible, "name", "查看原图 注册流程.png");
            verify(findChild(sheet, "gallery.thumbnail.1").Accessible.selected);
            tryVerify(() => placed(findChild(sheet, "gallery.share")), 15000);
            mouseClick(findChild(sheet, "gallery.thumbnail.2"));
            tryCompare(open.Accessible, "name", "查看原图 登录页草图.png");
            verify(findChild(sheet, "gallery.thumbnail.2").Accessible.selected);
            verify(!findChild(sheet, "gallery.thumbnail.1").Accessible.selected);
            mouseClick(findChild(sheet, "gallery.thumbnail.0"));
            tryCompare(open.Accessible, "name", "查看原图 错误提示样式.png");
        }
    }
}
