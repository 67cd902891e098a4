/*
 * Drives a slides preview view model without a web view, by handing it the replies a page would
 * send and checking the state and signals that follow. Tests of counting, moving, zooming and the
 * index strip call shown() or moved() directly with made-up results. Tests of conversion write a
 * deck to a temporary folder, call setUrl() and wait for pageUrl() to fill or the stage to change.
 * A page URL alone leaves the model loading: it takes a result with a usable count to reach the
 * slides, while a bad one leads to the fallback stage.
 */
#include "SlidesPreviewViewModelTests.h"

#include "Files/SlidesPreviewViewModel.h"
#include "Support/DeckSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineNavigationRequest>

using Stage = SlidesPreviewViewModel::Stage;

namespace {

// Builds the reply of the canvas as a map. The count is a QVariant so that rows can also pass a
// fraction or a string where a whole number belongs.
QVariantMap result(const QVariant& count, const QVariant& text = QString()) {
    return {{"count", count}, {"text", text}};
}

//! A viewer whose canvas showed its first slide with `count` slides.
void showFirst(SlidesPreviewViewModel& model, int count) {
    model.shown(result(count));
}

// Returns an empty URL when the deck could not be written. Callers declare the folder before the
// model, so the folder is destroyed last and the file stays in place while the model exists.
QUrl written(const QTemporaryDir& folder, const QString& name, const decksupport::Parts& parts) {
    const QString path = folder.filePath(name);
    return decksupport::write(path, parts) ? QUrl::fromLocalFile(path) : QUrl();
}

} // namespace

void SlidesPreviewViewModelTests::theFirstSlidesResultGivesTheCount_data() {
    QTest::addColumn<QVariant>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("three slides") << QVariant(result(3)) << 3 << "";
    // A whole number held as a double counts, as script numbers may arrive that way; 2.5 below
    // does not and gives 0.
    QTest::newRow("with overlapping text") << QVariant(result(2.0, "甲\n乙")) << 2 << "甲\n乙";
    // QVariant would turn 7 into "7", so the expected empty text shows that the type is checked
    // rather than converted. The count still stands.
    QTest::newRow("text that is no string") << QVariant(result(2, 7)) << 2 << "";
    QTest::newRow("no slides") << QVariant(0) << 0 << "";
    QTest::newRow("a count of zero") << QVariant(result(0)) << 0 << "";
    QTest::newRow("a fractional count") << QVariant(result(2.5)) << 0 << "";
    QTest::newRow("a count written as text") << QVariant(result("3")) << 0 << "";
    QTest::newRow("no count") << QVariant(QVariantMap{{"text", "x"}}) << 0 << "";
    QTest::newRow("an error") << QVariant() << 0 << "";
}

// A count of 0 stands for every refused reply, and the bar, the stage and the text link must all
// agree with it. The page label is checked only with slides, and starts at "1 / count".
void SlidesPreviewViewModelTests::theFirstSlidesResultGivesTheCount() {
    QFETCH(QVariant, reply);
    QFETCH(int, count);
    QFETCH(QString, text);
    SlidesPreviewViewModel model;
    QVERIFY(model.loading());
    model.shown(reply);
    QCOMPARE(model.count(), count);
    QCOMPARE(model.overlappingText(), text);
    QCOMPARE(model.textLinkShown(), !text.isEmpty());
    QCOMPARE(model.barShown(), count > 0);
    QCOMPARE(model.stage(), count > 0 ? Stage::Slides : Stage::Fallback);
    if (count > 0)
        QCOMPARE(model.pageLabel(), "1 / " + QString::number(count));
}

