import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// A presentation on its first slide, whose two text boxes share one frame: the overlap-text link
// above the page bar.
Rectangle {
    readonly property bool ready: !slides.loading

    color: Style.color.surface

    FileFixture {
        id: files
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "季度汇报.pptx"
    }

    SlidesPreview {
        id: slides
        x: 14
        anchors.top: bar.bottom
        anchors.topMargin: 6
        width: parent.width - 28
        height: parent.height - bar.height - 12
        url: files.slides("季度汇报.pptx")
    }
}
