import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// A slide of a table with filled cells, bulleted and numbered lists, a line and an elbow
// connector.
Rectangle {
    readonly property bool ready: !slides.loading

    color: Style.color.surface

    FileFixture {
        id: files
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "进度.pptx"
    }

    SlidesPreview {
        id: slides
        x: 14
        anchors.top: bar.bottom
        anchors.topMargin: 6
        width: parent.width - 28
        height: parent.height - bar.height - 12
        url: files.shapeSlides("进度.pptx")
    }
}