// A move has two halves: move() emits the target with the current count, and moved() brings both
// back with the page's result. The move holds only if the result's count equals the one sent out,
// here 3 and 3.
void SlidesPreviewViewModelTests::aMoveKeepsTheCountItBeganWith() {
    SlidesPreviewViewModel model;
    QSignalSpy requests(&model, &SlidesPreviewViewModel::moveRequested);
    QSignalSpy home(&model, &SlidesPreviewViewModel::scrolledHome);
    model.move(1);
    QCOMPARE(requests.count(), 0); // nothing shown yet
    showFirst(model, 3);
    QVERIFY(model.canGoForward() && !model.canGoBack());
    // With three slides the valid pages are 0 to 2, so -1 and 3 lie just outside and must emit
    // nothing.
    for (const int outside : {-1, 3})
        model.move(outside);
    QCOMPARE(requests.count(), 0);
    model.move(2);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toInt(), 2);
    QCOMPARE(requests.at(0).at(1).toInt(), 3);
    // Zooms in first, so that the 1.0 expected after the move proves a reset.
    model.larger();
    model.moved(2, 3, result(3, "重叠"));
    QCOMPARE(model.page(), 2);
    QCOMPARE(model.pageLabel(), "3 / 3");
    QCOMPARE(model.textPageTitle(), "第 3 页文字");
    QCOMPARE(model.overlappingText(), "重叠");
    QCOMPARE(model.zoom(), 1.0);
    QCOMPARE(home.count(), 1);
    QVERIFY(!model.canGoForward() && model.canGoBack());
    // A page whose count changed under the move no longer shows what the viewer knows.
    model.moved(0, 3, result(4));
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.stage(), Stage::Fallback);
}

// Conversion finishes later than setUrl() returns, so the test keeps the event loop running until
// the URL appears. The model must still be loading then, because no slide count has come in.
void SlidesPreviewViewModelTests::aPresentationIsConvertedIntoAPage() {
    QTemporaryDir folder;
    SlidesPreviewViewModel model;
    QSignalSpy page(&model, &SlidesPreviewViewModel::pageUrlChanged);
    model.setUrl(written(folder, "deck.pptx",
                         decksupport::deck({{decksupport::textBox(2, 0, 0, 100, 100, {"一"})}})));
    QTRY_VERIFY(!model.pageUrl().isEmpty());
    QCOMPARE(model.pageUrl().scheme(), "orvanta-page");
    QCOMPARE(page.count(), 1);
    QVERIFY(model.loading());
    QCOMPARE(model.compatibleNote(), QString());
    // Only a failed load of the page itself shows no slides.
    model.loaded(QUrl("https://example.com/"), false);
    QVERIFY(model.loading());
    model.loaded(model.pageUrl(), false);
    QCOMPARE(model.count(), 0);
}

void SlidesPreviewViewModelTests::aRefusedPptxTriesItsCopyOnceThenFallsBack() {
    QTemporaryDir folder;
    SlidesPreviewViewModel model;
    // The upper-case suffix must be treated like a lower-case one. The note is what tells that the
    // copy, not the file itself, is being shown.
    model.setUrl(written(folder, "兼容.PPTX", decksupport::brokenDeck({"一", "二"})));
    QTRY_VERIFY(!model.pageUrl().isEmpty());
    QCOMPARE(model.compatibleNote(), "兼容预览 · 下载和分享保留原件");
    QVERIFY(model.loading());
    showFirst(model, 2);
    QCOMPARE(model.count(), 2);
    // The copy fails to show too: no second attempt, the quick preview of the file itself.
    model.shown(0);
    QCOMPARE(model.stage(), Stage::Fallback);
}

// The broken content is of the same kind as in the .PPTX test, so the suffix alone makes the
// difference: no copy, no page URL and no note.
void SlidesPreviewViewModelTests::aRefusedPptGoesStraightToTheQuickPreview() {
    QTemporaryDir folder;
    SlidesPreviewViewModel model;
    model.setUrl(written(folder, "旧.ppt", decksupport::brokenDeck({"一"})));
    QTRY_COMPARE(model.stage(), Stage::Fallback);
    QVERIFY(model.pageUrl().isEmpty());
    QCOMPARE(model.compatibleNote(), QString());
}

void SlidesPreviewViewModelTests::zoomStaysBetweenFitAndItsLargest() {
    SlidesPreviewViewModel model;
    model.smaller();
    QCOMPARE(model.zoom(), 1.0);
    model.larger();
    QCOMPARE(model.zoom(), 1.4);
    model.larger();
    QVERIFY(qFuzzyCompare(model.zoom(), 1.96));
    model.smaller();
    QVERIFY(qFuzzyCompare(model.zoom(), 1.4));
    // Each step multiplies by 1.4, so ten more from 1.4 would pass 40; the result must stop at
    // 5.0.
    for (int step = 0; step < 10; ++step)
        model.larger();
    QCOMPARE(model.zoom(), 5.0);
    model.fit();
    QCOMPARE(model.zoom(), 1.0);
}

