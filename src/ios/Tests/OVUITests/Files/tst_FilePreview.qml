import QtQuick
import QtQuick.Controls
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: top

    width: 390
    height: 844

    StoreFixture {
        id: fixture
    }

    FileFixture {
        id: files
    }

    Component {
        id: contentComponent

        PreviewContent {
            width: 390
            height: 600
        }
    }

    Component {
        id: pdfComponent

        PDFPages {
            width: 390
            height: 600
        }
    }

    Component {
        id: rowComponent

        FileRow {
            width: 360
        }
    }

    WallClockTestCase {
        name: "FilePreview"
        when: windowShown

        function test_aMarkdownFileOpensRenderedAndItsSourceTabShowsTheRawText() {
            const text = "# 标题\n\n正文**加粗**";
            const content = createTemporaryObject(contentComponent, top, {
                "url": files.text("说明.MD", text),
                "hasSource": true,
                "source": text
            });
            const tabs = findChild(content, "previewContent.tabs");
            verify(tabs.visible);
            compare(tabs.labels, ["预览", "源码"]);
            const markdown = findChild(content, "previewContent.markdown");
            const plain = findChild(content, "previewContent.plain");
            verify(markdown.visible);
            verify(!plain.visible);
            // Rendered: a heading block, then a paragraph.
            tryVerify(() => findChild(markdown, "markdown.block.1") !== null);
            compare(findChild(markdown, "markdown.block.0").modelData.kind, 1);
            compare(findChild(markdown, "markdown.block.1").modelData.kind, 0);
            mouseClick(findChild(content, "previewContent.tabs.1"));
            verify(!markdown.visible);
            verify(plain.visible);
            compare(plain.text, text);
            // A text that fits shows no scroll bar, on either tab.
            const bar = findChild(content, "previewContent.text").ScrollBar.vertical;
            tryVerify(() => bar.size >= 1, 5000, "a bar of size " + bar.size);
            mouseClick(findChild(content, "previewContent.tabs.0"));
            tryVerify(() => bar.size >= 1, 5000, "a bar of size " + bar.size);
        }

        function test_aJsonFileIsPrettyOnPreviewAndVerbatimInSource() {
            const text = "{\"a\":1}";
            const content = createTemporaryObject(contentComponent, top, {
                "url": files.text("a.json", text),
                "hasSource": true,
                "source": text
            });
            const plain = findChild(content, "previewContent.plain");
            compare(plain.text, "{\n    \"a\": 1\n}");
            mouseClick(findChild(content, "previewContent.tabs.1"));
            compare(plain.text, text);
        }

        function test_aFileWithoutARendererShowsItsLine() {
            const content = createTemporaryObject(contentComponent, top, {
                "url": files.text("README", "x"),
                "hasSource": false
            });
            verify(!findChild(content, "previewContent.tabs").visible);
            const notice = findChild(content, "previewContent.notice");
            verify(notice.visible);
            compare(notice.text, "此格式无法预览。");
        }

        function test_anImageOpensInTheQuickPreview() {
            const content = createTemporaryObject(contentComponent, top, {
                "url": files.image("图.png", 40, 20, "#3366cc"),
                "hasSource": false
            });
            tryVerify(() => findChild(content, "quickPreview.image") !== null);
            const image = findChild(content, "quickPreview.image");
            verify(image.visible);
            tryCompare(image, "status", BoundedImage.Ready);
            // Decoded for the page's width, not at the file's own size.
            verify(image.decodedSize.width <= Math.ceil(image.width * Screen.devicePixelRatio));
        }

        // Qt's image reader goes by content: a PDF named as a picture is shown as a PDF.
        function test_aPdfNamedAsAnImageOpensInThePdfViewer() {
            const content = createTemporaryObject(contentComponent, top, {
                "url": files.pdf("长页.png", 1, false),
                "hasSource": false
            });
            tryVerify(() => findChild(content, "quickPreview.pdf") !== null);
            const pdf = findChild(content, "quickPreview.pdf");
            tryVerify(() => pdf.status === Loader.Ready);
            verify(!findChild(content, "quickPreview.image").visible);
        }

        function cleanup() {
            Environment.colorScheme = Environment.Light;
        }

        function luma(color) {
            return 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b;
        }

        function test_aPdfPageShowsItsEdge_data() {
            return [
                { "tag": "light", "scheme": Environment.Light },
                { "tag": "dark", "scheme": Environment.Dark }
            ];
        }

        // Beside and below the white page, something set apart from the canvas is drawn.
        function test_aPdfPageShowsItsEdge(data) {
            Environment.colorScheme = data.scheme;
            const viewer = createTemporaryObject(pdfComponent, top, {
                "url": files.pdf("a.pdf", 1, false)
            });
            const page = findChild(viewer, "pdfPages.page");
            tryVerify(() => page.height > 0);
            waitForRendering(viewer);
            const image = grabImage(viewer);
            const canvas = luma(Style.color.canvas);
            // The two pixels beyond the page's left and bottom edges.
            const edges = [[page.mapToItem(viewer, 0, page.height / 2), -1, 0],
                           [page.mapToItem(viewer, page.width / 2, page.height - 1), 0, 1]];
            for (const [point, dx, dy] of edges) {
                const x = Math.floor(point.x), y = Math.floor(point.y);
                verify(x + 2 * dx >= 0 && y + 2 * dy < viewer.height, "outside the view: " + point);
                const edge = [1, 2].map(step => luma(image.pixel(x + step * dx, y + step * dy)));
                const apart = Math.max(...edge.map(value => Math.abs(value - canvas)));
                verify(apart >= 0.08, "edge " + edge + " on canvas " + canvas + " at " + point);
            }
        }

        function test_aPdfPagesForwardAndBackAndZooms() {
            const viewer = createTemporaryObject(pdfComponent, top, {
                "url": files.pdf("a.pdf", 3, false)
            });
            const label = findChild(viewer, "pageBar.label");
            const previous = findChild(viewer, "pageBar.previous");
            const next = findChild(viewer, "pageBar.next");
            const page = findChild(viewer, "pdfPages.page");
            compare(label.text, "1 / 3");
            verify(!previous.enabled);
            verify(next.enabled);
            verify(page.height > 0);
            mouseClick(next);
            mouseClick(next);
            compare(label.text, "3 / 3");
            verify(!next.enabled);
            mouseClick(previous);
            compare(label.text, "2 / 3");
            const fitted = page.width;
            mouseClick(findChild(viewer, "pageBar.larger"));
            verify(page.width > fitted);
            mouseClick(findChild(viewer, "pageBar.fit"));
            compare(page.width, fitted);
            mouseClick(findChild(viewer, "pageBar.smaller"));
            verify(page.width < fitted);
            verify(!findChild(viewer, "pdfPages.failure").visible);
            const zoom = findChild(viewer, "pageBar.zoom");
            compare(zoom.y, 0);
            viewer.width = 200;
            verify(zoom.y > 0);
        }

        function test_aLockedPdfShowsOnlyItsLine() {
            const viewer = createTemporaryObject(pdfComponent, top, {
                "url": files.pdf("locked.pdf", 2, true)
            });
            const failure = findChild(viewer, "pdfPages.failure");
            verify(failure.visible);
            compare(failure.text, "文档已加密或无法预览。");
            verify(!findChild(viewer, "pdfPages.bar").visible);
            verify(!findChild(viewer, "pdfPages.canvas").visible);
        }

        function test_aWordDocumentConvertsToThePdfViewer() {
            if (!files.officeAvailable()) {
                // scripts/deps installs both: in CI a missing tool fails the case.
                verify(!files.runsInCI(), "LibreOffice or bubblewrap is not installed");
                skip("LibreOffice or bubblewrap is not installed");
            }
            const content = createTemporaryObject(contentComponent, top, {
                "url": files.docx("周报.docx", "本周进展"),
                "hasSource": false
            });
            tryVerify(() => findChild(content, "conversion.pdf") !== null);
            const viewer = findChild(content, "conversion.pdf");
            tryVerify(() => viewer.visible, 60000);
            const label = findChild(viewer, "pageBar.label");
            tryVerify(() => label.visible);
            compare(label.text, "1 / 1");
            verify(!findChild(content, "conversion.failure").visible);
        }

        function test_aRowShowsItsFileAndOpensItsPreview() {
            const row = createTemporaryObject(rowComponent, top, {
                "store": fixture.store,
                "file": files.artifact("报告.final.MD", "task-7", true, 2048),
                "origin": "撰写节点",
                "showOrigin": true
            });
            compare(findChild(row, "fileRow.name").text, "报告.final.MD");
            compare(findChild(row, "fileRow.meta.0").text, "结果文件");
            compare(findChild(row, "fileRow.meta.1").text, "MD");
            compare(findChild(row, "fileRow.meta.2").text, "2 KB");
            compare(findChild(row, "fileRow.meta.3").text, "撰写节点");
            verify(findChild(row, "fileRow.chevron").visible);
            mouseClick(row);
            // The fixture's server refuses the download: the page shows its failure and retry.
            tryVerify(() => findChild(Overlay.overlay, "filePreview.retry") !== null
                      && findChild(Overlay.overlay, "filePreview.retry").visible);
            compare(findChild(Overlay.overlay, "filePreview.originText").text, "节点 / 撰写节点");
            verify(findChild(Overlay.overlay, "filePreview.failure").text !== "");
            mouseClick(findChild(Overlay.overlay, "filePreview.back"));
            tryVerify(() => findChild(Overlay.overlay, "filePreview.retry") === null);
        }

        function test_aTeamFileOutsideTheTeamsIsRefusedInThePage() {
            const row = createTemporaryObject(rowComponent, top, {
                "store": fixture.store,
                "file": files.teamFile("ops", "ops", ["设计", "a.pdf"], 38),
                "inList": true
            });
            compare(findChild(row, "fileRow.meta.0").text, "ops");
            verify(!findChild(row, "fileRow.chevron").visible);
            mouseClick(row);
            tryVerify(() => findChild(Overlay.overlay, "deniedPreview.back") !== null
                      && findChild(Overlay.overlay, "deniedPreview.back").visible);
            compare(findChild(Overlay.overlay, "deniedPreview.banner").text, "当前账号无权查看此文件。");
            mouseClick(findChild(Overlay.overlay, "deniedPreview.back"));
            tryVerify(() => findChild(Overlay.overlay, "deniedPreview.back") === null);
        }
    }
}
