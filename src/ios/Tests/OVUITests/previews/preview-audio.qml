import QtQuick
import Orvanta.Fixtures
import "fixtures"

// A recording in the quick preview, read and ready to play: the bar at 0:00 of its length.
MediaSteps {
    FileFixture {
        id: files
    }

    title: "会议录音.wav"
    url: files.audio("会议录音.wav", 4000)
    steps: [control => control("quickPreview.play").enabled]
}
