import QtQuick
import Orvanta.Fixtures
import "fixtures"

// A video in the quick preview: the picture across the page's width over the transport bar.
MediaSteps {
    FileFixture {
        id: files
    }

    title: "录屏.avi"
    url: files.video("录屏.avi", 320, 180, 3, ["#2f6fd6", "#1bc67b", "#f6c36b"])
    steps: [control => control("quickPreview.play").enabled, control => {
            control("quickPreview.play").clicked();
            return true;
        }, control => control("quickPreview.elapsed").text === "0:01", control => {
            control("quickPreview.play").clicked();
            return true;
        }]
}
