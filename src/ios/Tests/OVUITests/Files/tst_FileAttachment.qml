import QtQuick
import QtQuick.Controls
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

// A message's files in the running app over the local test deployment: the team room's
// attachments open their preview, downloaded from the deployment's media routes.
Item {
    id: scene
    width: 390
    height: 844

    DeploymentFixture {
        id: deployment
    }

    Component {
        id: rootView

        RootView {
            anchors.fill: parent
        }
    }

    WallClockTestCase {
        name: "FileAttachment"
        when: windowShown

        function cleanup() {
            deployment.retireStores();
        }

        function type(view, name, text) {
            const input = findChild(view, "signIn." + name);
            mouseClick(input);
            keyClick(Qt.Key_A, Qt.ControlModifier);
            keyClick(Qt.Key_Delete);
            for (const character of text)
                keyClick(character);
        }

        function openTeamRoom() {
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
            tryVerify(() => findChild(view, "root.page.0") !== null
                      && findChild(view, "root.page.0").visible, 15000);
            mouseClick(findChild(view, "root.tab.1"));
            compare(store.selectedTab, 1);
            tryVerify(() => findChild(view, "home.team:dev.row") !== null
                      && findChild(view, "home.team:dev.row").visible
                      && findChild(view, "home.team:dev.row").width > 0, 30000);
            mouseClick(findChild(view, "home.team:dev.row"));
            // The row is placed by the team page's next layout pass.
            tryVerify(() => findChild(view, "team.chat") !== null
                      && findChild(view, "team.chat").visible
                      && findChild(view, "team.chat").width > 0, 15000);
            mouseClick(findChild(view, "team.chat.button"));
            return view;
        }

        function shown(name) {
            const item = findChild(Overlay.overlay, name);
            return item !== null && item.visible;
        }

        function test_aMessagesFilesOpenTheirPreviews() {
            const view = openTeamRoom();
            tryVerify(() => findChild(view, "messageFiles.$team2b.0") !== null, 15000);
            const notes = findChild(view, "messageFiles.$team2b.0");
            tryVerify(() => notes.visible && notes.width > 0);
            compare(findChild(notes, "fileRow.name").text, "发布说明.md");
            compare(findChild(notes, "fileRow.meta.0").text, "MD");
            mouseClick(notes);
            tryVerify(() => shown("previewContent.markdown"), 15000);
            compare(findChild(Overlay.overlay, "filePreview.originText").text, "会话附件");
            // The size trails at the end of the origin row, level with the origin.
            const origin = findChild(Overlay.overlay, "filePreview.origin");
            const where = findChild(origin, "filePreview.originText");
            const bytes = findChild(origin, "preview.bytes");
            compare(bytes.text, "138 字节");
            compare(bytes.horizontalAlignment, Text.AlignRight);
            compare(bytes.x + bytes.width, origin.width);
            compare(bytes.y + bytes.height / 2, where.y + where.height / 2);
            tryVerify(() => findChild(Overlay.overlay, "markdown.block.0") !== null);
            // A text that fits its page draws no scroll rail over it.
            const page = findChild(Overlay.overlay, "previewContent.text");
            waitForRendering(page);
            compare(page.ScrollBar.vertical.contentItem.opacity, 0, "a rail over a text that fits");
            compare(findChild(Overlay.overlay, "markdown.block.0").modelData.kind, 1);
            // Taps go where the page's layout has placed its items.
            waitForRendering(findChild(Overlay.overlay, "previewContent.tabs"));
            mouseClick(findChild(Overlay.overlay, "previewContent.tabs.1"));
            tryVerify(() => shown("previewContent.plain"));
            verify(findChild(Overlay.overlay, "previewContent.plain").text.startsWith("# 登录页发布说明"));
            mouseClick(findChild(Overlay.overlay, "filePreview.back"));
            tryVerify(() => findChild(Overlay.overlay, "filePreview.back") === null);

            const design = findChild(view, "messageFiles.$team3.0");
            verify(design !== null);
            mouseClick(design);
            tryVerify(() => shown("previewContent.pdf"), 15000);
            const viewer = findChild(Overlay.overlay, "previewContent.pdf");
            const bar = findChild(viewer, "pdfPages.bar");
            const next = findChild(viewer, "pageBar.next");
            // The bar settles into its row once the document gives it a page count.
            tryVerify(() => bar.visible && bar.width > 0 && next.enabled);
            compare(findChild(viewer, "pageBar.label").text, "1 / 2");
            waitForRendering(bar);
            mouseClick(next);
            tryCompare(findChild(viewer, "pageBar.label"), "text", "2 / 2");
            mouseClick(findChild(Overlay.overlay, "filePreview.back"));
        }

        // Taps an item of the preview page once its layout has placed it.
        function tapShown(name) {
            tryVerify(() => shown(name) && findChild(Overlay.overlay, name).width > 0, 15000, name);
            waitForRendering(findChild(Overlay.overlay, name));
            // Found again: a dialog's buttons are made anew while its texts settle.
            const target = findChild(Overlay.overlay, name);
            verify(target !== null, name);
            mouseClick(target);
        }

        function saveToTheTeam() {
            tapShown("filePreview.save");
            tapShown("filePreview.saveTeam.0");
            tryCompare(findChild(Overlay.overlay, "filePreview.teamConfirmation.action.0"), "text",
                       "保存到 研发团队");
            tapShown("filePreview.teamConfirmation.action.0");
        }

        // The teams stand under their section's title, and choosing one closes the menu so
        // that nothing of it covers the confirmation.
        function test_theSaveMenuListsTheTeamsUnderTheirTitleAndClosesOnAChoice() {
            const view = openTeamRoom();
            tryVerify(() => findChild(view, "messageFiles.$team2b.0") !== null, 15000);
            const notes = findChild(view, "messageFiles.$team2b.0");
            tryVerify(() => notes.visible && notes.width > 0);
            mouseClick(notes);
            tryVerify(() => shown("previewContent.markdown"), 15000);
            tapShown("filePreview.save");
            tryVerify(() => shown("filePreview.saveTeam.0") && shown("filePreview.saveTeams"));
            const title = findChild(Overlay.overlay, "filePreview.saveTeams");
            const team = findChild(Overlay.overlay, "filePreview.saveTeam.0");
            compare(title.text, "保存到团队文件区");
            // Placed by the menu's next layout pass.
            tryVerify(() => title.mapToItem(null, 0, 0).y + title.height
                      <= team.mapToItem(null, 0, 0).y, 5000, "the title stands above its team");
            // The app's own menu, clear of the window's edges.
            const personal = findChild(Overlay.overlay, "filePreview.savePersonal");
            const left = personal.mapToItem(null, 0, 0);
            verify(left.x >= 8 && left.x + personal.width <= scene.width - 8, "at " + left.x);
            verify(team.mapToItem(null, 0, team.height).y <= scene.height - 8,
                   "the menu ends at " + team.mapToItem(null, 0, team.height).y);
            tapShown("filePreview.saveTeam.0");
            tryVerify(() => shown("filePreview.teamConfirmation.action.0"), 15000);
            tryVerify(() => !shown("filePreview.saveTeam.0") && !shown("filePreview.savePersonal"));
            tapShown("filePreview.teamConfirmation.cancel");
            mouseClick(findChild(Overlay.overlay, "filePreview.back"));
        }

        // A tap on the words "下载或分享", not only on their symbol, brings up the save dialog.
        function test_theShareLabelsTextOpensTheSaveDialog() {
            const view = openTeamRoom();
            tryVerify(() => findChild(view, "messageFiles.$team2b.0") !== null, 15000);
            const notes = findChild(view, "messageFiles.$team2b.0");
            tryVerify(() => notes.visible && notes.width > 0);
            mouseClick(notes);
            tryVerify(() => shown("previewContent.markdown"), 15000);
            tryVerify(() => shown("filePreview.share"), 15000);
            const share = findChild(Overlay.overlay, "filePreview.share");
            const text = findChild(share, "symbolLabel.text");
            waitForRendering(share);
            verify(!shown("fileDialog.save"));
            const end = text.mapToItem(share, text.implicitWidth - 4, text.height / 2);
            mouseClick(share, end.x, end.y);
            tryVerify(() => shown("fileDialog.save"), 5000, "the save dialog is shown");
            compare(findChild(Overlay.overlay, "fileDialog.name").text, "发布说明.md");
        }

        function test_aTeamSaveRefusedForTheDashboardSignsInThereAndAsksForTheTeamAgain() {
            const view = openTeamRoom();
            tryVerify(() => findChild(view, "messageFiles.$team2b.0") !== null, 15000);
            const notes = findChild(view, "messageFiles.$team2b.0");
            tryVerify(() => notes.visible && notes.width > 0);
            mouseClick(notes);
            tryVerify(() => shown("previewContent.markdown"), 15000);
            saveToTheTeam();
            // The team area wants the dashboard: its sign-in form is shown under the header.
            tryVerify(() => shown("filePreview.linkDashboard"), 15000);
            const state = findChild(Overlay.overlay, "filePreview.state");
            compare(state.text, "请验证 Dashboard 身份后再保存。");
            const form = findChild(Overlay.overlay, "filePreview.linkDashboard");
            // No dashboard access is held yet, so the form offers to connect.
            compare(findChild(form, "dashboard.title").text, "连接 Dashboard");
            const password = findChild(form, "dashboard.password");
            const connect = findChild(form, "dashboard.connect");
            compare(connect.text, "连接");
            verify(!connect.enabled);
            waitForRendering(form);
            mouseClick(password);
            for (const character of "zhangwei-demo")
                keyClick(character);
            tryVerify(() => connect.enabled);
            mouseClick(connect);
            // Signed in: the form goes and the person is asked to choose the team again.
            tryVerify(() => !shown("filePreview.linkDashboard"), 15000);
            compare(state.text, "已重新验证，请再次选择要保存的团队。");
            verify(!shown("filePreview.saved"));
            verify(shown("previewContent.markdown"));
            saveToTheTeam();
            tryVerify(() => shown("filePreview.saved"), 15000);
            verify(!shown("filePreview.linkDashboard"));
            mouseClick(findChild(Overlay.overlay, "filePreview.back"));
        }
    }
}
