import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// The composer of a chat screen over a real store and the local test deployment: what a person
// writes, mentions, attaches, queues and stops goes out and comes back through sync.
Item {
    id: scene
    width: 390
    height: 844

    readonly property string me: "@zhangwei:orvanta.local"
    readonly property string manager: "!manager-zhangwei:orvanta.local"
    readonly property string group: "!group:orvanta.local"

    // Each test has a deployment of its own: a scripted run of one test never reaches the next.
    Component {
        id: deploymentComponent

        DeploymentFixture {
            fixture: "composer.json"
            testControl: true
        }
    }

    ComposerFixture {
        id: read
    }

    FileFixture {
        id: files
    }

    Component {
        id: composerComponent

        ChatComposer {}
    }

    Component {
        id: chatView

        ChatView {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "ChatComposer"
        when: windowShown

        property var store: null
        property var deployment: null

        function cleanup() {
            deployment.retireStores();
        }

        function open(room, name) {
            deployment = createTemporaryObject(deploymentComponent, scene);
            store = deployment.signedInStore();
            tryVerify(() => store.signedIn, 10000);
            store.sceneActive = true;
            tryVerify(() => read.holds(store, room), 15000);
            read.open(store, room, name);
            const view = createTemporaryObject(chatView, scene, {
                    "store": store,
                    "pathIndex": 0,
                    "composerSlot": composerComponent
                });
            tryVerify(() => view.chat.ready, 15000);
            return view;
        }

        function item(view, name) {
            return findChild(view, name);
        }

        // Taps an item once the scene has been laid out and drawn with it.
        function tap(view, target) {
            waitForRendering(view);
            mouseClick(target);
        }

        function type(view, text) {
            const field = item(view, "chat.composer");
            tap(view, field);
            for (const character of text)
                keyClick(character);
        }

        function send(view) {
            const button = item(view, "composer.send");
            tryVerify(() => button.enabled, 5000);
            tap(view, button);
        }

        function content(room, body) {
            let text = "";
            tryVerify(() => (text = read.content(store, room, scene.me, body)) !== "", 15000);
            return JSON.parse(text);
        }

        function test_typedMessageIsSentAndConfirmedByItsEcho() {
            const view = open(scene.manager, "Orvanta 助手");
            type(view, "hello composer");
            compare(item(view, "chat.composer").text, "hello composer");
            compare(item(view, "composer.send").text, "发送");
            send(view);
            compare(content(scene.manager, "hello composer").body, "hello composer");
            // The draft is emptied, and the scripted Manager answers the echo.
            tryCompare(item(view, "chat.composer"), "text", "");
            tryVerify(() => read.content(store, scene.manager, "@manager-default:orvanta.local",
                                         "收到：hello composer") !== "", 15000);
        }

        function test_mentionThroughThePickerAddressesTheMember() {
            const view = open(scene.group, "讨论组");
            type(view, "@li");
            const picker = item(view, "composer.mentions");
            tryVerify(() => picker.visible);
            // Two members share the localpart: both are listed, each with its full id.
            verify(item(view, "mention.@lina:orvanta.local") !== null);
            verify(item(view, "mention.@lina:partner.example") !== null);
            tap(view, item(view, "mention.@lina:orvanta.local"));
            tryVerify(() => !picker.visible);
            compare(item(view, "chat.composer").text, "@lina:orvanta.local ");
            type(view, "hi");
            send(view);
            const sent = content(scene.group, "hi");
            compare(sent.body, "@lina:orvanta.local hi");
            compare(sent["m.mentions"].user_ids, ["@lina:orvanta.local"]);
        }

        function test_attachedFileShowsItsUploadAndIsSentAsAFile() {
            const view = open(scene.manager, "Orvanta 助手");
            const panel = item(view, "chat.composerPanel");
            const seen = [];
            const watch = () => {
                if (panel.composer.uploadVisible)
                    seen.push(panel.composer.uploadPercent);
            };
            panel.composer.panelChanged.connect(watch);
            panel.composer.pickFile(files.text("说明.md", "# 计划\n\n先做登录页。"));
            tryCompare(item(view, "draft.name"), "text", "说明.md");
            verify(item(view, "draft.preview").visible);
            compare(item(view, "draft.preview.excerpt").visible, true);
            send(view);
            const sent = content(scene.manager, "说明.md");
            panel.composer.panelChanged.disconnect(watch);
            compare(sent.msgtype, "m.file");
            compare(sent.filename, "说明.md");
            verify(sent.url.startsWith("mxc://"), sent.url);
            // The progress was shown from 0 and only grew.
            verify(seen.length > 0);
            compare(seen[0], 0);
            for (let n = 1; n < seen.length; ++n)
                verify(seen[n] >= seen[n - 1], JSON.stringify(seen));
            tryVerify(() => !item(view, "draft.preview").visible);
        }

        function test_queuedMessageIsSentWhenTheRunCompletes() {
            const view = open(scene.manager, "Orvanta 助手");
            type(view, "long task");
            send(view);
            tryVerify(() => read.running(store, scene.manager) === 1, 15000);
            type(view, "queued after the run");
            tap(view, item(view, "composer.attach"));
            const menu = item(view, "composer.attachMenu");
            tryVerify(() => menu.opened);
            const queue = findChild(menu.contentItem, "attach.queue");
            verify(queue !== null);
            tap(view, queue);
            tryVerify(() => read.queued(store, scene.manager) === 1, 5000);
            tryCompare(item(view, "queue.toggle"), "visible", true);
            compare(item(view, "queue.toggle").Accessible.name, "1 条排队中");
            compare(read.content(store, scene.manager, scene.me, "queued after the run"), "");
            deployment.hurryAgents();
            compare(content(scene.manager, "queued after the run").body, "queued after the run");
            tryVerify(() => read.queued(store, scene.manager) === 0, 15000);
        }


        function test_runIsStoppedFromTheControls() {
            const view = open(scene.manager, "Orvanta 助手");
            type(view, "long task");
            send(view);
            tryVerify(() => read.running(store, scene.manager) === 1, 15000);
            const trigger = read.eventID(store, scene.manager, scene.me, "long task");
            view.chat.choose(trigger, "thread");
            const status = item(view, "controls.status");
            tryVerify(() => status.visible && status.text === "执行中 · 默认经理", 15000);
            const stop = item(view, "controls.stop");
            verify(stop.visible);
            tap(view, stop);
            tryVerify(() => read.content(store, scene.manager, scene.me, "停止当前执行") !== "", 15000);
            tryVerify(() => read.running(store, scene.manager) === 0, 15000);
        }


        function test_runIsSupplementedAndStoppedFromItsRow() {
            const view = open(scene.manager, "Orvanta 助手");
            type(view, "long task");
            send(view);
            tryVerify(() => read.running(store, scene.manager) === 1, 15000);
            // A message meanwhile goes to the running execution as its supplement.
            type(view, "also check the tests");
            send(view);
            const control = content(scene.manager, "also check the tests")["com.orvanta.control"];
            compare(control.action, "steer");
            compare(control.agent_id, "@manager-default:orvanta.local");
            verify(control.run_id.startsWith("run-"));
            // In the main timeline the stop stands in the run's row, not above the input.
            let stop = null;
            tryVerify(() => (stop = item(view, "execution.stop")) !== null && stop.visible, 15000);
            verify(stop.enabled);
            verify(!item(view, "controls.stop").visible);
            tap(view, stop);
            tryVerify(() => read.content(store, scene.manager, scene.me, "停止当前执行") !== "", 15000);
            tryVerify(() => read.running(store, scene.manager) === 0, 15000);
            tryVerify(() => item(view, "execution.stop") === null || !item(view, "execution.stop").visible);
        }

        function test_ownMessageIsEdited() {
            const view = open(scene.manager, "Orvanta 助手");
            type(view, "first draft");
            send(view);
            tryVerify(() => read.eventID(store, scene.manager, scene.me, "first draft") !== "",
                      15000);
            const edited = read.eventID(store, scene.manager, scene.me, "first draft");
            view.chat.choose(edited, "edit");
            const banner = item(view, "chat.draft.context." + edited);
            tryVerify(() => banner !== null && banner.visible);
            compare(banner.text, "编辑消息");
            const field = item(view, "chat.composer");
            compare(field.text, "first draft");
            tap(view, field);
            keyClick(Qt.Key_End);
            for (const character of " fixed")
                keyClick(character);
            send(view);
            // The edit comes back folded into the message it replaces.
            tryVerify(() => read.eventID(store, scene.manager, scene.me, "first draft fixed") === edited,
                      15000);
            const replacement = read.latestID(store, scene.manager, scene.me, "first draft fixed");
            verify(replacement !== edited && replacement.startsWith("$"), replacement);
            tryVerify(() => !banner.visible);
        }


        function test_replyCarriesItsRelation() {
            const view = open(scene.manager, "Orvanta 助手");
            view.chat.choose("$first", "reply");
            const banner = item(view, "chat.draft.context.$first");
            tryVerify(() => banner !== null && banner.visible);
            compare(banner.text, "你好，我是默认经理。");
            type(view, "a reply");
            send(view);
            const sent = content(scene.manager, "a reply");
            compare(sent["m.relates_to"]["m.in_reply_to"].event_id, "$first");
            tryVerify(() => !banner.visible);
        }
    }
}