// The expected steps fit the smaller of 20 and height / count: 300 / 5 = 60 gives 20, 300 / 30
// gives 10, and 300 / 100 gives 3, which is dense. The index is y / step rounded down and kept
// within the slides: 25 / 20 gives 1, 95 / 10 gives 9, and 400 / 20 = 20 is held at 4.
void SlidesPreviewViewModelTests::theIndexStripPicksTheSlideUnderTheFinger_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("dense");
    QTest::addColumn<int>("index");
    QTest::newRow("above the first dot") << 5 << 300.0 << -40.0 << 20.0 << false << 0;
    QTest::newRow("on the second dot") << 5 << 300.0 << 25.0 << 20.0 << false << 1;
    QTest::newRow("below the last dot") << 5 << 300.0 << 400.0 << 20.0 << false << 4;
    QTest::newRow("a short strip") << 30 << 300.0 << 95.0 << 10.0 << false << 9;
    QTest::newRow("too many slides") << 100 << 300.0 << 0.0 << 3.0 << true << 0;
}

void SlidesPreviewViewModelTests::theIndexStripPicksTheSlideUnderTheFinger() {
    QFETCH(int, count);
    QFETCH(double, height);
    QFETCH(double, y);
    QFETCH(double, step);
    QFETCH(bool, dense);
    QFETCH(int, index);
    SlidesPreviewViewModel model;
    model.setCompactHeight(true);
    showFirst(model, count);
    QVERIFY(model.indexShown());
    model.setStripHeight(height);
    QCOMPARE(model.step(), step);
    QCOMPARE(model.dense(), dense);
    QCOMPARE(model.activeDot(), 0);
    // Hovering moves the active dot without asking for a page. Releasing sets hovering back to -1
    // and emits one request, even when the index is 0, the page already shown.
    model.hover(y);
    QCOMPARE(model.hovering(), index);
    QCOMPARE(model.activeDot(), index);
    QSignalSpy requests(&model, &SlidesPreviewViewModel::moveRequested);
    model.release(y);
    QCOMPARE(model.hovering(), -1);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toInt(), index);
}

// Both the address and the type must fit: a reload or a step through history is refused even for
// the model's own page.
void SlidesPreviewViewModelTests::onlyTheProgrammaticLoadOfThePageNavigates_data() {
    QTest::addColumn<bool>("ownPage");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("allowed");
    using Request = QWebEngineNavigationRequest;
    QTest::newRow("the page, loaded") << true << int(Request::TypedNavigation) << true;
    QTest::newRow("the page, other") << true << int(Request::OtherNavigation) << true;
    QTest::newRow("the page, reloaded") << true << int(Request::ReloadNavigation) << false;
    QTest::newRow("the page, by history") << true << int(Request::BackForwardNavigation) << false;
    QTest::newRow("a link") << false << int(Request::LinkClickedNavigation) << false;
    QTest::newRow("a form") << false << int(Request::FormSubmittedNavigation) << false;
    QTest::newRow("a redirect") << false << int(Request::RedirectNavigation) << false;
    QTest::newRow("elsewhere") << false << int(Request::TypedNavigation) << false;
}

void SlidesPreviewViewModelTests::onlyTheProgrammaticLoadOfThePageNavigates() {
    QFETCH(bool, ownPage);
    QFETCH(int, type);
    QFETCH(bool, allowed);
    QTemporaryDir folder;
    SlidesPreviewViewModel model;
    // Before any page exists pageUrl() is empty too, so an empty address must not pass merely by
    // being equal to it.
    QVERIFY(!model.allowsNavigation(QUrl(), int(QWebEngineNavigationRequest::TypedNavigation)));
    model.setUrl(written(folder, "deck.pptx", decksupport::deck({{}})));
    QTRY_VERIFY(!model.pageUrl().isEmpty());
    const QUrl url = ownPage ? model.pageUrl() : QUrl("https://example.com/");
    QCOMPARE(model.allowsNavigation(url, type), allowed);
}

QTEST_MAIN(SlidesPreviewViewModelTests)
