import QtQuick
import Orvanta.Fixtures
import "fixtures"

// A file named as audio that holds no sound: the notice, and the bar disabled without a length.
MediaSteps {
    FileFixture {
        id: files
    }

    title: "语音备忘.wav"
    url: files.text("语音备忘.wav", "不是声音")
    steps: [control => control("quickPreview.notice").text !== ""]
}
