import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// An image in the quick preview, fitted to the page.
Rectangle {
    color: Style.color.surface

    FileFixture {
        id: files
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "截图.png"
    }

    PreviewContent {
        x: 14
        anchors.top: bar.bottom
        anchors.topMargin: 6
        width: parent.width - 28
        height: parent.height - bar.height - 12
        url: files.image("截图.png", 640, 400, "#5b8def")
        hasSource: false
    }
}
