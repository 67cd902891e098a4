import QtQuick
import QtWebEngine
import Orvanta.UI

// The converted slides in a web view that can only show them: no page script, no data kept,
// nothing loaded but the page, no way off it. The page script runs outside the page's own world;
// zooming enlarges the view inside a flickable, so the slide stays sharp and can be panned.
Item {
    id: root

    property SlidesPreviewViewModel model

    onModelChanged: if (model)
                        model.profile = profile

    WebEngineProfile {
        id: profile
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: web.width
        contentHeight: web.height
        boundsBehavior: Flickable.StopAtBounds

        WebEngineView {
            id: web
            objectName: "slides.canvas"
            width: flick.width * (root.model ? root.model.zoom : 1)
            height: flick.height * (root.model ? root.model.zoom : 1)
            profile: profile
            backgroundColor: "transparent"
            url: root.model ? root.model.pageUrl : ""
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
                if (root.model.allowsNavigation(request.url, request.navigationType))
                    request.accept();
                else
                    request.reject();
            }
            // The page script, outside the page's own world.
            function show(index, done) {
                runJavaScript(root.model.script(index, Style.color.pageEdge), root.model.scriptWorld, done);
            }

            onLoadingChanged: request => {
                if (request.status === WebEngineView.LoadSucceededStatus)
                    web.show(0, result => root.model.shown(result));
                else if (request.status === WebEngineView.LoadFailedStatus)
                    root.model.loaded(request.url, false);
            }
        }
    }

    // The slide's edge follows the colour scheme.
    Connections {
        target: Style.color

        function onChanged() {
            if (root.model && root.model.count > 0)
                web.show(root.model.page, () => {});
        }
    }

    Connections {
        target: root.model

        function onMoveRequested(index, keptCount) {
            web.show(index, result => root.model.moved(index, keptCount, result));
        }

        function onScrolledHome() {
            flick.contentX = 0;
            flick.contentY = 0;
        }
    }
}
