import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The content of a local copy by file kind: the text tabs, or the PDF, slide or quick preview,
// or one line for what cannot be shown.
ColumnLayout {
    id: root

    property alias url: model.url
    property alias hasSource: model.hasSource
    property alias source: model.source
    //! The tab shown first.
    property alias mode: model.mode
    //! A phone held sideways: slides take the whole width.
    property bool compactHeight
    //! An HTML page's visible text, once the page has loaded and given it.
    readonly property string readable: model.readable

    spacing: 6

    PreviewContentViewModel {
        id: model
    }

    Tabs {
        objectName: "previewContent.tabs"
        Layout.fillWidth: true
        visible: model.tabLabels.length > 0
        labels: model.tabLabels
        selected: model.mode
        onSelectedChanged: model.mode = selected
    }

    ScrollView {
        objectName: "previewContent.text"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: model.kind === PreviewContentViewModel.Text
                 || (model.kind === PreviewContentViewModel.Web && model.mode >= 2)
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        TextEdit {
            objectName: "previewContent.plain"
            width: parent.width
            visible: !model.markdown
            readOnly: true
            selectByMouse: true
            text: visible ? model.shownText : ""
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            font: Style.monospaced(Style.font.copy)
            color: Style.color.ink
        }

        MarkdownContent {
            objectName: "previewContent.markdown"
            width: parent.width
            visible: model.markdown
            text: visible ? model.shownText : ""
        }
    }

    // The page is made once, from the text it has then: it waits until every binding of the
    // change that asks for it has run, so that the text has arrived with its flag.
    Timer {
        id: pageDue
        interval: 0
        onTriggered: page.active = model.webPage
    }

    Connections {
        target: model
        function onChanged() {
            if (model.webPage)
                pageDue.restart();
            else
                page.active = false;
        }
    }

    Component.onCompleted: page.active = model.webPage

    Loader {
        id: page
        objectName: "previewContent.web"
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: false
        visible: active
        // Named by its file, so that the preview is made without the page: its web view's module
        // and the web engine load with the first page shown.
        source: "SafeHTML.qml"
        onLoaded: {
            item.source = model.source;
            item.readableText.connect(model.report);
        }
    }

    ScrollView {
        objectName: "previewContent.reading"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: model.readingText
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        TextEdit {
            objectName: "previewContent.readingText"
            width: parent.width
            readOnly: true
            selectByMouse: true
            text: model.readingShown
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font: Style.font.copy
            color: Style.color.ink
        }
    }

    // The PDF and slide viewers are named by their files, so that the preview is made without
    // them: the media module and QtPdf load with the first one shown.
    Loader {
        objectName: "previewContent.pdf"
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: model.kind === PreviewContentViewModel.PDF
        visible: active
        source: "PDFPages.qml"
        onLoaded: item.url = Qt.binding(() => model.url)
    }

    Loader {
        objectName: "previewContent.slides"
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: model.kind === PreviewContentViewModel.Slides
        visible: active
        source: "SlidesPreview.qml"
        onLoaded: {
            item.url = model.url;
            item.compactHeight = Qt.binding(() => root.compactHeight);
        }
    }

    QuickPreview {
        objectName: "previewContent.quick"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: model.kind === PreviewContentViewModel.Quick
        url: visible ? model.url : ""
    }

    Text {
        objectName: "previewContent.notice"
        Layout.fillWidth: true
        visible: text !== ""
        text: model.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: Style.color.muted
    }
}
