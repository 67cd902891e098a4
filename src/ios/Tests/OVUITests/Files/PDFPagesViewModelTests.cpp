/*
 * Checks a PDF page model and the canvas that takes its size from it, using documents generated
 * into temporary folders. The model loads as soon as its URL is set, so each test reads counts,
 * labels or sizes straight afterwards. Page moves and zoom steps then change its state, and the
 * canvas works out its size from the page shape, the zoom and a fit width, capped by pixel limits.
 */
#include "PDFPagesViewModelTests.h"

#include "Files/PDFCanvas.h"
#include "Files/PDFPagesViewModel.h"
#include "Support/PDFSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Returns an empty URL when the file cannot be opened or fully written. Leaving the function
// closes the file, so the bytes are on disk before a model opens it.
QUrl written(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace

void PDFPagesViewModelTests::opensOnlyReadableUnlockedDocuments_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::newRow("three pages") << pdfsupport::document(3) << 3;
    QTest::newRow("one page") << pdfsupport::document(1) << 1;
    QTest::newRow("locked") << pdfsupport::document(2, true) << 0;
    // Has a PDF header and an end marker but no pages between them: the header alone must not
    // count as a document.
    QTest::newRow("not a pdf") << QByteArray("%PDF-1.4\n% 登录页\n%%EOF\n") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void PDFPagesViewModelTests::opensOnlyReadableUnlockedDocuments() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QTemporaryDir folder;
    PDFPagesViewModel model;
    // A count of -1 means that no document was set yet, unlike 0, the result of a failed load.
    QCOMPARE(model.count(), -1);
    QVERIFY(!model.failed());
    model.setUrl(written(folder, "a.pdf", bytes));
    QCOMPARE(model.count(), count);
    QCOMPARE(model.failed(), count == 0);
    // The text is the same for documents that open, so failed() has to decide whether it applies.
    QCOMPARE(model.failureText(), QStringLiteral("文档已加密或无法预览。"));
    QCOMPARE(model.pageSize().isEmpty(), count == 0);
}

void PDFPagesViewModelTests::pagesStayWithinTheDocument() {
    QTemporaryDir folder;
    PDFPagesViewModel model;
    model.setUrl(written(folder, "a.pdf", pdfsupport::document(12)));
    QCOMPARE(model.pageLabel(), QStringLiteral("1 / 12"));
    QCOMPARE(model.widestLabel(), QStringLiteral("12 / 12"));
    QVERIFY(!model.canGoBack());
    QVERIFY(model.canGoForward());
    QSignalSpy changed(&model, &PDFPagesViewModel::changed);
    // Pages count from zero here: with 12 of them the range is 0 to 11, so -1 and 12 are ignored
    // without a signal.
    model.move(-1);
    model.move(12);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.page(), 0);
    model.move(11);
    QCOMPARE(model.pageLabel(), QStringLiteral("12 / 12"));
    QVERIFY(model.canGoBack());
    QVERIFY(!model.canGoForward());
    // The target is absolute: 8 gives page 9, even coming from the last page.
    model.move(8);
    QCOMPARE(model.pageLabel(), QStringLiteral("9 / 12"));
    QCOMPARE(model.widestLabel(), QStringLiteral("12 / 12"));

    // Another document starts on its first page.
    model.setUrl(written(folder, "b.pdf", pdfsupport::document(1)));
    QCOMPARE(model.pageLabel(), QStringLiteral("1 / 1"));
    QVERIFY(!model.canGoBack());
    QVERIFY(!model.canGoForward());
}

void PDFPagesViewModelTests::zoomStepsAndFitsAgain() {
    QTemporaryDir folder;
    PDFPagesViewModel model;
    model.setUrl(written(folder, "a.pdf", pdfsupport::document(2)));
    QCOMPARE(model.zoom(), 1.0);
    model.larger();
    model.larger();
    QVERIFY(model.zoom() > 1.5);
    model.fit();
    QCOMPARE(model.zoom(), 1.0);
    // Twenty steps have to reach the lower limit, where one more changes nothing.
    for (int i = 0; i < 20; ++i)
        model.smaller();
    QVERIFY(model.zoom() > 0);
    const double smallest = model.zoom();
    model.smaller();
    QCOMPARE(model.zoom(), smallest);
}

