import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// A deck that only its compatibility copy shows, with the note that downloads keep the original.
Rectangle {
    readonly property bool ready: !slides.loading

    color: Style.color.surface

    FileFixture {
        id: files
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "兼容.pptx"
    }

    SlidesPreview {
        id: slides
        x: 14
        anchors.top: bar.bottom
        anchors.topMargin: 6
        width: parent.width - 28
        height: parent.height - bar.height - 12
        url: files.brokenSlides("兼容.pptx")
    }
}
