#include "IconsTests.h"

#include "Style/Icons.h"
#include "Style/ResourceFiles.h"
#include "Style/SymbolImage.h"

#include <QFile>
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

void IconsTests::theIconSetsLicenceIsBundled() {
    QFile licence(ResourceFiles::path(QStringLiteral("icons/LICENSE")));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QVERIFY(licence.readAll().contains("License: MIT"));
}

QTEST_GUILESS_MAIN(IconsTests)
