import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: top

    width: 390
    height: 700

    StoreFixture {
        id: fixture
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

    Component {
        id: popupComponent

        DraftPreviewPopup {}
    }

    WallClockTestCase {
        name: "DraftPreview"
        when: windowShown

        function test_aDraftsAttachmentShowsAndItsRemovalClosesThePage() {
            fixture.attach("!room:orvanta.local|", "计划.md", "text/markdown", "# 本周计划\n\n上线登录页");
            const popup = createTemporaryObject(popupComponent, top, {
                "store": fixture.store,
                "draftKey": "!room:orvanta.local|"
            });
            popup.open();
            tryVerify(() => popup.opened);
            const caption = findChild(popup.contentItem, "draftPreview.caption");
            verify(caption.visible);
            compare(caption.text, "待发送附件");
            const content = findChild(popup.contentItem, "draftPreview.content");
            tryVerify(() => content.visible, 10000);
            compare(findChild(content, "previewContent.tabs").labels, ["预览", "源码"]);
            verify(findChild(content, "previewContent.markdown").visible);
            // The composer drops the attachment: the page has nothing left and goes.
            fixture.attach("!room:orvanta.local|", "", "", "");
            tryVerify(() => !popup.visible);
        }

        function test_tappingTheDraftsChipOpensItsPreview() {
            const room = "!chip:orvanta.local";
            fixture.join(room, "讨论组", {
                "@zhangwei:orvanta.local": "张伟"
            });
            fixture.showRoom(room, "讨论组");
            const view = createTemporaryObject(chatView, top, {
                "store": fixture.store,
                "pathIndex": 0,
                "composerSlot": composerComponent
            });
            tryVerify(() => findChild(view, "chat.composerPanel") !== null, 15000);
            const panel = findChild(view, "chat.composerPanel");
            panel.composer.pickFile(files.text("周报.md", "# 周报\n\n登录页已上线"));
            const chip = findChild(view, "draft.preview");
            tryVerify(() => chip.visible && chip.enabled && chip.width > 0, 10000);
            const page = findChild(view, "draft.previewPage");
            verify(!page.opened);
            waitForRendering(view);
            mouseClick(chip);
            tryVerify(() => page.opened);
            compare(findChild(page.contentItem, "draftPreview.caption").text, "待发送附件");
            const content = findChild(page.contentItem, "draftPreview.content");
            tryVerify(() => content.visible, 10000);
            verify(findChild(content, "previewContent.markdown").visible);
            compare(findChild(content, "previewContent.tabs").labels, ["预览", "源码"]);
            // The draft keeps its attachment while it is previewed.
            compare(findChild(view, "draft.name").text, "周报.md");
        }

        function test_anAttachmentThatCannotBeWrittenKeepsTheDraft() {
            fixture.attach("!other:orvanta.local|", "..", "text/plain", "正文");
            const popup = createTemporaryObject(popupComponent, top, {
                "store": fixture.store,
                "draftKey": "!other:orvanta.local|"
            });
            popup.open();
            const notice = findChild(popup.contentItem, "draftPreview.notice");
            tryVerify(() => notice && notice.visible, 10000);
            compare(notice.text, "无法打开此附件，草稿已保留。");
            verify(popup.visible);
        }
    }
}
