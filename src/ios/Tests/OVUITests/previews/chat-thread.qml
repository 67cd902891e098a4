import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// A thread open in a group room: its root and replies, with the button back to the whole room.
Rectangle {
    id: root
    color: Style.color.surface

    StoreFixture {
        id: fixture
    }

    ChatView {
        id: view
        anchors.fill: parent
        store: fixture.store
        pathIndex: 0
    }

    Component.onCompleted: {
        const room = "!team-dev:orvanta.local";
        fixture.join(room, "移动端研发组", {
            "@zhangwei:orvanta.local": "张伟",
            "@lina:orvanta.local": "李娜",
            "@wangfang:orvanta.local": "王芳"
        });
        fixture.say(room, "@wangfang:orvanta.local", "今天下午三点评审。", 90);
        const question = fixture.say(room, "@lina:orvanta.local", "登录页的错误提示用哪一版文案？", 60);
        fixture.sayInThread(room, "@zhangwei:orvanta.local", "用第二版，**更短**。", 55, question);
        fixture.sayInThread(room, "@wangfang:orvanta.local", "同意，另外把 `401` 的提示也统一一下。", 50, question);
        fixture.sayInThread(room, "@lina:orvanta.local", "好的，我来改：\n1. 登录失败\n2. 会话过期", 20, question);
        fixture.say(room, "@wangfang:orvanta.local", "评审改到四点。", 10);
        fixture.showRoom(room, "移动端研发组");
        view.chat.choose(question, "thread");
    }
}
