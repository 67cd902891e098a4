import QtQuick
import QtTest
import QtWebEngine
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: top

    width: 390
    height: 700

    FileFixture {
        id: files
    }

    Component {
        id: slidesComponent

        SlidesPreview {
            width: 390
            height: 600
        }
    }

    WallClockTestCase {
        name: "SlidesPreview"
        when: windowShown

        // What the page shows, read by a script of the test's own in the application world.
        function inspect(view, script) {
            let result;
            let done = false;
            view.runJavaScript(script, WebEngineScript.ApplicationWorld, value => {
                result = value;
                done = true;
            });
            tryVerify(() => done, 30000);
            return result;
        }

        function shownSlide(view) {
            return inspect(view, "(function () {"
                           + "const page = Array.from(document.querySelectorAll('body > div.slide'))"
                           + ".find(page => page.style.display === '');"
                           + "const text = page.children[0].firstElementChild;"
                           + "return { text: page.innerText, transform: page.style.transform,"
                           + " background: getComputedStyle(page).backgroundColor,"
                           + " textTransform: text.style.transform, origin: text.style.transformOrigin,"
                           + " shown: document.querySelectorAll('body > div.slide:not([style*=\"display: none\"])').length };"
                           + "})()");
        }

        function slides(url) {
            const preview = createTemporaryObject(slidesComponent, top, {
                "url": url
            });
            const bar = findChild(preview, "slides.bar");
            tryVerify(() => bar.visible, 30000);
            return preview;
        }

        function test_aDeckPagesForwardAndBackWithItsOverlapTextPage() {
            const preview = slides(files.slides("季度汇报.pptx"));
            const label = findChild(preview, "pageBar.label");
            compare(label.text, "1 / 3");
            const view = findChild(preview, "slides.canvas");
            verify(String(view.url).startsWith("orvanta-page:"));
            let slide = shownSlide(view);
            compare(slide.shown, 1);
            verify(slide.text.indexOf("甲方文字") >= 0);
            verify(slide.transform.startsWith("scale("));

            // The two boxes on one frame: the slide's text on a page of its own.
            const link = findChild(preview, "slides.textLink");
            verify(link.visible);
            mouseClick(link);
            const textPage = findChild(preview, "slides.textPage");
            tryVerify(() => textPage.opened);
            const text = findChild(textPage.contentItem, "slide.text");
            verify(text.text.indexOf("甲方文字") >= 0 && text.text.indexOf("乙方文字") >= 0);
            compare(textPage.title, "第 1 页文字");
            mouseClick(findChild(textPage.contentItem, "slideText.back"));
            tryVerify(() => !textPage.visible);

            mouseClick(findChild(preview, "pageBar.next"));
            tryCompare(label, "text", "2 / 3", 30000);
            verify(!link.visible);
            slide = shownSlide(view);
            // Text taller than its box is shrunk from its top-left corner to fit.
            verify(slide.textTransform.startsWith("scale(0."));
            compare(slide.origin, "left top");

            mouseClick(findChild(preview, "pageBar.next"));
            tryCompare(label, "text", "3 / 3", 30000);
            verify(!findChild(preview, "pageBar.next").enabled);
            // A slide without a background of its own is shown on white.
            compare(shownSlide(view).background, "rgb(255, 255, 255)");
            verify(!link.visible);
            // Its picture comes from the package itself.
            tryVerify(() => inspect(view, "document.querySelector('img').naturalWidth") === 4, 30000);

            // Zooming enlarges the canvas, fit and a move return it to the view's size.
            const fitted = view.width;
            mouseClick(findChild(preview, "pageBar.larger"));
            tryVerify(() => view.width > fitted * 1.3);
            mouseClick(findChild(preview, "pageBar.fit"));
            tryCompare(view, "width", fitted);
            mouseClick(findChild(preview, "pageBar.larger"));
            tryVerify(() => view.width > fitted);

            mouseClick(findChild(preview, "pageBar.previous"));
            tryCompare(label, "text", "2 / 3", 30000);
            tryCompare(view, "width", fitted);
            mouseClick(findChild(preview, "pageBar.previous"));
            tryCompare(label, "text", "1 / 3", 30000);
            tryVerify(() => link.visible);
            verify(!findChild(preview, "pageBar.previous").enabled);
        }

        function test_aResizedViewFitsTheSlideAgain() {
            const preview = slides(files.slides("宽窄.pptx"));
            const view = findChild(preview, "slides.canvas");
            const before = shownSlide(view).transform;
            preview.width = 300;
            tryVerify(() => shownSlide(view).transform !== before, 30000);
            verify(shownSlide(view).transform.startsWith("scale("));
        }

        function cleanup() {
            Environment.colorScheme = Environment.Light;
        }

        function luma(color) {
            return 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b;
        }

        function test_aSlideShowsItsEdge_data() {
            return [
                { "tag": "light", "scheme": Environment.Light },
                { "tag": "dark", "scheme": Environment.Dark }
            ];
        }

        // Beside and above the white slide, something set apart from the canvas is drawn.
        function test_aSlideShowsItsEdge(data) {
            Environment.colorScheme = data.scheme;
            // 400 points wide, the 16:9 slide stands on whole pixels.
            const preview = createTemporaryObject(slidesComponent, top, {
                "url": files.slides("季度汇报.pptx"),
                "width": 400
            });
            tryVerify(() => findChild(preview, "slides.bar").visible, 30000);
            const view = findChild(preview, "slides.canvas");
            // The page's own fit, run for the size the page has now.
            const measure = () => inspect(view, "(function () {"
                                  + "if (window.onresize) window.onresize();"
                                  + "const page = Array.from(document.querySelectorAll('body > div.slide'))"
                                  + ".find(page => page.style.display === '');"
                                  + "const rect = page.getBoundingClientRect();"
                                  + "return { left: rect.left, top: rect.top, width: rect.width, height: rect.height,"
                                  + " pageWidth: document.body.clientWidth, pageHeight: document.body.clientHeight };"
                                  + "})()");
            // The slide is fitted again while the bars around it settle: it is measured once the
            // page has the canvas's size.
            let slide = null;
            tryVerify(() => {
                slide = measure();
                return Math.abs(slide.pageWidth - view.width) < 1
                        && Math.abs(slide.pageHeight - view.height) < 1;
            }, 10000, "the page to take the canvas's size");
            waitForRendering(preview);
            const image = grabImage(preview);
            const canvas = luma(Style.color.canvas);
            // The two pixels beyond the slide's left and top edges.
            const edges = [[view.mapToItem(preview, slide.left, slide.top + slide.height / 2), -1, 0],
                           [view.mapToItem(preview, slide.left + slide.width / 2, slide.top), 0, -1]];
            for (const [point, dx, dy] of edges) {
                const x = Math.floor(point.x), y = Math.floor(point.y);
                verify(x + 2 * dx >= 0 && y + 2 * dy >= 0, "outside the view: " + point);
                const edge = [1, 2].map(step => luma(image.pixel(x + step * dx, y + step * dy)));
                const apart = Math.max(...edge.map(value => Math.abs(value - canvas)));
                verify(apart >= 0.08, "edge " + edge + " on canvas " + canvas + " at " + point);
            }
        }

        // Where the dark columns of the shown slide's middle row begin, in the preview's pixels.
        function darkColumns(preview, view) {
            const slide = inspect(view, "(function () {"
                                  + "const page = Array.from(document.querySelectorAll('body > div.slide'))"
                                  + ".find(page => page.style.display === '');"
                                  + "const rect = page.getBoundingClientRect();"
                                  + "return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };"
                                  + "})()");
            waitForRendering(preview);
            const image = grabImage(preview);
            const start = view.mapToItem(preview, slide.left, slide.top + slide.height / 2);
            const end = view.mapToItem(preview, slide.left + slide.width, slide.top + slide.height / 2);
            const y = Math.floor(start.y);
            const starts = [];
            let dark = false;
            for (let x = Math.max(0, Math.ceil(start.x) + 1); x < Math.min(image.width, Math.floor(end.x) - 1); ++x) {
                const now = luma(image.pixel(x, y)) < 0.5;
                if (now && !dark)
                    starts.push(x);
                dark = now;
            }
            return starts;
        }

        // A line that stands across two pixels may darken the first or the second, so one gap
        // may be a pixel off; their mean is the pitch.
        function verifyPitch(starts, pitch) {
            verify(starts.length >= 10, "dark columns at " + starts);
            for (let at = 1; at < starts.length; ++at)
                verify(Math.abs(starts[at] - starts[at - 1] - pitch) <= 1, "dark columns at " + starts);
            const mean = (starts[starts.length - 1] - starts[0]) / (starts.length - 1);
            verify(Math.abs(mean - pitch) < 0.1, "dark columns at " + starts);
        }

        // A pattern's tile is eight of the screen's pixels, at the fitted size and zoomed in.
        function test_aPatternKeepsTheScreensPixelsWhateverTheZoom() {
            const preview = createTemporaryObject(slidesComponent, top, {
                "url": files.patternSlides("花纹.pptx"),
                "width": 400
            });
            tryVerify(() => findChild(preview, "slides.bar").visible, 30000);
            const view = findChild(preview, "slides.canvas");
            tryVerify(() => darkColumns(preview, view).length >= 10, 10000, "the pattern to be drawn");
            verifyPitch(darkColumns(preview, view), 8);
            const fitted = view.width;
            mouseClick(findChild(preview, "pageBar.larger"));
            tryVerify(() => view.width > fitted * 1.3);
            tryVerify(() => inspect(view, "document.body.clientWidth") > fitted * 1.3, 10000,
                      "the page to take the canvas's size");
            verifyPitch(darkColumns(preview, view), 8);
        }

        function test_aBrokenDeckShowsOnceRepairedWithItsNote() {
            const preview = slides(files.brokenSlides("兼容.pptx"));
            const note = findChild(preview, "slides.compatibleNote");
            verify(note.visible);
            compare(note.text, "兼容预览 · 下载和分享保留原件");
            compare(findChild(preview, "pageBar.label").text, "1 / 2");
            verify(shownSlide(findChild(preview, "slides.canvas")).text.indexOf("兼容第一页") >= 0);
        }

        function test_aPhoneHeldSidewaysShowsTheIndexStrip() {
            const preview = slides(files.slides("横屏.pptx", 5));
            preview.compactHeight = true;
            const strip = findChild(preview, "slides.index");
            tryVerify(() => strip.visible);
            verify(!findChild(preview, "slides.bar").visible);
            const items = findChild(preview, "slides.barItems");
            verify(items.visible);
            // The controls stand clear of the screen's edges.
            const corner = items.mapToItem(preview, 0, 0);
            verify(corner.x >= 8 && corner.y >= 8, "at " + corner.x + ", " + corner.y);
            const menu = findChild(preview, "slides.zoomMenu");
            compare(menu.Accessible.name, "缩放，第 1 页，共 5 页");
            // Dragging below the last dot picks the last slide.
            mousePress(strip, 22, 2);
            mouseMove(strip, 22, strip.height + 40);
            tryVerify(() => findChild(preview, "slides.index.badge").visible);
            mouseRelease(strip, 22, strip.height + 40);
            tryCompare(menu.Accessible, "name", "缩放，第 5 页，共 5 页", 30000);
            verify(!findChild(preview, "slides.index.badge").visible);
        }

        function test_aLongDeckHeldSidewaysScrollsItsIndex() {
            const preview = slides(files.slides("长.pptx", 100));
            preview.height = 390;
            preview.compactHeight = true;
            const list = findChild(preview, "slides.index.list");
            tryVerify(() => list.visible);
            verify(!findChild(preview, "slides.index").visible);
            // Each dot is a button of its own, 22 points high, in a list that scrolls.
            tryVerify(() => list.contentHeight > list.height);
            const dot = findChild(list, "slides.index.5");
            compare(dot.height, 22);
            compare(dot.Accessible.name, "第 6 页");
            mouseClick(dot);
            tryCompare(findChild(preview, "slides.zoomMenu").Accessible, "name",
                       "缩放，第 6 页，共 100 页", 30000);
            verify(dot.active);
        }
    }
}
