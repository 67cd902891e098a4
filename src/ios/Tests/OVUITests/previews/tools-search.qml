import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The search panel over a room's conversation: a term typed, the local hits listed with the
// term set off (the fixture's server refuses the full-text search).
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
            fixture.say(room, "@lina:orvanta.local", "登录页的发布计划已更新，请大家看一下。", 300);
            fixture.say(room, "@zhangwei:orvanta.local", "发布计划里少了回归测试的时间。", 120);
            fixture.say(room, "@lina:orvanta.local", "已补上：周四回归，周五发布。", 30);
            fixture.showRoom(room, "移动端研发组");
            view.chat.searching = true;
        }
    }

    ChatView {
        id: view
        anchors.fill: parent
        store: fixture.store
        pathIndex: 0
        searchSlot: Component {
            RoomSearchView {
                term: "发布"
            }
        }
    }
}
