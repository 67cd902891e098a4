import QtQuick
import QtTest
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
        id: contentComponent

        PreviewContent {
            width: 390
            height: 600
        }
    }

    WallClockTestCase {
        name: "SafeHTML"
        when: windowShown

        // A page that tries everything a document may not do: run a script, load remote
        // images and style sheets, refresh itself away, submit a form, follow a link.
        function hostilePage() {
            const remote = files.recorderAddress;
            return "<title>原始</title><p lang=\"zh\">正文可见</p>"
                    + "<script>document.title = 'ran'; fetch('" + remote + "/fetch')</script>"
                    + "<img src=\"" + remote + "/a.png\" onerror=\"document.title='handler'\">"
                    + "<img alt=\"内嵌\" src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">"
                    + "<link rel=\"stylesheet\" href=\"" + remote + "/s.css\">"
                    + "<meta http-equiv=\"refresh\" content=\"0;url=" + remote + "/refresh\">"
                    + "<form id=\"f\" action=\"" + remote + "/form\" method=\"post\"><input name=\"q\"></form>"
                    + "<iframe src=\"" + remote + "/frame\"></iframe>"
                    + "<a href=\"" + remote + "/link\">链接</a>";
        }

        function test_aSanitisedPageShowsItsTextAndLoadsNothing() {
            const source = hostilePage();
            const content = createTemporaryObject(contentComponent, top, {
                "url": files.text("page.html", source),
                "hasSource": true,
                "source": source
            });
            compare(findChild(content, "previewContent.tabs").labels, ["网页", "正文", "源码"]);
            const web = findChild(content, "previewContent.web");
            verify(web.visible);
            const reading = findChild(content, "previewContent.readingText");
            compare(reading.text, "暂无可提取的正文，请切换至源码。");
            tryVerify(() => reading.text.indexOf("正文可见") >= 0, 30000);
            // The refresh was asked for and refused; the page stays where it is.
            tryVerify(() => web.item.refused >= 1, 30000);
            const view = findChild(web.item, "safeHTML.view");
            verify(String(view.url).startsWith("orvanta-page:"));
            verify(view.title !== "ran" && view.title !== "handler");
            compare(files.recordedConnections(), 0);

            // Tabs are chosen through the bar's selection here (their taps are tested with the text
            // tabs): a busy web engine can hold a tap long enough to make it a press-and-hold.
            const tabs = findChild(content, "previewContent.tabs");
            tabs.selected = 1;
            verify(findChild(content, "previewContent.reading").visible);
            verify(!web.visible);
            verify(reading.text.indexOf("链接") >= 0);
            tabs.selected = 2;
            compare(findChild(content, "previewContent.plain").text, source);
            compare(files.recordedConnections(), 0);
        }

        // A preview page hands over the copy's address, its text flag and its text one by
        // one, in whatever order its bindings run: the page is made with the text either way.
        function test_thePageWaitsForItsSource_data() {
            return [{
                    "tag": "flag first",
                    "order": ["url", "hasSource", "source"]
                }, {
                    "tag": "text first",
                    "order": ["url", "source", "hasSource"]
                }];
        }

        function test_thePageWaitsForItsSource(data) {
            const source = "<body style=\"background:#2f6fd6\"><p lang=\"zh\">分步到达的正文</p>";
            const values = {
                "url": files.text("steps.html", source),
                "hasSource": true,
                "source": source
            };
            const content = createTemporaryObject(contentComponent, top);
            for (const name of data.order)
                content[name] = values[name];
            const reading = findChild(content, "previewContent.readingText");
            tryVerify(() => reading.text.indexOf("分步到达的正文") >= 0, 30000);
            // And the tab draws the page, not a blank view.
            const view = findChild(findChild(content, "previewContent.web").item, "safeHTML.view");
            tryVerify(() => Qt.colorEqual(grabImage(view).pixel(view.width / 2, view.height - 4),
                                          "#2f6fd6"), 30000);
        }

        function test_anHtmlFileWithoutTextIsNeverLoaded() {
            const content = createTemporaryObject(contentComponent, top, {
                "url": files.text("big.htm", "<p>x</p>"),
                "hasSource": false
            });
            verify(!findChild(content, "previewContent.tabs").visible);
            verify(!findChild(content, "previewContent.web").active);
            compare(findChild(content, "previewContent.notice").text, "网页过大或编码不支持。");
        }

        // The page's text grows with the app's text size, as every other text does.
        function test_thePageGrowsWithTheTextSize() {
            const source = "<p lang=\"zh\">正文</p>";
            const content = createTemporaryObject(contentComponent, top, {
                "url": files.text("grow.html", source),
                "hasSource": true,
                "source": source
            });
            const web = findChild(content, "previewContent.web");
            tryVerify(() => web.item !== null);
            const view = findChild(web.item, "safeHTML.view");
            const standard = view.zoomFactor;
            Environment.textSize = Environment.Accessibility5;
            verify(view.zoomFactor > standard * 1.5, String(view.zoomFactor));
            Environment.textSize = Environment.Large;
            compare(view.zoomFactor, standard);
        }
    }
}
