import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// A PDF one page at a time with the page bar under it; a locked or unreadable file shows one
// line instead.
ColumnLayout {
    id: root

    property alias url: model.url

    spacing: 0

    PDFPagesViewModel {
        id: model
    }

    Text {
        objectName: "pdfPages.failure"
        Layout.fillWidth: true
        visible: model.failed
        text: model.failureText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: Style.color.muted
    }

    Flickable {
        id: flick
        objectName: "pdfPages.canvas"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: !model.failed
        clip: true
        contentWidth: Math.max(width, canvas.width)
        contentHeight: Math.max(height, canvas.height)
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            anchors.fill: parent
            color: Style.color.canvas
        }

        PDFCanvas {
            id: canvas
            objectName: "pdfPages.page"
            x: Math.max(0, (flick.width - width) / 2)
            width: implicitWidth
            height: implicitHeight
            model: model
            fitWidth: flick.width
        }
    }

    PageBar {
        objectName: "pdfPages.bar"
        Layout.fillWidth: true
        visible: model.count > 0
        page: model.page
        count: model.count
        pageLabel: model.pageLabel
        widestLabel: model.widestLabel
        canGoBack: model.canGoBack
        canGoForward: model.canGoForward
        onMove: index => model.move(index)
        onSmaller: model.smaller()
        onLarger: model.larger()
        onFit: model.fit()
    }
}
