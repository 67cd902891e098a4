import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI
import Orvanta.Media

// An office document or presentation as the PDF its sandboxed conversion made: progress while
// it converts, then the PDF viewer (with the compatibility note), or the line for what cannot
// be shown.
ColumnLayout {
    id: root

    property alias url: model.url
    property alias slides: model.slides

    spacing: 6

    DocumentConversionViewModel {
        id: model
    }

    RowLayout {
        objectName: "conversion.progress"
        visible: model.converting
        spacing: 8

        BusyIndicator {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            running: parent.visible
        }

        Text {
            objectName: "conversion.progressText"
            text: model.progressText
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.muted
        }
    }

    Text {
        objectName: "conversion.note"
        Layout.fillWidth: true
        visible: text !== ""
        text: model.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.meta
        color: Style.color.muted
    }

    PDFPages {
        objectName: "conversion.pdf"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: model.converted
        url: model.pdfUrl
    }

    Text {
        objectName: "conversion.failure"
        Layout.fillWidth: true
        visible: text !== ""
        text: model.failureText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: Style.color.muted
    }

    Item {
        Layout.fillHeight: true
        visible: !model.converted
    }
}
