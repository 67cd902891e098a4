import QtQuick
import QtWebEngine
import Orvanta.UI
import Orvanta.Web

// An HTML file as a page that can only show itself; once loaded, its visible text is reported
// for the reading tab.
Item {
    id: root

    property alias source: model.source
    property alias refused: model.refused

    //! The page's visible text, as the text script gave it (not always a string).
    signal readableText(var text)

    SafeHTMLViewModel {
        id: model
    }

    DocumentProfile {
        id: profile
        pages: model.pages
    }

    WebEngineView {
        id: web
        objectName: "safeHTML.view"
        anchors.fill: parent
        profile: profile
        url: model.pageUrl
        zoomFactor: Style.font.bodyScale
        settings.javascriptEnabled: false
        settings.javascriptCanOpenWindows: false
        settings.javascriptCanAccessClipboard: false
        settings.pluginsEnabled: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.localStorageEnabled: false
        settings.autoLoadIconsForPage: false
        settings.hyperlinkAuditingEnabled: false
        settings.dnsPrefetchEnabled: false
        settings.pdfViewerEnabled: false
        onNavigationRequested: request => {
            if (model.allowsNavigation(request.url))
                request.accept();
            else
                request.reject();
        }
        onLoadingChanged: request => {
            if (request.status !== WebEngineView.LoadSucceededStatus)
                return;
            web.runJavaScript(model.textScript(), WebEngineScript.ApplicationWorld,
                              text => root.readableText(text));
        }
    }
}
