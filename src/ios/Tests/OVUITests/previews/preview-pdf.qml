import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// A three-page PDF on its first page, with the page bar under it.
Rectangle {
    color: Style.color.surface

    FileFixture {
        id: files
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "登录页视觉稿.pdf"
    }

    PDFPages {
        x: 14
        anchors.top: bar.bottom
        anchors.topMargin: 6
        width: parent.width - 28
        height: parent.height - bar.height - 12
        url: files.pdf("登录页视觉稿.pdf", 3, false)
    }
}
