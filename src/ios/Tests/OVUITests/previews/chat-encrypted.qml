import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// An encrypted room: only its notice, no timeline and no composer.
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
        Component.onCompleted: {
            const room = "!private:orvanta.local";
            fixture.join(room, "私密讨论", {
                "@zhangwei:orvanta.local": "张伟",
                "@lina:orvanta.local": "李娜",
                "@wangfang:orvanta.local": "王芳"
            });
            fixture.say(room, "@lina:orvanta.local", "这条消息不会显示。", 5);
            fixture.encrypt(room);
            fixture.showRoom(room, "私密讨论");
        }
    }

    ChatView {
        anchors.fill: parent
        store: fixture.store
        pathIndex: 0
    }
}
