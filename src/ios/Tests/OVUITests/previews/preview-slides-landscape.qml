import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// A presentation on a phone held sideways (drawn turned): the slide beside the index strip, the
// zoom menu and the text link at its top.
Rectangle {
    readonly property bool ready: !slides.loading

    color: Style.color.canvas

    FileFixture {
        id: files
    }

    SlidesPreview {
        id: slides
        anchors.centerIn: parent
        width: parent.height
        height: parent.width
        rotation: 90
        compactHeight: true
        url: files.slides("季度汇报.pptx")
    }
}
