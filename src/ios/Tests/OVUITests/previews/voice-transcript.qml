import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The transcript bar after failures: nothing kept ("关闭"), and a kept fragment ("采用片段",
// "取消").
Rectangle {
    id: root
    color: Style.color.canvas

    readonly property string room: "!voice-preview:orvanta.local"

    StoreFixture {
        id: fixture
    }

    VoiceFixture {
        id: voiceFixture
    }

    ChatViewModel {
        id: first
        store: fixture.store
        pathIndex: 0
    }

    ChatViewModel {
        id: second
        store: fixture.store
        pathIndex: 0
    }

    Component.onCompleted: {
        fixture.join(root.room, "语音", {});
        fixture.showRoom(root.room, "语音");
        voiceFixture.pose(first.voice, first.key, 0, "", "未识别到文字，可以重试。", false);
        voiceFixture.pose(second.voice, second.key, 4, "i would like a cup of", "转写超时，请检查识别结果或重试。", false);
    }

    Column {
        x: 16
        y: 120
        width: root.width - 32
        spacing: 32

        VoiceStatus {
            width: parent.width
            chat: first
        }

        VoiceStatus {
            width: parent.width
            chat: second
        }
    }
}
