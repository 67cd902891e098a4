import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// An archived task room: its history with the read-only notice in place of the composer.
Rectangle {
    color: Style.color.surface

    StoreFixture {
        id: fixture
        Component.onCompleted: {
            const room = "!task-archived:orvanta.local";
            fixture.join(room, "任务：需求梳理", {
                "@zhangwei:orvanta.local": "张伟",
                "@lina:orvanta.local": "李娜"
            });
            fixture.say(room, "@lina:orvanta.local", "需求清单已确认，共 **12** 项。", 3000);
            fixture.say(room, "@zhangwei:orvanta.local", "好的，这个任务可以归档了。", 2990);
            fixture.setReadOnly(room);
            fixture.showRoom(room, "任务：需求梳理");
        }
    }

    ChatView {
        anchors.fill: parent
        store: fixture.store
        pathIndex: 0
    }
}
