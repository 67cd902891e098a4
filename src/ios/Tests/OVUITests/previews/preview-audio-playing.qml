import QtQuick
import Orvanta.Fixtures
import "fixtures"

// A recording playing: the pause button, the time played and the scrubber along the track.
MediaSteps {
    FileFixture {
        id: files
    }

    title: "会议录音.wav"
    url: files.audio("会议录音.wav", 4000)
    steps: [control => control("quickPreview.play").enabled, control => {
            control("quickPreview.play").clicked();
            return true;
        }, control => control("quickPreview.elapsed").text === "0:01"]
}
