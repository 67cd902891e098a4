import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// The recording bar while recording (clock, waveform, stop) and while the transcript is awaited.
Rectangle {
    id: root
    color: Style.color.canvas

    StoreFixture {
        id: fixture
    }

    VoiceFixture {
        id: voiceFixture
    }

    ChatViewModel {
        id: chat
        store: fixture.store
    }

    Component.onCompleted: voiceFixture.fillWaveform(chat.voice)

    Column {
        y: 120
        width: root.width
        spacing: 24

        RecordingControls {
            width: root.width
            wave: chat.voice.waveform
            started: new Date(Date.now() - 12000)
            local: true
            transcript: "i would like a cup of coffee and then we can talk about the report"
        }

        RecordingControls {
            width: root.width
            wave: chat.voice.waveform
            transcript: "i would like a cup of coffee"
        }
    }
}
