import QtQuick
import Orvanta.UI
import Orvanta.Fixtures

// A password-protected PDF: one line in place of the document and its bar.
Rectangle {
    color: Style.color.surface

    FileFixture {
        id: files
    }

    DetailBar {
        id: bar
        width: parent.width
        title: "合同.pdf"
    }

    PDFPages {
        x: 14
        anchors.top: bar.bottom
        anchors.topMargin: 6
        width: parent.width - 28
        height: parent.height - bar.height - 12
        url: files.pdf("合同.pdf", 2, true)
    }
}
