import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The voice button's permission sheet in the default language, which nothing recognises here:
// the language picker and that language's verdict, with nothing to start.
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
        id: chat
        store: fixture.store
        pathIndex: 0
    }

    Transition {
        id: none
    }

    VoiceButton {
        id: button
        x: root.width - width - 16
        y: root.height - 60
        chat: chat
    }

    // Popups open once the view has its window.
    Timer {
        running: true
        interval: 0
        onTriggered: {
            // Drawn at once: the frame is taken before a slide-in would end.
            button.sheet.enter = none;
            fixture.join(root.room, "语音", {});
            fixture.showRoom(root.room, "语音");
            voiceFixture.pose(chat.voice, chat.key, 0, "", "", true);
        }
    }
}
