#include "IconsTests.h"

#include "Style/Icons.h"
#include "Style/ParsedDrawings.h"
#include "Style/ResourceFiles.h"
#include "Style/SymbolImage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

void IconsTests::everySymbolHasABundledFile() {
    const QStringList symbols = Icons::symbols();
    QVERIFY(symbols.size() > 50);
    for (const QString& symbol : symbols) {
        QFile file(Icons::file(symbol));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(symbol));
        QSvgRenderer renderer(file.readAll());
        QVERIFY2(renderer.isValid(), qPrintable(symbol));
    }
}

void IconsTests::symbolsTheViewsNameAreKnown_data() {
    QTest::addColumn<QString>("symbol");
    for (const auto* symbol :
         {"bubble.left", "person.2", "briefcase", "wifi.exclamationmark", "chevron.left", "xmark",
          "paperplane", "magnifyingglass", "person.crop.circle", "qrcode.viewfinder", "stop.fill",
          "checkmark.circle.fill", "wrench.and.screwdriver", "square.and.arrow.up"})
        QTest::newRow(symbol) << QString::fromLatin1(symbol);
}

void IconsTests::symbolsTheViewsNameAreKnown() {
    QFETCH(QString, symbol);
    QVERIFY(QFile::exists(Icons::file(symbol)));
    QVERIFY(Icons::source(symbol).startsWith(QStringLiteral("qrc:/")));
}

void IconsTests::unknownSymbolsHaveNoFile() {
    QVERIFY(Icons::file(QStringLiteral("no.such.symbol")).isEmpty());
    QVERIFY(Icons::source(QStringLiteral("no.such.symbol")).isEmpty());
    QVERIFY(Icons::file(QString()).isEmpty());
}

void IconsTests::tintingReplacesTheCurrentColour() {
    const QByteArray svg = R"(<svg fill="currentColor"><path fill="currentColor"/></svg>)";
    const QByteArray tinted = SymbolImage::tinted(svg, QColor(0x5e646d));
    QVERIFY(!tinted.contains("currentColor"));
    QCOMPARE(tinted.count("#5e646d"), 2);
}

namespace {

QByteArray symbolFile(const QString& symbol) {
    QFile file(Icons::file(symbol));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage blank() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

//! The symbol drawn in `color` by the shared drawings, after it was drawn in `before`.
QImage drawnAfter(const QByteArray& svg, const QColor& before, const QColor& color) {
    QImage first = blank();
    QPainter earlier(&first);
    ParsedDrawings::render(&earlier, SymbolImage::tinted(svg, before), QRectF(0, 0, 32, 32));
    earlier.end();
    QImage image = blank();
    QPainter painter(&image);
    ParsedDrawings::render(&painter, SymbolImage::tinted(svg, color), QRectF(0, 0, 32, 32));
    painter.end();
    return image;
}

//! The same symbol parsed afresh for this one drawing.
QImage drawnAlone(const QByteArray& svg, const QColor& color) {
    QImage image = blank();
    QPainter painter(&image);
    QSvgRenderer(SymbolImage::tinted(svg, color)).render(&painter, QRectF(0, 0, 32, 32));
    painter.end();
    return image;
}

} // namespace

void IconsTests::aSymbolIsDrawnInEachColourAskedFor_data() {
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QColor>("before");
    QTest::addColumn<QColor>("color");
    QTest::newRow("xmark, red then blue") << "xmark" << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("xmark, blue then red") << "xmark" << QColor(Qt::blue) << QColor(Qt::red);
    QTest::newRow("paperplane, ink then accent")
        << "paperplane" << QColor(0x1c1c1e) << QColor(0x2f6fed);
    QTest::newRow("stop.fill, the same colour twice")
        << "stop.fill" << QColor(0x5e646d) << QColor(0x5e646d);
}

// Drawings are parsed once and kept: each colour of a symbol is still its own drawing, and a
// kept one draws exactly what parsing it afresh draws.
void IconsTests::aSymbolIsDrawnInEachColourAskedFor() {
    QFETCH(QString, symbol);
    QFETCH(QColor, before);
    QFETCH(QColor, color);
    const QByteArray svg = symbolFile(symbol);
    QVERIFY(!svg.isEmpty());
    const QImage drawn = drawnAfter(svg, before, color);
    QVERIFY(drawn != blank());
    QCOMPARE(drawn, drawnAlone(svg, color));
}

void IconsTests::anImageThatIsNoDrawingIsNotDrawn() {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    QImage image = blank();
    QPainter painter(&image);
    // Asked twice: a kept answer is the same.
    QVERIFY(!ParsedDrawings::render(&painter, png.data(), QRectF(0, 0, 32, 32)));
    QVERIFY(!ParsedDrawings::render(&painter, png.data(), QRectF(0, 0, 32, 32)));
    painter.end();
    QCOMPARE(image, blank());
}

void IconsTests::theIconSetsLicenceIsBundled() {
    QFile licence(ResourceFiles::path(QStringLiteral("icons/LICENSE")));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QVERIFY(licence.readAll().contains("License: MIT"));
}

QTEST_GUILESS_MAIN(IconsTests)
