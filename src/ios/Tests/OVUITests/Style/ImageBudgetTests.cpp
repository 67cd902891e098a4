#include "Style/ImageBudgetTests.h"

#include "Style/ImageBudget.h"
#include "Support/PDFSupport.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <limits>

using Fit = ImageBudget::Fit;
Q_DECLARE_METATYPE(ImageBudget::Fit)

namespace {

QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray svg(int width, int height) {
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' "
                          "viewBox='0 0 %1 %2'><rect width='%1' height='%2' fill='red'/></svg>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

QByteArray pdfPage(int width, int height) {
    return pdfsupport::document(1, false,
                                "/MediaBox [0 0 " + QByteArray::number(width) + ' ' +
                                    QByteArray::number(height) + ']');
}

} // namespace

void ImageBudgetTests::boundedSizes_data() {
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QSize>("bounded");
    QTest::newRow("small stays") << QSizeF(390, 844) << QSize(390, 844);
    QTest::newRow("at both bounds") << QSizeF(16384, 1024) << QSize(16384, 1024);
    // Under 16,384 a side, over 16 megapixels: the megapixel bound alone shrinks it.
    QTest::newRow("over the pixels only") << QSizeF(8192, 8192) << QSize(4096, 4096);
    QTest::newRow("a side too long") << QSizeF(390, 1'872'000) << QSize(3, 16384);
    QTest::newRow("fractions round down") << QSizeF(100.9, 50.9) << QSize(100, 50);
    QTest::newRow("a sliver keeps a pixel") << QSizeF(0.2, 40) << QSize(1, 40);
    QTest::newRow("nothing") << QSizeF(0, 40) << QSize();
    QTest::newRow("negative") << QSizeF(-5, 40) << QSize();
    QTest::newRow("not a number") << QSizeF(std::numeric_limits<double>::quiet_NaN(), 40)
                                  << QSize();
    QTest::newRow("infinite") << QSizeF(std::numeric_limits<double>::infinity(), 40) << QSize();
}

void ImageBudgetTests::boundedSizes() {
    QFETCH(QSizeF, size);
    QTEST(ImageBudget::bounded(size), "bounded");
}

void ImageBudgetTests::decodedWithinTheBudget_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<Fit>("fit");
    QTest::addColumn<QSize>("size");
    // The 440-byte page of 3 x 14,400 points, whatever its name, fitted to the quick preview's
    // width alone (a box as tall as the page asks): 16,384 pixels tall at most.
    QTest::newRow("tall PDF page, width alone")
        << pdfPage(3, 14'400) << QSize(390, 100'000'000) << Fit::Fill << QSize(3, 16384);
    QTest::newRow("tall PDF page in the page's box")
        << pdfPage(3, 14'400) << QSize(390, 600) << Fit::Fill << QSize(1, 600);
    QTest::newRow("tall PDF page covering a chip")
        << pdfPage(3, 14'400) << QSize(76, 76) << Fit::Cover << QSize(3, 16384);
    QTest::newRow("wide PDF page at its own size")
        << pdfPage(8000, 8000) << QSize() << Fit::Within << QSize(4096, 4096);
    QTest::newRow("tall SVG, width alone")
        << svg(3, 14'400) << QSize(390, 100'000'000) << Fit::Fill << QSize(3, 16384);
    QTest::newRow("thumbnail of a tall SVG")
        << svg(3, 14'400) << QSize(400, 400) << Fit::Within << QSize(1, 400);
    QTest::newRow("PNG within a box")
        << png(800, 400) << QSize(400, 400) << Fit::Within << QSize(400, 200);
    QTest::newRow("small PNG keeps its size")
        << png(40, 20) << QSize(400, 400) << Fit::Within << QSize(40, 20);
    QTest::newRow("small PNG filled")
        << png(40, 20) << QSize(400, 400) << Fit::Fill << QSize(400, 200);
    QTest::newRow("PNG header declaring 30,000 a side")
        << png(30, 30).replace(QByteArray::fromHex("0000001e0000001e"),
                               QByteArray::fromHex("0000753000007530"))
        << QSize() << Fit::Within << QSize();
    QTest::newRow("a PDF that says no size")
        << QByteArray("%PDF-1.4\n1 0 obj") << QSize(76, 76) << Fit::Cover << QSize();
    QTest::newRow("no picture") << QByteArray("hello") << QSize(76, 76) << Fit::Cover << QSize();
}

void ImageBudgetTests::decodedWithinTheBudget() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, box);
    QFETCH(Fit, fit);
    QFETCH(QSize, size);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const std::optional<QImage> image = ImageBudget::read(buffer, box, fit);
    QCOMPARE(image.has_value(), size.isValid());
    if (!image)
        return;
    QCOMPARE(image->size(), size);
    QVERIFY(double(image->width()) * image->height() <= ImageBudget::kMaxPixels);
}

QTEST_MAIN(ImageBudgetTests)
