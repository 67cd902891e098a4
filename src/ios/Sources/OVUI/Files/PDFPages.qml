import QtQuick
import QtQuick.Layouts
import Orvanta.UI
import Orvanta.Media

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
        // Room around the page for its edge and shadow.
        readonly property real inset: 8
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: !model.failed
        clip: true
        contentWidth: Math.max(width, canvas.width + 2 * inset)
        contentHeight: Math.max(height, canvas.height + 2 * inset)
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            anchors.fill: parent
            color: Style.color.canvas
        }

        // A white page would melt into the light canvas without its edge and shadow.
        SoftShadow {
            visible: canvas.height > 0
            x: canvas.x - margin
            y: canvas.y + 1 - margin
            width: canvas.width + 2 * margin
            height: canvas.height + 2 * margin
            blur: 4
            color: Style.faded("black", 0.16)
        }

        PDFCanvas {
            id: canvas
            objectName: "pdfPages.page"
            x: Math.round(Math.max(flick.inset, (flick.width - width) / 2))
            y: flick.inset
            // Whole pixels keep the edge crisp.
            width: Math.round(implicitWidth)
            height: Math.round(implicitHeight)
            model: model
            fitWidth: flick.width - 2 * flick.inset
        }

        Rectangle {
            objectName: "pdfPages.edge"
            visible: canvas.height > 0
            x: canvas.x - border.width
            y: canvas.y - border.width
            width: canvas.width + 2 * border.width
            height: canvas.height + 2 * border.width
            color: "transparent"
            border.width: 1
            border.color: Style.color.pageEdge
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
