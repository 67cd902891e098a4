import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The chat screen of a group room with its composer: empty, the mention button and send.
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
        Component.onCompleted: {
            const room = "!team-dev:orvanta.local";
            fixture.join(room, "移动端研发组", {
                "@zhangwei:orvanta.local": "张伟",
                "@lina:orvanta.local": "李娜",
                "@lina:partner.example": "李娜"
            });
            fixture.say(room, "@lina:orvanta.local", "今天的联调记录已整理好。", 10);
            fixture.showRoom(room, "移动端研发组");
        }
    }

    Component {
        id: composer

        ChatComposer {}
    }

    ChatView {
        anchors.fill: parent
        store: fixture.store
        pathIndex: 0
        composerSlot: composer
    }
}
