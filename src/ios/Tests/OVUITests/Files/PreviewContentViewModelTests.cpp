/*
 * Checks the state behind a file preview: which kind of view a file gets, which tabs and text go
 * with it, and how a failed download becomes an issue to show. The model combines the extension of
 * its URL, whether source text exists and the number of the selected tab, so the tests set these
 * first and read the result afterwards. FilePreviewIssue::from() is checked apart from the model,
 * with an exception and a flag for team files.
 */
#include "PreviewContentViewModelTests.h"

#include "Files/FilePreviewIssue.h"
#include "Files/PreviewContentViewModel.h"
#include "Store/LoginIssue.h"
#include "JSON/APIError.h"

#include <QSignalSpy>
#include <QTest>

using Kind = PreviewContentViewModel::Kind;

void PreviewContentViewModelTests::showsEachKindWithItsTabs_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<bool>("markdown");
    QTest::addColumn<QString>("notice");
    const QStringList textTabs{"预览", "源码"};
    // Extensions match in either case, which A.PDF and a.JSON below check too.
    QTest::newRow("markdown in capitals")
        << "/c/NOTES.MD" << true << int(Kind::Text) << textTabs << true << "";
    QTest::newRow("plain text") << "/c/a.txt" << true << int(Kind::Text) << textTabs << false << "";
    QTest::newRow("html") << "/c/a.html" << true << int(Kind::Web)
                          << QStringList{"网页", "正文", "源码"} << false << "";
    // A web page needs its text: without it the file gets a notice and no tabs.
    QTest::newRow("htm without text") << "/c/a.htm" << false << int(Kind::Notice) << QStringList{}
                                      << false << "网页过大或编码不支持。";
    QTest::newRow("pdf in capitals")
        << "/c/A.PDF" << false << int(Kind::PDF) << QStringList{} << false << "";
    // Available text outweighs the .pdf extension, so such a file is shown as text. HTML with text
    // stays a web page.
    QTest::newRow("pdf given text")
        << "/c/a.pdf" << true << int(Kind::Text) << textTabs << false << "";
    QTest::newRow("pptx") << "/c/a.pptx" << false << int(Kind::Slides) << QStringList{} << false
                          << "";
    QTest::newRow("image") << "/c/a.png" << false << int(Kind::Quick) << QStringList{} << false
                           << "";
    QTest::newRow("nothing to show") << "/c/README" << false << int(Kind::Notice) << QStringList{}
                                     << false << "此格式无法预览。";
}

void PreviewContentViewModelTests::showsEachKindWithItsTabs() {
    QFETCH(QString, file);
    QFETCH(bool, text);
    QFETCH(int, kind);
    QFETCH(QStringList, tabs);
    QFETCH(bool, markdown);
    QFETCH(QString, notice);
    PreviewContentViewModel model;
    model.setUrl(QUrl::fromLocalFile(file));
    model.setHasSource(text);
    model.setSource(text ? QStringLiteral("# 标题") : QString());
    QCOMPARE(int(model.kind()), kind);
    QCOMPARE(model.tabLabels(), tabs);
    QCOMPARE(model.markdown(), markdown);
    QCOMPARE(model.notice(), notice);
    // The source tab always shows the text as it is.
    model.setMode(1);
    QVERIFY(!model.markdown());
    QCOMPARE(model.shownText(), text ? QStringLiteral("# 标题") : QString());
}

void PreviewContentViewModelTests::jsonIsPrettyPrintedOnlyOnItsPreviewTab_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown");
    QTest::newRow("json preview") << "/c/a.JSON"
                                  << R"({"a":[1,"二"]})" << 0
                                  << "{\n    \"a\": [\n        1,\n        \"二\"\n    ]\n}";
    QTest::newRow("json source") << "/c/a.json"
                                 << R"({"a":[1,"二"]})" << 1 << R"({"a":[1,"二"]})";
    // Text that cannot be parsed is shown unchanged instead of leaving the preview empty.
    QTest::newRow("json that does not parse") << "/c/a.json"
                                              << "{\"a\":" << 0 << "{\"a\":";
    // The content is valid JSON, but the extension decides.
    QTest::newRow("txt is never reformatted") << "/c/a.txt"
                                              << R"({"a":1})" << 0 << R"({"a":1})";
    QTest::newRow("html source tab") << "/c/a.html"
                                     << "<p>一</p>" << 2 << "<p>一</p>";
}

