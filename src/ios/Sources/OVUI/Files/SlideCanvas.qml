import QtQuick
import QtWebEngine
import Orvanta.UI
import Orvanta.Media
import Orvanta.Web

// The converted slides in a web view that can only show them: no page script, no data kept,
// nothing loaded but the page, no way off it. The page script runs outside the page's own world;
// zooming enlarges the view inside a flickable about the point in the middle of the view, so the
// slide stays sharp, in view, and can be panned.
Item {
    id: root

    property SlidesPreviewViewModel model

    DocumentProfile {
        id: profile
        pages: root.model ? root.model.pages : null
    }

    Flickable {
        id: flick
        objectName: "slides.view"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        readonly property real zoom: root.model ? root.model.zoom : 1

        onZoomChanged: flick.zoomAboutTheMiddle()
        onWidthChanged: flick.zoomAboutTheMiddle()
        onHeightChanged: flick.zoomAboutTheMiddle()

        // The content grows or shrinks to the zoom; what stood in the middle of the view stays
        // there, within the content's bounds.
        function zoomAboutTheMiddle() {
            const middleX = flick.contentWidth > 0 ? (flick.contentX + flick.width / 2) / flick.contentWidth : 0.5;
            const middleY = flick.contentHeight > 0 ? (flick.contentY + flick.height / 2) / flick.contentHeight : 0.5;
            flick.contentWidth = flick.width * flick.zoom;
            flick.contentHeight = flick.height * flick.zoom;
            flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width, middleX * flick.contentWidth - flick.width / 2));
            flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, middleY * flick.contentHeight - flick.height / 2));
        }

        WebEngineView {
            id: web
            objectName: "slides.canvas"
            width: flick.contentWidth
            height: flick.contentHeight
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
