import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The preview of a Markdown file attached to an unsent draft.
Item {
    StoreFixture {
        id: fixture
        Component.onCompleted: attach("!room:orvanta.local|", "本周计划.md", "text/markdown",
                                      "# 本周计划\n\n- 登录页上线\n- 发布说明定稿\n\n**负责人**：李娜")
    }

    DraftPreview {
        anchors.fill: parent
        store: fixture.store
        draftKey: "!room:orvanta.local|"
    }
}
