import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// A Markdown file's preview tab, rendered, under its title bar.
Rectangle {
    id: root

    readonly property string text: "# 登录页发布说明\n\n- 新增**扫码登录**入口\n- 修复密码框在深色模式下的对比度\n\n> 验收请在测试环境完成。\n\n```json\n{\"version\": \"1.2.0\"}\n```\n"

    color: Style.color.surface

    FileFixture {
        id: files
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "发布说明.md"
    }

    PreviewContent {
        x: 14
        anchors.top: bar.bottom
        anchors.topMargin: 6
        width: parent.width - 28
        height: parent.height - bar.height - 12
        url: files.text("发布说明.md", root.text)
        hasSource: true
        source: root.text
    }
}
