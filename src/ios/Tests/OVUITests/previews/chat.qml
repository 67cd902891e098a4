import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The chat screen of a group room: a history over two days with Markdown, a mention, a code
// block and a table.
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
        Component.onCompleted: {
            const room = "!team-dev:orvanta.local";
            fixture.join(room, "移动端研发组", {
                "@zhangwei:orvanta.local": "张伟",
                "@lina:orvanta.local": "李娜"
            });
            fixture.say(room, "@lina:orvanta.local", "昨天的联调记录已整理好。", 1500);
            fixture.say(room, "@zhangwei:orvanta.local", "收到，今天上午看。", 1490);
            fixture.say(room, "@lina:orvanta.local", "## 联调结论\n1. 登录接口 **通过**\n2. ~~旧版短信~~ 已下线\n\n```\nmake test\n```", 40);
            fixture.say(room, "@lina:orvanta.local", "| # | 事项 |\n|---|---|\n| 1 | 发布说明 |\n| 2 | 回归测试 |", 35);
            fixture.say(room, "@zhangwei:orvanta.local", "@lina 辛苦了，发布前再确认一次 [清单](https://example.org/list)。", 3);
            fixture.showRoom(room, "移动端研发组");
        }
    }

    ChatView {
        anchors.fill: parent
        store: fixture.store
        pathIndex: 0
    }
}
