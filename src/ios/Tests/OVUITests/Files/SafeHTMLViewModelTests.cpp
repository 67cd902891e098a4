/*
 * Checks how HTML source becomes a locked-down page and which addresses may load it. The page is
 * compared byte for byte as head, source and tail; the model then serves it under an address of
 * its own through its "pages" object and counts every navigation it refuses. The last test covers
 * the other end, where the text a page reports reaches PreviewContentViewModel, or a fixed message
 * takes its place.
 */
#include "SafeHTMLViewModelTests.h"

#include "Files/PreviewContentViewModel.h"
#include "Files/SafeHTMLViewModel.h"
#include "Web/WebContent.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The order inside and around the head matters. A policy in a meta element governs only what
// follows it, so it has to precede the source, and the first charset declaration is the one a
// browser uses.
const QByteArray head =
    "<!doctype html>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" "
    "content=\"default-src 'none'; style-src 'unsafe-inline'; img-src data:\">\n<meta "
    "name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
const QByteArray tail = "\n<style>:lang(zh):not(code, pre, svg *) { font-family: \"PingFang "
                        "SC\", \"Hiragino Sans GB\", system-ui, sans-serif !important }</style>";

} // namespace

void SafeHTMLViewModelTests::thePageIsTheFixedHeadTheSourceAndTheFontRule_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("empty") << "";
    QTest::newRow("fragment") << "<p lang=\"zh\">正文</p>";
    QTest::newRow("script kept as text of the page") << "<script>alert(1)</script>";
    // This source brings its own doctype and a gbk charset. Both are left in place, since the
    // fixed head in front of them has already declared UTF-8.
    QTest::newRow("complete document")
        << "<!doctype html><html><head><meta charset=\"gbk\"></head><body>x</body></html>";
    // Each of these characters takes three bytes in UTF-8, so the source alone is 900,000 bytes.
    QTest::newRow("large CJK page") << QString(300'000, QChar(u'汉'));
}

void SafeHTMLViewModelTests::thePageIsTheFixedHeadTheSourceAndTheFontRule() {
    QFETCH(QString, source);
    // The source goes in unchanged; the page's own head stays first.
    QCOMPARE(SafeHTMLViewModel::page(source), head + source.toUtf8() + tail);
}

void SafeHTMLViewModelTests::onlyThePagesOwnAddressMayLoad() {
    SafeHTMLViewModel model;
    QSignalSpy refused(&model, &SafeHTMLViewModel::refusedChanged);
    // Without a page nothing may load, not even the scheme's other addresses.
    QVERIFY(!model.allowsNavigation(QUrl("about:blank")));
    QVERIFY(!model.allowsNavigation(QUrl(QString(PageSource::scheme) + ":other")));
    // Each refusal raises the counter and emits refusedChanged once, which is why the spy is
    // attached before the first call.
    QCOMPARE(model.refused(), 2);
    QCOMPARE(refused.count(), 2);
    QVERIFY(!WebContent::Blocker::allows(QUrl("http://127.0.0.1/a.png")));
    QVERIFY(!WebContent::Blocker::allows(QUrl("file:///etc/passwd")));
    QVERIFY(!WebContent::Blocker::allows(QUrl("data:text/html,x")));
    // The blocker is asked without any model, so it cannot tell one view's page from another's and
    // lets the scheme through. Telling the addresses apart is left to the model and its page
    // source.
    QVERIFY(WebContent::Blocker::allows(QUrl(QString(PageSource::scheme) + ":page")));
}

// The first source wins: a second call to setSource changes nothing, so one model serves one page
// for its whole life.
void SafeHTMLViewModelTests::theSourceIsReadOnce() {
    SafeHTMLViewModel model;
    model.setSource("<p>一</p>");
    model.setSource("<p>二</p>");
    QCOMPARE(model.source(), QStringLiteral("<p>一</p>"));
}

void SafeHTMLViewModelTests::thePageIsServedUnderItsOwnAddressOnly() {
    SafeHTMLViewModel model;
    // No source yet: no page address either.
    QVERIFY(model.pageUrl().isEmpty());
    model.setSource("<p>一</p>");
    const QUrl address = model.pageUrl();
    QCOMPARE(address.scheme(), QString(PageSource::scheme));
    // The page source is reached by property name as a plain QObject, so a wrong name or type
    // yields null here and has to be checked before use.
    const auto* pages = qobject_cast<PageSource*>(model.property("pages").value<QObject*>());
    QVERIFY(pages);
    QCOMPARE(pages->page(address), SafeHTMLViewModel::page("<p>一</p>"));
    QCOMPARE(pages->page(QUrl(QString(PageSource::scheme) + ":other")), std::nullopt);
    // Another view's page has an address of its own.
    SafeHTMLViewModel other;
    // The source is the same text as above, which shows that the address is not derived from the
    // content alone.
    other.setSource("<p>一</p>");
    QVERIFY(other.pageUrl() != address);
    QCOMPARE(pages->page(other.pageUrl()), std::nullopt);
}

// Only a non-empty string counts as reading text. The number 3 is not turned into "3"; like an
// empty string or an invalid variant it leads to the message that there is no text to extract.
void SafeHTMLViewModelTests::aPageReportingNoTextKeepsTheReadingText_data() {
    QTest::addColumn<QVariant>("report");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << QVariant("正文") << "正文";
    QTest::newRow("empty text") << QVariant("") << "暂无可提取的正文，请切换至源码。";
    QTest::newRow("no result") << QVariant() << "暂无可提取的正文，请切换至源码。";
    QTest::newRow("a number") << QVariant(3) << "暂无可提取的正文，请切换至源码。";
}

void SafeHTMLViewModelTests::aPageReportingNoTextKeepsTheReadingText() {
    QFETCH(QVariant, report);
    QFETCH(QString, shown);
    PreviewContentViewModel content;
    content.setUrl(QUrl::fromLocalFile("/c/a.html"));
    content.setHasSource(true);
    content.report(report);
    QCOMPARE(content.readingShown(), shown);
}

QTEST_MAIN(SafeHTMLViewModelTests)