void PreviewContentViewModelTests::jsonIsPrettyPrintedOnlyOnItsPreviewTab() {
    QFETCH(QString, file);
    QFETCH(QString, source);
    QFETCH(int, mode);
    QFETCH(QString, shown);
    PreviewContentViewModel model;
    model.setUrl(QUrl::fromLocalFile(file));
    model.setHasSource(true);
    model.setSource(source);
    model.setMode(mode);
    QCOMPARE(model.shownText(), shown);
}

void PreviewContentViewModelTests::readingTextKeepsTheLastNonEmptyReport() {
    PreviewContentViewModel model;
    model.setUrl(QUrl::fromLocalFile("/c/a.html"));
    model.setHasSource(true);
    model.setMode(1);
    QVERIFY(model.readingText());
    QVERIFY(!model.webPage());
    // Nothing was reported yet, so a hint to switch to the source takes the place of the text.
    QCOMPARE(model.readingShown(), QStringLiteral("暂无可提取的正文，请切换至源码。"));
    // Created after the setup, so it counts only the signals of the two reports.
    QSignalSpy changed(&model, &PreviewContentViewModel::changed);
    model.setReadable("正文一");
    // An empty report is dropped without a signal, so it cannot wipe out text that was already
    // extracted.
    model.setReadable("");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.readingShown(), QStringLiteral("正文一"));
    model.setMode(0);
    QVERIFY(model.webPage());
    model.setMode(1);
    // The text belongs to the model and not to the tab, so it survives a switch to the web page
    // and back.
    QCOMPARE(model.readingShown(), QStringLiteral("正文一"));
}

void PreviewContentViewModelTests::failedDownloadsBecomeIssues_data() {
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<bool>("team");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const auto retry = int(FilePreviewIssue::Kind::Retry);
    const auto http = [](int status) {
        return std::make_exception_ptr(APIError::http(status, ""));
    };
    QTest::newRow("404") << http(404) << false << retry << "文件不存在或当前账号不可见。";
    QTest::newRow("404 team") << http(404) << true << retry << "文件不存在或当前账号不可见。";
    // Denied and Dashboard carry no message of their own; the kind says it all.
    QTest::newRow("403") << http(403) << false << int(FilePreviewIssue::Kind::Denied) << "";
    // The flag matters for 401: a team file leads to Dashboard, while the next row stays an
    // ordinary Retry.
    QTest::newRow("401 team") << http(401) << true << int(FilePreviewIssue::Kind::Dashboard) << "";
    QTest::newRow("401 workspace") << http(401) << false << retry << connectionMessage(http(401));
    // 204 and 299 are success codes, so an error carrying one means the file did not arrive whole,
    // and the connection message would mislead.
    QTest::newRow("204") << http(204) << false << retry << "文件下载不完整，请重新下载。";
    QTest::newRow("299") << http(299) << true << retry << "文件下载不完整，请重新下载。";
    QTest::newRow("500") << http(500) << false << retry << connectionMessage(http(500));
    const auto transport =
        std::make_exception_ptr(TransportError(QNetworkReply::ConnectionRefusedError, "refused"));
    QTest::newRow("transport") << transport << false << retry << connectionMessage(transport);
    const auto invalid = std::make_exception_ptr(APIError::invalidAddress());
    QTest::newRow("unsafe name") << invalid << false << retry << connectionMessage(invalid);
}

void PreviewContentViewModelTests::failedDownloadsBecomeIssues() {
    QFETCH(std::exception_ptr, error);
    QFETCH(bool, team);
    QFETCH(int, kind);
    QFETCH(QString, message);
    const FilePreviewIssue issue = FilePreviewIssue::from(error, team);
    QCOMPARE(int(issue.kind), kind);
    QCOMPARE(issue.message, message);
    // Rows that take their expected text from connectionMessage() would also match if both sides
    // were empty, so a Retry is checked for having a message at all.
    QVERIFY(kind != int(FilePreviewIssue::Kind::Retry) || !message.isEmpty());
}

QTEST_MAIN(PreviewContentViewModelTests)