void PDFPagesViewModelTests::pagesStayWithinTheirPixelBudget_data() {
    QTest::addColumn<QByteArray>("pageBox");
    QTest::addColumn<int>("zoomSteps");
    QTest::addColumn<bool>("keepsItsSize");
    const QByteArray a4 = "/MediaBox [0 0 595 842]";
    QTest::newRow("A4 fitted") << a4 << 0 << true;
    // The largest zoom is 8, so 390 becomes 3,120 × about 4,415 pixels: 13.8 million, still under
    // 16,777,216.
    QTest::newRow("A4 at the largest zoom") << a4 << 20 << true;
    // 390 × 78,000 pixels at a width of 390.
    QTest::newRow("a narrow tall page") << QByteArray("/MediaBox [0 0 3 600]") << 0 << false;
    QTest::newRow("a page of 3 × 14,400 points")
        << QByteArray("/MediaBox [0 0 3 14400]") << 0 << false;
    QTest::newRow("the same page zoomed in") << QByteArray("/MediaBox [0 0 3 14400]") << 3 << false;
    // 3,120 × 9,360 pixels: both sides within 16,384, the whole past 16 megapixels.
    QTest::newRow("a page of 1 × 3 at the largest zoom")
        << QByteArray("/MediaBox [0 0 100 300]") << 20 << false;
    QTest::newRow("a wide page at the largest zoom")
        << QByteArray("/MediaBox [0 0 14400 3]") << 20 << true;
    // Rotation swaps the sides to 3 × 600, which again asks for 78,000 pixels of height.
    QTest::newRow("a wide page turned upright")
        << QByteArray("/MediaBox [0 0 600 3] /Rotate 90") << 0 << false;
    // The crop box gives the shape; by its media box this page would keep its size.
    QTest::newRow("a tall crop box")
        << QByteArray("/MediaBox [0 0 595 842] /CropBox [0 0 3 600]") << 0 << false;
    QTest::newRow("a page thinner than a point")
        << QByteArray("/MediaBox [0 0 0.001 14400]") << 0 << false;
}

void PDFPagesViewModelTests::pagesStayWithinTheirPixelBudget() {
    QFETCH(QByteArray, pageBox);
    QFETCH(int, zoomSteps);
    QFETCH(bool, keepsItsSize);
    QTemporaryDir folder;
    PDFPagesViewModel model;
    model.setUrl(written(folder, "a.pdf", pdfsupport::document(1, false, pageBox)));
    QCOMPARE(model.count(), 1);
    for (int step = 0; step < zoomSteps; ++step)
        model.larger();
    // Declared after the model it points to, so it is destroyed first.
    PDFCanvas canvas;
    canvas.setModel(&model);
    canvas.setFitWidth(390);
    const QSizeF shown(canvas.implicitWidth(), canvas.implicitHeight());
    const QSizeF page = model.pageSize();
    // Still shown, in its own shape to the pixel, within 16 megapixels and 16,384 a side.
    QVERIFY(shown.width() > 0 && shown.height() > 0);
    QVERIFY2(shown.width() * shown.height() <= 16 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 × %2").arg(shown.width()).arg(shown.height())));
    QVERIFY(shown.width() <= 16384 && shown.height() <= 16384);
    QVERIFY(qAbs(shown.width() - shown.height() * page.width() / page.height()) <= 1);
    // A cap shrinks both sides, so a width of exactly 390 times the zoom shows that none applied.
    QCOMPARE(shown.width() == 390 * model.zoom(), keepsItsSize);
}

QTEST_MAIN(PDFPagesViewModelTests)
