pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtWebEngine
import Orvanta.UI
import Orvanta.Web

// The in-app preview of a web link: a bar with the host, reload, "打开原文" and close; under it
// the page in a throw-away web view that may go nowhere else, or for a DOI link the paper card.
Rectangle {
    id: root

    property alias link: model.link
    //! The paper card or the failure is shown: nothing is loading any more.
    readonly property bool settled: !model.loadingPaper

    signal closeRequested

    color: Style.color.surface

    ChatWebPreviewViewModel {
        id: model
    }

    PrivateProfile {
        id: pageProfile
    }

    RowLayout {
        id: bar
        x: 14
        width: parent.width - 28
        height: 56
        spacing: 8

        SymbolImage {
            name: "globe"
            size: Style.font.copy.pixelSize
            color: Style.color.muted
        }

        Text {
            objectName: "webPreview.host"
            Layout.fillWidth: true
            text: model.host
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font: Style.font.copy
            color: Style.color.ink
        }

        AbstractButton {
            objectName: "webPreview.reload"
            implicitWidth: 44
            implicitHeight: 44
            Accessible.role: Accessible.Button
            Accessible.name: "重新加载"
            onClicked: model.reload()

            SymbolImage {
                anchors.centerIn: parent
                name: "arrow.clockwise"
                size: 16
                color: Style.color.ink
            }
        }

        AbstractButton {
            objectName: "webPreview.open"
            implicitWidth: openLabel.implicitWidth + 8
            implicitHeight: 44
            Accessible.role: Accessible.Link
            Accessible.name: "打开原文"
            onClicked: model.openOriginal()

            Text {
                id: openLabel
                anchors.centerIn: parent
                text: "打开原文"
                font: Style.font.copy
                color: Style.color.actionPrimary
            }
        }

        AbstractButton {
            objectName: "webPreview.close"
            implicitWidth: 44
            implicitHeight: 44
            Accessible.role: Accessible.Button
            Accessible.name: "关闭网页"
            onClicked: root.closeRequested()

            SymbolImage {
                anchors.centerIn: parent
                name: "xmark"
                size: 16
                color: Style.color.ink
            }
        }
    }

    Hairline {
        id: divider
        anchors.top: bar.bottom
        width: parent.width
    }

    Item {
        id: content
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        Column {
            objectName: "webPreview.failure"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: model.failed
            spacing: 8

            SymbolImage {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "globe"
                size: 36
                color: Style.color.muted
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "暂时无法预览"
                font: Style.font.bar
                color: Style.color.ink
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "请重试或打开原文。"
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.muted
            }
        }

        // The page is made when there is one to show and goes with it; a Repeater, as this Qt's
        // Loader cannot make a component bound to this file.
        Repeater {
            objectName: "webPreview.page"
            model: model.pageShown ? 1 : 0

            WebEngineView {
                id: web

                // Declared, so that the Repeater's own "model" does not hide the preview's.
                required property int index

                anchors.fill: parent
                objectName: "webPreview.view"
                profile: pageProfile
                url: model.pageUrl
                settings.javascriptCanOpenWindows: false
                settings.javascriptCanAccessClipboard: false
                settings.localContentCanAccessFileUrls: false
                settings.pluginsEnabled: false
                settings.hyperlinkAuditingEnabled: false
                settings.pdfViewerEnabled: false
                onNavigationRequested: request => {
                    if (model.allowsNavigation(request.url))
                        request.accept();
                    else
                        request.reject();
                }
                // New windows are refused: the request is never taken up.
                onNewWindowRequested: request => {}
                onLoadingChanged: request => {
                    if (request.status === WebEngineView.LoadStartedStatus)
                        model.pageStarted();
                    else
                        model.pageFinished(request.status === WebEngineView.LoadSucceededStatus,
                                           request.status === WebEngineView.LoadStoppedStatus
                                           || request.errorCode === -3);
                }
            }
        }

        Column {
            objectName: "webPreview.loading"
            anchors.centerIn: parent
            visible: model.loadingPaper
            spacing: 8

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
            }

            Text {
                text: "正在加载论文信息…"
                font: Style.font.copy
                color: Style.color.muted
            }
        }

        Flickable {
            objectName: "webPreview.paper"
            anchors.fill: parent
            visible: model.paperShown
            contentHeight: paper.implicitHeight + 32
            clip: true

            ColumnLayout {
                id: paper
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                PaperText {
                    objectName: "paper.publication"
                    text: model.publicationLine
                    font: Style.font.meta
                    color: Style.color.muted
                }

                PaperText {
                    objectName: "paper.title"
                    text: model.title
                    font: Style.weighted(Style.font.heading, Font.Bold)
                }

                PaperText {
                    objectName: "paper.authors"
                    text: model.authors
                    font: Style.font.copy
                }

                PaperText {
                    objectName: "paper.doi"
                    text: model.doiLine
                    font: Style.font.meta
                    color: Style.color.muted
                }

                Hairline {
                    Layout.fillWidth: true
                }

                PaperText {
                    visible: model.hasSummary
                    text: "摘要"
                    font: Style.weighted(Style.font.copy, Font.Bold)
                }

                PaperText {
                    objectName: "paper.summary"
                    text: model.summary
                    font: Style.font.copy
                }

                PaperText {
                    text: "来源 · Crossref"
                    font: Style.font.meta
                    color: Style.color.muted
                }
            }
        }
    }
}
