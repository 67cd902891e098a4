#include "SlideDrawingTests.h"

#include "Files/PackageArchive.h"
#include "Files/PresentationPreview.h"
#include "Files/SlideConverter.h"
#include "Files/SlideText.h"
#include "Support/DeckSupport.h"
#include "Support/PageChecks.h"
#include "Support/SlidePages.h"
#include "TestSupport.h"
#include "JSON/APIError.h"

#include <QBuffer>
#include <QColor>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

using decksupport::cell;
using decksupport::connector;

using namespace slidepages;

namespace {

//! A shape's (or group's) first transform given these attributes.
QString transformed(QString shape, const QString& attributes) {
    const qsizetype at = shape.indexOf("<a:xfrm>");
    return at < 0 ? shape : shape.replace(at, 8, "<a:xfrm " + attributes + ">");
}

} // namespace

namespace {

//! A shape of one custom path, `steps` its commands, over 100 × 100 units of its own.
QString customShape(const QString& steps, const QString& look, const QString& text = {}) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Freeform\"/><p:cNvSpPr/><p:nvPr/>"
           "</p:nvSpPr><p:spPr>" +
           decksupport::frame(0, 0, 1'270'000, 635'000) +
           "<a:custGeom><a:avLst/><a:gdLst/><a:pathLst><a:path w=\"100\" h=\"100\">" + steps +
           "</a:path></a:pathLst></a:custGeom>" + look + "</p:spPr>" +
           (text.isEmpty()
                ? QString()
                : "<p:txBody><a:bodyPr/><a:lstStyle/>" + paragraph(text) + "</p:txBody>") +
           "</p:sp>";
}

QString point(int x, int y) {
    return QStringLiteral("<a:pt x=\"%1\" y=\"%2\"/>").arg(x).arg(y);
}

} // namespace

namespace {

QString patternFill(const QString& preset, const QString& foreground = "FF0000",
                    const QString& background = "0000FF") {
    return "<a:pattFill prst=\"" + preset + "\"><a:fgClr><a:srgbClr val=\"" + foreground +
           "\"/></a:fgClr><a:bgClr><a:srgbClr val=\"" + background + "\"/></a:bgClr></a:pattFill>";
}

//! The tile a style's pattern repeats, and the size it repeats at; a null image without one.
std::pair<QImage, QString> patternTile(const QString& style) {
    const QString start = "url('data:image/svg+xml,";
    const qsizetype at = style.indexOf(start);
    if (at < 0)
        return {};
    const qsizetype end = style.indexOf("')", at);
    const QByteArray svg =
        QUrl::fromPercentEncoding(style.mid(at + start.size(), end - at - start.size()).toLatin1())
            .toUtf8();
    // The layer ends at its declaration's end or the first comma outside its brackets.
    QString size;
    int depth = 0;
    for (const QChar c : QStringView(style).mid(end + 2)) {
        if (c == u';' || (c == u',' && depth == 0))
            break;
        depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        size += c;
    }
    return {QImage::fromData(svg, "SVG").convertToFormat(QImage::Format_RGB32), size.trimmed()};
}

//! How many of the tile's pixels are `colour`.
int pixelsOf(const QImage& tile, QRgb colour) {
    int count = 0;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x)
            count += tile.pixel(x, y) == colour;
    }
    return count;
}

//! The first style under `node` that repeats a pattern, its own included; empty without one.
QString patternStyle(const Node& node) {
    if (node.style().contains("url('data:image/svg+xml,"))
        return node.style();
    for (const auto& child : node.children) {
        const QString found = patternStyle(*child);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

void SlideDrawingTests::patternTilesCoverTheirShare_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("foreground"); // pixels of 64; -1: some, not all
    QTest::addColumn<QList<int>>("top"); // the top row, 1 for the foreground; none: not checked
    QTest::newRow("5 per cent") << "pct5" << 3 << QList<int>{};
    QTest::newRow("half") << "pct50" << 32 << QList<int>{1, 0, 1, 0, 1, 0, 1, 0};
    QTest::newRow("90 per cent") << "pct90" << 58 << QList<int>{};
    QTest::newRow("horizontal lines") << "horz" << 8 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("vertical lines") << "vert" << 8 << QList<int>{1, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("a grid") << "cross" << 15 << QList<int>{1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("down diagonals") << "dnDiag" << 8 << QList<int>{1, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("up diagonals") << "upDiag" << 8 << QList<int>{0, 0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("small checks") << "smCheck" << 32 << QList<int>{1, 1, 0, 0, 1, 1, 0, 0};
    QTest::newRow("large checks") << "lgCheck" << 32 << QList<int>{1, 1, 1, 1, 0, 0, 0, 0};
    // Every other preset the format defines draws a tile of both colours.
    for (const char* preset :
         {"pct10",      "pct20",     "pct25",     "pct30",     "pct40",    "pct60",
          "pct70",      "pct75",     "pct80",     "ltHorz",    "ltVert",   "dkHorz",
          "dkVert",     "narHorz",   "narVert",   "dashHorz",  "dashVert", "ltDnDiag",
          "ltUpDiag",   "dkDnDiag",  "dkUpDiag",  "wdDnDiag",  "wdUpDiag", "dashDnDiag",
          "dashUpDiag", "diagCross", "smGrid",    "lgGrid",    "dotGrid",  "smConfetti",
          "lgConfetti", "horzBrick", "diagBrick", "solidDmnd", "openDmnd", "dotDmnd",
          "plaid",      "sphere",    "weave",     "divot",     "shingle",  "wave",
          "trellis",    "zigZag"})
        QTest::newRow(preset) << preset << -1 << QList<int>{};
}

void SlideDrawingTests::patternTilesCoverTheirShare() {
    QFETCH(QString, preset);
    QFETCH(int, foreground);
    QFETCH(QList<int>, top);
    const QString shape =
        decksupport::filledShape(2, 0, 0, 1'270'000, 635'000, "000000")
            .replace("<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>", patternFill(preset));
    const auto page = converted(decksupport::deck({{shape}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const auto [tile, size] = patternTile(slides->child(0).child(0).style());
    QCOMPARE(tile.size(), QSize(8, 8));
    // Eight of the screen's pixels to a tile, as office suites draw it on screen.
    QCOMPARE(size,
             "0 0/calc(8 * var(--screen-pixel, 0.75pt)) calc(8 * var(--screen-pixel, 0.75pt))");
    const int red = pixelsOf(tile, qRgb(255, 0, 0));
    QCOMPARE(red + pixelsOf(tile, qRgb(0, 0, 255)), 64);
    if (foreground < 0)
        QVERIFY2(red > 0 && red < 64, qPrintable(QString::number(red)));
    else
        QCOMPARE(red, foreground);
    for (int x = 0; x < top.size(); ++x)
        QCOMPARE(tile.pixel(x, 0) == qRgb(255, 0, 0), top[x] == 1);
}

void SlideDrawingTests::patternsFillShapesBackgroundsCellsAndText_data() {
    QTest::addColumn<QString>("shapes");
    QTest::addColumn<QString>("background"); // the slide's "p:bg"
    QTest::addColumn<QString>("cut");        // what cuts the pattern to what it fills
    const QString pattern = patternFill("smCheck", "00FF00", "FFFFFF");
    QTest::newRow("a shape") << decksupport::filledShape(2, 0, 0, 1'270'000, 635'000, "000000")
                                    .replace("<a:solidFill><a:srgbClr val=\"000000\"/>"
                                             "</a:solidFill>",
                                             pattern)
                             << QString() << QString();
    QTest::newRow("the slide's background") << QString() << backgroundOf(pattern) << QString();
    QTest::newRow("a table cell") << table("<a:gridCol w=\"1270000\"/>",
                                           "<a:tr h=\"370840\">" +
                                               cell("格", {}, "<a:tcPr>" + pattern + "</a:tcPr>") +
                                               "</a:tr>")
                                  << QString() << QString();
    QTest::newRow("a run's letters") << textShape({}, "<a:p><a:r><a:rPr sz=\"4000\">" + pattern +
                                                          "</a:rPr><a:t>花纹</a:t></a:r></a:p>")
                                     << QString() << "background-clip:text";
    QTest::newRow("a custom shape, cut to its path")
        << customShape("<a:moveTo>" + point(0, 0) + "</a:moveTo><a:lnTo>" + point(100, 0) +
                           "</a:lnTo><a:lnTo>" + point(50, 100) + "</a:lnTo><a:close/>",
                       pattern)
        << QString() << "-webkit-mask:url(";
    QTest::newRow("a theme's pattern in the colour its reference gives")
        << "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Shape\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
           "<p:spPr>" +
               decksupport::frame(0, 0, 1'270'000, 635'000) + preset("rect") +
               "</p:spPr><p:style><a:lnRef idx=\"0\"><a:srgbClr val=\"000000\"/></a:lnRef>"
               "<a:fillRef idx=\"3\"><a:srgbClr val=\"00FF00\"/></a:fillRef></p:style></p:sp>"
        << QString() << QString();
}

void SlideDrawingTests::patternsFillShapesBackgroundsCellsAndText() {
    QFETCH(QString, shapes);
    QFETCH(QString, background);
    QFETCH(QString, cut);
    const auto page = converted(decksupport::deck({{shapes, background}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const QString style = patternStyle(slides->child(0));
    const auto [tile, size] = patternTile(style);
    QCOMPARE(tile.size(), QSize(8, 8));
    QCOMPARE(pixelsOf(tile, qRgb(0, 255, 0)), 32);
    QCOMPARE(pixelsOf(tile, qRgb(255, 255, 255)), 32);
    QVERIFY(style.contains(cut));
}

void SlideDrawingTests::shapesKeepTheirFillsAndRoundness_data() {
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("round");
    QTest::newRow("a gradient") << "rect" << gradientFill("<a:lin ang=\"10800000\"/>")
                                << "linear-gradient(270deg,#FF0000 0%,#0000FF 100%)" << false;
    QTest::newRow("an ellipse") << "ellipse"
                                << "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
                                << "#00FF00" << true;
    QTest::newRow("a colour half seen through")
        << "rect"
        << "<a:solidFill><a:srgbClr val=\"FFFFFF\"><a:alpha val=\"50000\"/></a:srgbClr>"
           "</a:solidFill>"
        << "#ffffff80" << false;
    QTest::newRow("a gradient whose stop is half seen through")
        << "rect"
        << "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"><a:alpha "
           "val=\"50000\"/></a:srgbClr></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/>"
           "</a:gs></a:gsLst><a:lin ang=\"0\"/></a:gradFill>"
        << "linear-gradient(90deg,#ff000080 0%,#0000FF 100%)" << false;
    QTest::newRow("a gradient out from the bottom's middle")
        << "rect"
        << gradientFill("<a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"100000\" "
                        "r=\"50000\" b=\"0\"/></a:path>")
        << "radial-gradient(circle var(--half-diagonal,farthest-corner) at 50% 100%,#FF0000 "
           "0%,#0000FF 100%)"
        << false;
    QTest::newRow("a pattern the format lacks, as its background")
        << "rect"
        << "<a:pattFill prst=\"nonesuch\"><a:fgClr><a:srgbClr val=\"3465A4\"/></a:fgClr><a:bgClr>"
           "<a:srgbClr val=\"009EDA\"/></a:bgClr></a:pattFill>"
        << "#009EDA" << false;
}

void SlideDrawingTests::shapesKeepTheirFillsAndRoundness() {
    QFETCH(QString, geometry);
    QFETCH(QString, fill);
    QFETCH(QString, background);
    QFETCH(bool, round);
    QString shape = decksupport::filledShape(2, 0, 0, 100, 100, "000000");
    shape.replace("<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>", fill)
        .replace("prst=\"rect\"", "prst=\"" + geometry + "\"");
    const auto page = converted(decksupport::deck({{shape}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const QString style = slides->child(0).child(0).style();
    QCOMPARE(style.section(";background:", 1).section(';', 0, 0), background);
    QCOMPARE(style.contains(";border-radius:50%"), round);
}

namespace {

//! Whether two "#rrggbb" colours differ by at most one step in each channel.
bool nearly(const QString& first, const QString& second) {
    const QColor a(first), b(second);
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= 1 &&
           std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
}

} // namespace

namespace {

//! An effect list of one shadow, 3 points straight down with a blur of 4, black half seen through.
QString shadowEffects(const QString& kind = "outerShdw") {
    return "<a:effectLst><a:" + kind +
           " blurRad=\"50800\" dist=\"38100\" dir=\"5400000\"><a:srgbClr val=\"000000\">"
           "<a:alpha val=\"50000\"/></a:srgbClr></a:" +
           kind + "></a:effectLst>";
}

//! The first style under `node` that holds `property`, its own included; empty without one.
QString styleWith(const Node& node, const QString& property) {
    if (node.style().contains(property))
        return node.style();
    for (const auto& child : node.children) {
        const QString found = styleWith(*child, property);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

void SlideDrawingTests::shadowsAreCastByShapesPicturesAndText_data() {
    QTest::addColumn<QString>("shapes");
    QTest::addColumn<QString>("property"); // none: no shadow at all
    QTest::addColumn<QString>("value");
    const QString red = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";
    const QString box = decksupport::filledShape(2, 0, 0, 1'270'000, 635'000, "FF0000");
    QTest::newRow("a filled box's outer shadow")
        << QString(box).replace("</a:solidFill></p:spPr>",
                                "</a:solidFill>" + shadowEffects() + "</p:spPr>")
        << "box-shadow"
        << "0pt 3pt 4pt #00000080";
    QTest::newRow("an inner shadow")
        << QString(box).replace("</a:solidFill></p:spPr>",
                                "</a:solidFill>" + shadowEffects("innerShdw") + "</p:spPr>")
        << "box-shadow"
        << "inset 0pt 3pt 4pt #00000080";
    QTest::newRow("a picture's") << decksupport::picture(2, 0, 0, 127'000, 127'000, "rId9")
                                        .replace("</a:prstGeom></p:spPr>",
                                                 "</a:prstGeom>" + shadowEffects() + "</p:spPr>")
                                 << "box-shadow"
                                 << "0pt 3pt 4pt #00000080";
    QTest::newRow("a text box's, cast by its text")
        << textShape({}, paragraph("阴影"), {}, "<a:bodyPr/>",
                     decksupport::frame(0, 0, 2'540'000, 1'270'000) + shadowEffects())
        << "text-shadow"
        << "0pt 3pt 4pt #00000080";
    QTest::newRow("a run's") << textShape({}, "<a:p><a:r><a:rPr>" + shadowEffects() +
                                                  "</a:rPr><a:t>字</a:t></a:r></a:p>")
                             << "text-shadow"
                             << "0pt 3pt 4pt #00000080";
    QTest::newRow("the theme's effect style, in the colour its reference names")
        << QString(box).replace("</p:spPr>",
                                "</p:spPr><p:style><a:lnRef idx=\"0\"><a:srgbClr "
                                "val=\"000000\"/></a:lnRef><a:fillRef idx=\"0\"><a:srgbClr "
                                "val=\"FF0000\"/></a:fillRef><a:effectRef idx=\"2\"><a:srgbClr "
                                "val=\"00FF00\"/></a:effectRef><a:fontRef "
                                "idx=\"minor\"/></p:style>")
        << "box-shadow"
        << "0pt 3pt 4pt #00FF00";
    QTest::newRow("a custom shape's, along its path")
        << customShape("<a:moveTo>" + point(0, 0) + "</a:moveTo><a:lnTo>" + point(100, 0) +
                           "</a:lnTo><a:lnTo>" + point(50, 100) + "</a:lnTo><a:close/>",
                       red + shadowEffects())
        << "filter"
        << "drop-shadow(0pt 3pt 2pt #00000080)";
    QTest::newRow("a shadow that asks for more than 100 points")
        << QString(box).replace("</a:solidFill></p:spPr>",
                                "</a:solidFill>" +
                                    QString(shadowEffects())
                                        .replace("50800", "99999999999")
                                        .replace("38100", "99999999999") +
                                    "</p:spPr>")
        << "box-shadow"
        << "0pt 100pt 100pt #00000080";
    QTest::newRow("no effects") << box << QString() << QString();
}

void SlideDrawingTests::shadowsAreCastByShapesPicturesAndText() {
    QFETCH(QString, shapes);
    QFETCH(QString, property);
    QFETCH(QString, value);
    Parts parts = decksupport::deck({{shapes}});
    parts.insert("ppt/media/image1.png", png());
    // The theme's second effect style casts a shadow in the colour its references name.
    parts["ppt/theme/theme1.xml"].replace(
        "</a:fmtScheme>",
        "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle>" +
            shadowEffects()
                .replace("<a:srgbClr val=\"000000\">", "<a:schemeClr val=\"phClr\">")
                .replace("</a:srgbClr>", "</a:schemeClr>")
                .replace("<a:alpha val=\"50000\"/>", "")
                .toUtf8() +
            "</a:effectStyle></a:effectStyleLst></a:fmtScheme>");
    const auto page = converted(parts);
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& slide = slides->child(0);
    if (property.isEmpty()) {
        for (const char* kind : {"box-shadow", "text-shadow", "drop-shadow"})
            QVERIFY(styleWith(slide, kind).isEmpty());
        return;
    }
    const QString style = styleWith(slide, ";" + property + ":");
    QVERIFY2(style.contains(";" + property + ":" + value), qPrintable(style));
}

void SlideDrawingTests::coloursTakeTheirModifiers_data() {
    QTest::addColumn<QString>("colour"); // the fill's colour element
    QTest::addColumn<QString>("shown");
    // The theme's accent 1 is 4472C4; office suites name its darker and lighter shades so.
    QTest::newRow("darker by a quarter")
        << "<a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/></a:schemeClr>"
        << "#2F5597";
    QTest::newRow("lighter by three fifths")
        << "<a:schemeClr val=\"accent1\"><a:lumMod val=\"40000\"/><a:lumOff val=\"60000\"/>"
           "</a:schemeClr>"
        << "#B4C7E7";
    QTest::newRow("a shade, in linear light")
        << "<a:srgbClr val=\"FFFFFF\"><a:shade val=\"50000\"/></a:srgbClr>"
        << "#BCBCBC";
    QTest::newRow("a tint, in linear light")
        << "<a:srgbClr val=\"000000\"><a:tint val=\"50000\"/></a:srgbClr>"
        << "#BCBCBC";
    QTest::newRow("saturation taken away")
        << "<a:srgbClr val=\"FF0000\"><a:satMod val=\"0\"/></a:srgbClr>"
        << "#808080";
    QTest::newRow("a system colour inverted")
        << "<a:sysClr val=\"window\" lastClr=\"FFFFFF\"><a:inv/></a:sysClr>"
        << "#000000";
}

void SlideDrawingTests::coloursTakeTheirModifiers() {
    QFETCH(QString, colour);
    QFETCH(QString, shown);
    QString shape = decksupport::filledShape(2, 0, 0, 100, 100, "000000");
    shape.replace("<a:srgbClr val=\"000000\"/>", colour);
    const auto page = converted(decksupport::deck({{shape}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const QString style = slides->child(0).child(0).style();
    const QString background = style.section(";background:", 1).section(';', 0, 0);
    QVERIFY2(nearly(background, shown), qPrintable(background));
}

void SlideDrawingTests::shapesTakeTheirThemeStyleReferences_data() {
    QTest::addColumn<QString>("properties"); // the shape's own, after its frame and preset
    QTest::addColumn<QString>("references"); // its "p:style"'s
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("border"); // none without an outline
    QTest::addColumn<QString>("textColour");
    const QString office = "<a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:lumMod "
                           "val=\"0\"/></a:schemeClr></a:lnRef><a:fillRef idx=\"1\"><a:schemeClr "
                           "val=\"accent1\"/></a:fillRef><a:effectRef idx=\"0\"><a:schemeClr "
                           "val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr "
                           "val=\"lt1\"/></a:fontRef>";
    QTest::newRow("an office suite's default shape") << "" << office << "#4472C4"
                                                     << "2pt solid #000000"
                                                     << "#FFFFFF";
    QTest::newRow("its own fill and outline first")
        << "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:ln w=\"12700\"><a:noFill/>"
           "</a:ln>"
        << office << "#00FF00"
        << ""
        << "#FFFFFF";
    QTest::newRow("an outline of its own width in the style's colour")
        << "<a:ln w=\"12700\"/>" << office << "#4472C4"
        << "1pt solid #000000"
        << "#FFFFFF";
    QTest::newRow("a style's modified fill")
        << ""
        << "<a:lnRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"2\">"
           "<a:srgbClr val=\"000000\"/></a:fillRef>"
        << "#ffffff"
        << ""
        << "";
}

void SlideDrawingTests::shapesTakeTheirThemeStyleReferences() {
    QFETCH(QString, properties);
    QFETCH(QString, references);
    QFETCH(QString, background);
    QFETCH(QString, border);
    QFETCH(QString, textColour);
    const QString shape = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Shape\"/><p:cNvSpPr/><p:nvPr/>"
                          "</p:nvSpPr><p:spPr>" +
                          decksupport::frame(0, 0, 1'270'000, 635'000) + preset("rect") +
                          properties + "</p:spPr><p:style>" + references +
                          "</p:style><p:txBody><a:bodyPr/><a:lstStyle/>" + paragraph("文字") +
                          "</p:txBody></p:sp>";
    const auto page = converted(decksupport::deck({{shape}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& box = slides->child(0).child(0);
    QCOMPARE(box.style().section(";background:", 1).section(';', 0, 0), background);
    QCOMPARE(box.style().section(";border:", 1).section(';', 0, 0), border);
    QCOMPARE(box.child(0).style().section(";color:", 1).section(';', 0, 0), textColour);
    QCOMPARE(box.child(0).allText(), "文字");
}

void SlideDrawingTests::customShapesAreDrawnAlongTheirPaths_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("stroke"); // none when it has no outline
    QTest::addColumn<QString>("text");
    const QString triangle = "<a:moveTo>" + point(0, 0) + "</a:moveTo><a:lnTo>" + point(100, 0) +
                             "</a:lnTo><a:lnTo>" + point(50, 100) + "</a:lnTo><a:close/>";
    const QString red = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln><a:noFill/>"
                        "</a:ln>";
    QTest::newRow("a filled triangle") << customShape(triangle, red) << "M 0 0L 100 0L 50 100Z"
                                       << "#FF0000"
                                       << ""
                                       << "";
    QTest::newRow("an outlined curve")
        << customShape("<a:moveTo>" + point(0, 0) + "</a:moveTo><a:cubicBezTo>" + point(10, 0) +
                           point(20, 10) + point(30, 30) + "</a:cubicBezTo>",
                       "<a:noFill/><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\"/>"
                       "</a:solidFill></a:ln>")
        << "M 0 0C 10 0 20 10 30 30"
        << "none"
        << "#0000FF"
        << "";
    const QString arc = "<a:moveTo>" + point(100, 50) +
                        "</a:moveTo><a:arcTo wR=\"50\" hR=\"50\" "
                        "stAng=\"0\" swAng=\"%1\"/>";
    QTest::newRow("a half circle")
        << customShape(arc.arg(10'800'000), red) << "M 100 50A 50 50 0 0 1 0 50"
        << "#FF0000"
        << ""
        << "";
    QTest::newRow("a whole circle, in two halves")
        << customShape(arc.arg(21'600'000), red) << "M 100 50A 50 50 0 0 1 0 50A 50 50 0 0 1 100 50"
        << "#FF0000"
        << ""
        << "";
    QTest::newRow("a quarter of an ellipse, turning back")
        << customShape("<a:moveTo>" + point(100, 50) +
                           "</a:moveTo><a:arcTo wR=\"50\" hR=\"25\" stAng=\"0\" "
                           "swAng=\"-5400000\"/><a:close/>",
                       red)
        << "M 100 50A 50 25 0 0 0 50 25Z"
        << "#FF0000"
        << ""
        << "";
    QTest::newRow("with text on it")
        << customShape(triangle, red, "文字") << "M 0 0L 100 0L 50 100Z"
        << "#FF0000"
        << ""
        << "文字";
}

void SlideDrawingTests::customShapesAreDrawnAlongTheirPaths() {
    QFETCH(QString, shape);
    QFETCH(QString, path);
    QFETCH(QString, fill);
    QFETCH(QString, stroke);
    QFETCH(QString, text);
    const auto page = converted(decksupport::deck({{shape}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& box = slides->child(0).child(0);
    // The drawing is the shape: no box around it.
    QVERIFY(!box.style().contains(";background:"));
    QVERIFY(!box.style().contains(";border:"));
    const Node& drawing = *box.children.last();
    QCOMPARE(drawing.name, "svg");
    QCOMPARE(drawing.attributes.value("viewBox"), "0 0 100 100");
    QCOMPARE(drawing.attributes.value("preserveAspectRatio"), "none");
    QCOMPARE(drawing.child(0).attributes.value("d"), path);
    QCOMPARE(drawing.child(0).attributes.value("fill"), fill);
    QCOMPARE(drawing.child(0).attributes.value("stroke"), stroke);
    // The text element stays the box's first child, over the drawing.
    QCOMPARE(box.child(0).contains("p"), !text.isEmpty());
    QCOMPARE(box.child(0).allText(), text);
}

void SlideDrawingTests::customShapesFilledBeyondColoursAreCutToTheirPaths_data() {
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("background"); // the layer's; none for a picture
    QTest::addColumn<bool>("picture");
    QTest::newRow("a gradient") << gradientFill("<a:lin ang=\"0\"/>")
                                << "linear-gradient(90deg,#FF0000 0%,#0000FF 100%)" << false;
    QTest::newRow("a picture") << "<a:blipFill><a:blip r:embed=\"rId9\"/><a:stretch/></a:blipFill>"
                               << "" << true;
}

void SlideDrawingTests::customShapesFilledBeyondColoursAreCutToTheirPaths() {
    QFETCH(QString, fill);
    QFETCH(QString, background);
    QFETCH(bool, picture);
    const QString triangle = "<a:moveTo>" + point(0, 0) + "</a:moveTo><a:lnTo>" + point(100, 0) +
                             "</a:lnTo><a:lnTo>" + point(50, 100) + "</a:lnTo><a:close/>";
    Parts parts = decksupport::deck({{customShape(triangle, fill, "文字")}});
    parts.insert("ppt/media/image1.png", png());
    const auto page = converted(parts);
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& box = slides->child(0).child(0);
    QCOMPARE(box.child(0).allText(), "文字");
    QVERIFY(!box.style().contains(";background:"));
    // SVG takes no CSS gradient: the path is drawn unfilled and the fill is a layer cut to it.
    const Node& drawing = *box.children.last();
    QCOMPARE(drawing.child(0).attributes.value("fill"), "none");
    const Node& layer = box.child(box.children.size() - 2);
    const QString style = layer.style();
    QVERIFY(style.contains("z-index:-1"));
    QCOMPARE(style.section(";background:", 1).section(';', 0, 0), background);
    QCOMPARE(layer.attributes.contains("class"), picture);
    if (picture)
        QVERIFY(styleSheet(*page).contains("." + layer.attributes.value("class") +
                                           "{background:url(data:image/png;base64,"));
    const QString mask = style.section(";-webkit-mask:url('", 1).section("')", 0, 0);
    QVERIFY(mask.startsWith("data:image/svg+xml,"));
    const QString svg = QUrl::fromPercentEncoding(mask.toLatin1());
    QVERIFY2(svg.contains("<path d='M 0 0L 100 0L 50 100Z'/>"), qPrintable(svg));
}

void SlideDrawingTests::circularGradientsReachHalfTheirBoxsDiagonal_data() {
    QTest::addColumn<QString>("filled"); // "shape", "slide" or "path"
    QTest::addColumn<QString>("focus");  // the path's "a:fillToRect"
    QTest::addColumn<QString>("centre"); // the gradient's, after "circle"
    QTest::addColumn<QString>("reach");  // the box's half diagonal; none for the farthest corner
    const QString foot = "<a:fillToRect l=\"50000\" t=\"100000\" r=\"50000\" b=\"0\"/>";
    const QString reaching = " var(--half-diagonal,farthest-corner) at ";
    // The shape is 30 × 40 pt, the slide 300 × 400 pt, the custom shape 100 × 50 pt.
    QTest::newRow("a shape's, out from its foot's middle")
        << "shape" << foot << reaching + "50% 100%"
        << "25pt";
    QTest::newRow("the slide's, out from a corner")
        << "slide"
        << "<a:fillToRect l=\"0\" t=\"0\" r=\"100000\" b=\"100000\"/>" << reaching + "0% 0%"
        << "250pt";
    QTest::newRow("a custom shape's, in the layer cut to its path")
        << "path" << foot << reaching + "50% 100%"
        << "55.9017pt";
    QTest::newRow("out from the middle, to the corners") << "shape"
                                                         << ""
                                                         << " farthest-corner"
                                                         << "";
}

void SlideDrawingTests::circularGradientsReachHalfTheirBoxsDiagonal() {
    QFETCH(QString, filled);
    QFETCH(QString, focus);
    QFETCH(QString, centre);
    QFETCH(QString, reach);
    const QString fill = gradientFill("<a:path path=\"circle\">" + focus + "</a:path>");
    QString shape = decksupport::filledShape(2, 0, 0, 381'000, 508'000, "000000");
    shape.replace("<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>", fill);
    const QString triangle = "<a:moveTo>" + point(0, 0) + "</a:moveTo><a:lnTo>" + point(100, 0) +
                             "</a:lnTo><a:lnTo>" + point(50, 100) + "</a:lnTo><a:close/>";
    decksupport::Options options;
    options.width = 3'810'000;
    options.height = 5'080'000;
    const auto page =
        converted(decksupport::deck({filled == "slide"  ? Slide({}, backgroundOf(fill))
                                     : filled == "path" ? Slide(customShape(triangle, fill))
                                                        : Slide(shape)},
                                    options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& slide = slides->child(0);
    const Node& box = filled == "slide"  ? slide
                      : filled == "path" ? slide.child(0).child(slide.child(0).children.size() - 2)
                                         : slide.child(0);
    const QString style = box.style();
    QCOMPARE(style.section(";background:", 1).section(",#", 0, 0),
             "radial-gradient(circle" + centre);
    QCOMPARE(style.section(";--half-diagonal:", 1).section(';', 0, 0), reach);
}

void SlideDrawingTests::presetsAreCutToTheirOutlines_data() {
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<QString>("adjustment"); // its "adj" guide; none for the preset's own
    QTest::addColumn<QString>("outline");
    QTest::newRow("a parallelogram") << "parallelogram"
                                     << ""
                                     << ";clip-path:polygon(25% 0%,100% 0%,75% 100%,0% 100%)";
    QTest::newRow("a parallelogram leaning further")
        << "parallelogram"
        << "50000"
        << ";clip-path:polygon(50% 0%,100% 0%,50% 100%,0% 100%)";
    QTest::newRow("a diamond") << "diamond"
                               << ""
                               << ";clip-path:polygon(50% 0%,100% 50%,50% 100%,0% 50%)";
    QTest::newRow("a triangle") << "triangle"
                                << ""
                                << ";clip-path:polygon(50% 0%,100% 100%,0% 100%)";
    QTest::newRow("round corners") << "roundRect"
                                   << "50000"
                                   << ";border-radius:4pt";
    QTest::newRow("a box") << "rect"
                           << ""
                           << "";
}

void SlideDrawingTests::presetsAreCutToTheirOutlines() {
    QFETCH(QString, geometry);
    QFETCH(QString, adjustment);
    QFETCH(QString, outline);
    QString shape = decksupport::filledShape(2, 0, 0, 101'600, 101'600, "00FF00");
    shape.replace("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>",
                  preset(geometry, adjustment.isEmpty()
                                       ? QString()
                                       : "<a:gd name=\"adj\" fmla=\"val " + adjustment + "\"/>"));
    const auto page = converted(decksupport::deck({{shape}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const QString style = slides->child(0).child(0).style();
    QVERIFY(style.contains(";background:#00FF00"));
    QString shown;
    for (const QString property : {";clip-path:", ";border-radius:"}) {
        if (style.contains(property))
            shown += property + style.section(property, 1).section(';', 0, 0);
    }
    QCOMPARE(shown, outline);
}

namespace {

//! A shape of `geometry` in a frame of 100 × 50 pixels with a 2-pixel outline of `dash`.
QString outlinedShape(const QString& geometry, const QString& dash) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Shape\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
           "<p:spPr>" +
           decksupport::frame(0, 0, 952'500, 476'250) + geometry +
           "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"1F4E79\"/></a:solidFill>" + dash +
           "</a:ln></p:spPr></p:sp>";
}

//! The first element under `node` that draws dashes; null without one.
const Node* dashed(const Node& node) {
    for (const auto& child : node.children) {
        if (child->attributes.contains("stroke-dasharray"))
            return child.get();
        if (const Node* found = dashed(*child))
            return found;
    }
    return nullptr;
}

} // namespace

void SlideDrawingTests::outlinesKeepTheirDashes_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("element");        // none: a solid border
    QTest::addColumn<QStringList>("attributes"); // name=value, in pixels
    QTest::addColumn<QString>("dashes");
    const QString dash = "<a:prstDash val=\"dash\"/>";
    QTest::newRow("a dashed box") << outlinedShape(preset("rect"), dash) << "rect"
                                  << QStringList{"x=1", "y=1", "width=98", "height=48", "rx=0"}
                                  << "8 6";
    QTest::newRow("a dotted ellipse")
        << outlinedShape(preset("ellipse"), "<a:prstDash val=\"sysDot\"/>") << "ellipse"
        << QStringList{"cx=50", "cy=25", "rx=49", "ry=24"} << "2 2";
    QTest::newRow("round corners, dashed and dotted")
        << outlinedShape(preset("roundRect", "<a:gd name=\"adj\" fmla=\"val 20000\"/>"),
                         "<a:prstDash val=\"lgDashDot\"/>")
        << "rect" << QStringList{"width=98", "height=48", "rx=9"} << "16 6 2 6";
    QTest::newRow("a dashed diamond") << outlinedShape(preset("diamond"), dash) << "polygon"
                                      << QStringList{"points=50,0 100,25 50,50 0,25"} << "8 6";
    QTest::newRow("custom dashes")
        << outlinedShape(preset("rect"), "<a:custDash><a:ds d=\"300000\" "
                                         "sp=\"100000\"/></a:custDash>")
        << "rect" << QStringList{"width=98"} << "6 2";
    QTest::newRow("a dashed custom shape")
        << customShape("<a:moveTo>" + point(0, 0) + "</a:moveTo><a:lnTo>" + point(100, 100) +
                           "</a:lnTo>",
                       "<a:noFill/><a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"1F4E79\"/>"
                       "</a:solidFill>" +
                           dash + "</a:ln>")
        << "path" << QStringList{"d=M 0 0L 100 100", "stroke-width=1.5pt"} << "8 6";
    QTest::newRow("a solid box keeps its border")
        << outlinedShape(preset("rect"), "<a:prstDash val=\"solid\"/>") << "" << QStringList{}
        << "";
}

void SlideDrawingTests::outlinesKeepTheirDashes() {
    QFETCH(QString, shape);
    QFETCH(QString, element);
    QFETCH(QStringList, attributes);
    QFETCH(QString, dashes);
    const auto page = converted(decksupport::deck({{shape}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& box = slides->child(0).child(0);
    const Node* drawn = dashed(box);
    if (element.isEmpty()) {
        QVERIFY(!drawn);
        QVERIFY(box.style().contains(";border:1.5pt solid #1F4E79"));
        return;
    }
    QVERIFY(drawn);
    // The dashes are drawn, not a border of the browser's own dashes.
    QVERIFY(!box.style().contains(";border:"));
    QCOMPARE(drawn->name, element);
    QCOMPARE(drawn->attributes.value("stroke-dasharray"), dashes);
    QCOMPARE(drawn->attributes.value("stroke"), "#1F4E79");
    for (const QString& attribute : attributes)
        QCOMPARE(drawn->attributes.value(attribute.section('=', 0, 0)), attribute.section('=', 1));
}

void SlideDrawingTests::linesAreDrawnAlongTheirFrame_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("path"); // in CSS pixels; none when nothing is drawn
    QTest::addColumn<QString>("stroke");
    QTest::addColumn<QString>("width");
    const QString line = preset("line");
    const QString outline =
        "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"1F4E79\"/></a:solidFill></a:ln>";
    QTest::newRow("a connector") << connector(line, {}, outline) << "0,0 100,50"
                                 << "#1F4E79"
                                 << "1.5pt";
    QTest::newRow("flipped vertically") << connector(line, " flipV=\"1\"", outline) << "0,50 100,0"
                                        << "#1F4E79"
                                        << "1.5pt";
    QTest::newRow("flipped both ways")
        << connector(line, " flipH=\"1\" flipV=\"true\"", outline) << "100,50 0,0"
        << "#1F4E79"
        << "1.5pt";
    QTest::newRow("a horizontal line") << connector(line, {}, outline, 952'500, 0) << "0,0 100,0"
                                       << "#1F4E79"
                                       << "1.5pt";
    QTest::newRow("an elbow connector")
        << connector(preset("bentConnector3"), {}, outline) << "0,0 50,0 50,50 100,50"
        << "#1F4E79"
        << "1.5pt";
    QTest::newRow("an elbow bent at a quarter")
        << connector(preset("bentConnector3", "<a:gd name=\"adj1\" fmla=\"val 25000\"/>"), {},
                     outline)
        << "0,0 25,0 25,50 100,50"
        << "#1F4E79"
        << "1.5pt";
    QTest::newRow("an elbow of four segments")
        << connector(preset("bentConnector4"), {}, outline) << "0,0 50,0 50,25 100,25 100,50"
        << "#1F4E79"
        << "1.5pt";
    QTest::newRow("an elbow of four segments bent where it says, mirrored")
        << connector(preset("bentConnector4", "<a:gd name=\"adj1\" fmla=\"val 25000\"/>"
                                              "<a:gd name=\"adj2\" fmla=\"val 75000\"/>"),
                     " flipV=\"1\"", outline)
        << "0,50 25,50 25,12.5 100,12.5 100,0"
        << "#1F4E79"
        << "1.5pt";
    QTest::newRow("an elbow of five segments")
        << connector(preset("bentConnector5", "<a:gd name=\"adj1\" fmla=\"val 20000\"/>"
                                              "<a:gd name=\"adj2\" fmla=\"val 40000\"/>"
                                              "<a:gd name=\"adj3\" fmla=\"val 80000\"/>"),
                     {}, outline)
        << "0,0 20,0 20,20 80,20 80,50 100,50"
        << "#1F4E79"
        << "1.5pt";
    QTest::newRow("an elbow of five segments routed outside its frame")
        << connector(preset("bentConnector5", "<a:gd name=\"adj1\" fmla=\"val -10000\"/>"
                                              "<a:gd name=\"adj2\" fmla=\"val 120000\"/>"
                                              "<a:gd name=\"adj3\" fmla=\"val 110000\"/>"),
                     {}, outline)
        << "0,0 -10,0 -10,60 110,60 110,50 100,50"
        << "#1F4E79"
        << "1.5pt";
    QTest::newRow("a mirrored corner connector")
        << connector(preset("bentConnector2"), " flipH=\"1\"", outline) << "100,0 0,0 0,50"
        << "#1F4E79"
        << "1.5pt";
    QString shape = connector(line, {}, {});
    shape.replace("p:cxnSp", "p:sp").replace("p:nvCxnSpPr", "p:nvSpPr");
    shape.replace("p:cNvCxnSpPr", "p:cNvSpPr");
    QTest::newRow("a line shape with its outline unset") << shape << "0,0 100,50"
                                                         << "#000000"
                                                         << "1pt";
    QTest::newRow("a line without an outline")
        << connector(line, {}, "<a:ln><a:noFill/></a:ln>") << ""
        << ""
        << "";
}

void SlideDrawingTests::linesAreDrawnAlongTheirFrame() {
    QFETCH(QString, shape);
    QFETCH(QString, path);
    QFETCH(QString, stroke);
    QFETCH(QString, width);
    const auto page = converted(decksupport::deck({{shape}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    QCOMPARE(slides->child(0).children.size(), 1);
    const Node& box = slides->child(0).child(0);
    QVERIFY(box.style().contains("left:0pt;top:0pt;width:75pt"));
    // The frame is where the line runs, not a box around it.
    QVERIFY(!box.style().contains(";border:"));
    QVERIFY(!box.style().contains(";background:"));
    if (path.isEmpty()) {
        QVERIFY(box.children.isEmpty());
        return;
    }
    QCOMPARE(box.children.size(), 1);
    QCOMPARE(box.child(0).name, "svg");
    QVERIFY(!box.child(0).contains("p"));
    const Node& drawn = box.child(0).child(0);
    QCOMPARE(drawn.name, "polyline");
    QCOMPARE(drawn.attributes.value("points"), path);
    QCOMPARE(drawn.attributes.value("stroke"), stroke);
    QCOMPARE(drawn.attributes.value("stroke-width"), width);
    QCOMPARE(drawn.attributes.value("fill"), "none");
}

namespace {

//! The one drawn element of a slide's only line, or null when there is none.
const Node* lineOf(const std::shared_ptr<Node>& page) {
    const Node* slides = body(page);
    if (!slides || slides->child(0).children.size() != 1)
        return nullptr;
    const Node& box = slides->child(0).child(0);
    return box.children.size() == 1 && box.child(0).name == "svg" ? &box.child(0) : nullptr;
}

} // namespace

void SlideDrawingTests::linesKeepTheirDashesAndCaps_data() {
    QTest::addColumn<QString>("outline"); // the "a:ln" of a line 2 px wide
    QTest::addColumn<QString>("dashes");  // stroke-dasharray in pixels; none when solid
    QTest::addColumn<QString>("cap");
    const auto outline = [](const QString& attributes, const QString& content) {
        return "<a:ln w=\"19050\"" + attributes +
               "><a:solidFill><a:srgbClr val=\"1F4E79\"/></a:solidFill>" + content + "</a:ln>";
    };
    QTest::newRow("solid") << outline({}, "<a:prstDash val=\"solid\"/>") << ""
                           << "round";
    QTest::newRow("dots") << outline({}, "<a:prstDash val=\"dot\"/>") << "2 6"
                          << "round";
    QTest::newRow("dashes with flat ends")
        << outline(" cap=\"flat\"", "<a:prstDash val=\"dash\"/>") << "8 6"
        << "butt";
    QTest::newRow("long dash dot dot")
        << outline({}, "<a:prstDash val=\"lgDashDotDot\"/>") << "16 6 2 6 2 6"
        << "round";
    QTest::newRow("system dash dot with square ends")
        << outline(" cap=\"sq\"", "<a:prstDash val=\"sysDashDot\"/>") << "6 2 2 2"
        << "square";
    QTest::newRow("custom dashes")
        << outline({}, "<a:custDash><a:ds d=\"200000\" sp=\"100000\"/><a:ds d=\"50000\" "
                       "sp=\"150000\"/></a:custDash>")
        << "4 2 1 3"
        << "round";
}

void SlideDrawingTests::linesKeepTheirDashesAndCaps() {
    QFETCH(QString, outline);
    QFETCH(QString, dashes);
    QFETCH(QString, cap);
    const auto page = converted(decksupport::deck({{connector(preset("line"), {}, outline)}}));
    const Node* line = lineOf(page);
    QVERIFY(line);
    const Node& drawn = line->child(0);
    QCOMPARE(drawn.attributes.value("stroke-dasharray"), dashes);
    QCOMPARE(drawn.attributes.value("stroke-linecap"), cap);
    QCOMPARE(drawn.attributes.value("stroke"), "#1F4E79");
}

namespace {

//! An end drawn on a line: its element's name and where it is, or why it is wrong.
QString endOf(const Node& end) {
    const QString colour = end.attributes.value(end.name == "polyline" ? "stroke" : "fill");
    if (colour != "#1F4E79")
        return "in " + colour;
    if (end.name == "ellipse")
        return QStringList{end.name, end.attributes.value("cx") + ',' + end.attributes.value("cy"),
                           end.attributes.value("rx") + 'x' + end.attributes.value("ry")}
            .join(' ');
    return end.name + ' ' + end.attributes.value("points");
}

} // namespace

void SlideDrawingTests::lineEndsAreDrawnAtTheirEnds_data() {
    QTest::addColumn<QString>("ends");      // "a:headEnd" and "a:tailEnd" of a line 2 px wide
    QTest::addColumn<QString>("transform"); // of its "a:xfrm"
    QTest::addColumn<QString>("path");      // in CSS pixels, stopped short of pointed ends
    QTest::addColumn<QStringList>("drawn"); // its ends
    QTest::newRow("no ends") << "<a:headEnd type=\"none\"/>"
                             << ""
                             << "0,0 100,0" << QStringList{};
    QTest::newRow("a triangle at its end") << "<a:tailEnd type=\"triangle\"/>"
                                           << ""
                                           << "0,0 94,0" << QStringList{"polygon 100,0 94,3 94,-3"};
    QTest::newRow("a mirrored triangle at its end")
        << "<a:tailEnd type=\"triangle\"/>"
        << " flipH=\"1\""
        << "100,0 6,0" << QStringList{"polygon 0,0 6,-3 6,3"};
    QTest::newRow("a long narrow stealth arrow at its start")
        << "<a:headEnd type=\"stealth\" w=\"sm\" len=\"lg\"/>"
        << ""
        << "5,0 100,0" << QStringList{"polygon 0,0 10,-2 5,0 10,2"};
    QTest::newRow("an oval and an open arrow")
        << "<a:headEnd type=\"oval\"/><a:tailEnd type=\"arrow\"/>"
        << ""
        << "0,0 100,0" << QStringList{"ellipse 0,0 3x3", "polyline 94,3 100,0 94,-3"};
    QTest::newRow("a diamond at its end")
        << "<a:tailEnd type=\"diamond\"/>"
        << ""
        << "0,0 100,0" << QStringList{"polygon 103,0 100,3 97,0 100,-3"};
}

void SlideDrawingTests::lineEndsAreDrawnAtTheirEnds() {
    QFETCH(QString, ends);
    QFETCH(QString, transform);
    QFETCH(QString, path);
    QFETCH(QStringList, drawn);
    const QString outline =
        "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"1F4E79\"/></a:solidFill>" + ends +
        "</a:ln>";
    const auto page =
        converted(decksupport::deck({{connector(preset("line"), transform, outline, 952'500, 0)}}));
    const Node* line = lineOf(page);
    QVERIFY(line);
    QCOMPARE(line->child(0).attributes.value("points"), path);
    QStringList shown;
    for (qsizetype end = 1; end < line->children.size(); ++end)
        shown.append(endOf(line->child(end)));
    QCOMPARE(shown, drawn);
}

void SlideDrawingTests::curvedConnectorsAreDrawnAsCubicCurves_data() {
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("path"); // over a frame of 100 × 50 px
    QTest::newRow("two segments") << preset("curvedConnector2") << ""
                                  << "M 0,0 C 50,0 100,25 100,50";
    QTest::newRow("two segments flipped upright") << preset("curvedConnector2") << " flipV=\"1\""
                                                  << "M 0,50 C 50,50 100,25 100,0";
    QTest::newRow("three segments") << preset("curvedConnector3") << ""
                                    << "M 0,0 C 25,0 50,12.5 50,25 C 50,37.5 75,50 100,50";
    QTest::newRow("three segments bent at a quarter")
        << preset("curvedConnector3", "<a:gd name=\"adj1\" fmla=\"val 25000\"/>") << ""
        << "M 0,0 C 12.5,0 25,12.5 25,25 C 25,37.5 62.5,50 100,50";
    QTest::newRow("four segments")
        << preset("curvedConnector4") << ""
        << "M 0,0 C 25,0 50,6.25 50,12.5 C 50,18.75 62.5,25 75,25 C 87.5,25 100,37.5 100,50";
    QTest::newRow("five segments")
        << preset("curvedConnector5", "<a:gd name=\"adj1\" fmla=\"val 20000\"/><a:gd "
                                      "name=\"adj3\" fmla=\"val 80000\"/>")
        << ""
        << "M 0,0 C 10,0 20,6.25 20,12.5 C 20,18.75 35,25 50,25 C 65,25 80,31.25 80,37.5 C "
           "80,43.75 "
           "90,50 100,50";
}

void SlideDrawingTests::curvedConnectorsAreDrawnAsCubicCurves() {
    QFETCH(QString, geometry);
    QFETCH(QString, transform);
    QFETCH(QString, path);
    const auto page = converted(decksupport::deck({{connector(geometry, transform, {})}}));
    const Node* line = lineOf(page);
    QVERIFY(line);
    QCOMPARE(line->child(0).name, "path");
    QCOMPARE(line->child(0).attributes.value("d"), path);
    QCOMPARE(line->child(0).attributes.value("fill"), "none");
}

void SlideDrawingTests::flipsMirrorPicturesButNeverText_data() {
    QTest::addColumn<QString>("shapes");
    QTest::addColumn<QString>("transform"); // of the first box; none when untransformed
    QTest::addColumn<QString>("place");     // its frame
    const QString picture = decksupport::picture(2, 127'000, 0, 254'000, 127'000, "rId9");
    const QString text = decksupport::textBox(2, 127'000, 0, 254'000, 127'000, {"文字"});
    const QString place = "left:10pt;top:0pt;width:20pt;height:10pt";
    QTest::newRow("a picture") << picture << "" << place;
    QTest::newRow("a picture flipped across")
        << transformed(picture, "flipH=\"1\"") << "scale(-1,1)" << place;
    QTest::newRow("a turned picture flipped upright")
        << transformed(picture, "rot=\"5400000\" flipV=\"1\"") << "rotate(90deg) scale(1,-1)"
        << place;
    QTest::newRow("a text box flipped across") << transformed(text, "flipH=\"1\"") << "" << place;
    QTest::newRow("a text box flipped upright")
        << transformed(text, "flipV=\"1\"") << "rotate(180deg)" << place;
    QTest::newRow("a turned text box flipped upright")
        << transformed(text, "rot=\"1800000\" flipV=\"1\"") << "rotate(210deg)" << place;
    // The group's 100 × 100 pt space mirrored: the picture 10 pt from its left edge ends 10 pt
    // from its right one.
    const auto group = [](const QString& flips, const QString& shape) {
        return transformed(
            decksupport::group(5, 0, 0, 1'270'000, 1'270'000, 0, 0, 1'270'000, 1'270'000, shape),
            flips);
    };
    QTest::newRow("a picture in a group flipped across")
        << group("flipH=\"1\"", picture) << "scale(-1,1)"
        << "left:70pt;top:0pt;width:20pt;height:10pt";
    QTest::newRow("a flipped picture in a group flipped back")
        << group("flipH=\"1\"", transformed(picture, "flipH=\"1\"")) << ""
        << "left:70pt;top:0pt;width:20pt;height:10pt";
    QTest::newRow("a turned picture in a group flipped upright")
        << group("flipV=\"1\"", transformed(picture, "rot=\"1800000\""))
        << "rotate(-30deg) scale(1,-1)"
        << "left:10pt;top:90pt;width:20pt;height:10pt";
    // Turned a quarter about the group's middle, (50, 50) pt: the picture's middle at (20, 5) pt
    // goes to (95, 20) pt.
    QTest::newRow("a picture in a turned group")
        << group("rot=\"5400000\"", picture) << "rotate(90deg)"
        << "left:85pt;top:15pt;width:20pt;height:10pt";
    QTest::newRow("a turned text box in a turned group")
        << group("rot=\"5400000\"", transformed(text, "rot=\"1800000\"")) << "rotate(120deg)"
        << "left:85pt;top:15pt;width:20pt;height:10pt";
    QTest::newRow("a picture in a group flipped across and turned")
        << group("rot=\"5400000\" flipH=\"1\"", picture) << "rotate(90deg) scale(-1,1)"
        << "left:85pt;top:75pt;width:20pt;height:10pt";
}

void SlideDrawingTests::flipsMirrorPicturesButNeverText() {
    QFETCH(QString, shapes);
    QFETCH(QString, transform);
    QFETCH(QString, place);
    Parts parts = decksupport::deck({{shapes}});
    parts.insert("ppt/media/image1.png", png());
    const auto page = converted(parts);
    const Node* slides = body(page);
    QVERIFY(slides);
    const QString style = slides->child(0).child(0).style();
    QVERIFY2(style.contains(place), qPrintable(style));
    QCOMPARE(style.section(";transform:", 1).section(';', 0, 0), transform);
}

void SlideDrawingTests::backgroundsComeFromTheSlideOrItsMaster() {
    decksupport::Options options;
    options.masterBackground = "112233";
    const auto inherited = converted(decksupport::deck({{{}, "AABBCC"}, {{}, {}}}, options));
    QVERIFY(body(inherited));
    QVERIFY(body(inherited)->child(0).style().endsWith(";background:#AABBCC"));
    QVERIFY(body(inherited)->child(1).style().endsWith(";background:#112233"));
    // Without one anywhere the page has none; the page script whitens it.
    const auto none = converted(decksupport::deck({{{}, {}}}));
    QVERIFY(body(none));
    QVERIFY(!body(none)->child(0).style().contains("background"));
}

void SlideDrawingTests::backgroundsOfEveryKind_data() {
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("style"); // the slide's background; none for a picture
    QTest::addColumn<bool>("picture");
    const QString solid = backgroundOf("<a:solidFill><a:srgbClr val=\"AABBCC\"/></a:solidFill>");
    QTest::newRow("a gradient along a line")
        << backgroundOf(gradientFill("<a:lin ang=\"5400000\" scaled=\"0\"/>")) << QString()
        << "linear-gradient(180deg,#FF0000 0%,#0000FF 100%)" << false;
    QTest::newRow("a gradient out from the centre")
        << backgroundOf(gradientFill("<a:path path=\"circle\"/>")) << QString()
        << "radial-gradient(circle farthest-corner,#FF0000 0%,#0000FF 100%)" << false;
    QTest::newRow("a picture")
        << backgroundOf("<a:blipFill><a:blip r:embed=\"rId9\"/><a:stretch/></a:blipFill>")
        << QString() << QString() << true;
    QTest::newRow("the theme's plain background in a colour")
        << "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"accent1\"/></p:bgRef></p:bg>"
        << QString() << "#4472C4" << false;
    QTest::newRow("the theme's gradient in a colour")
        << "<p:bg><p:bgRef idx=\"1002\"><a:srgbClr val=\"00FF00\"/></p:bgRef></p:bg>" << QString()
        << "linear-gradient(180deg,#00FF00 0%,#000000 100%)" << false;
    QTest::newRow("the layout's over the master's") << QString() << solid << "#AABBCC" << false;
    QTest::newRow("the slide's over the layout's")
        << backgroundOf(gradientFill("<a:lin ang=\"0\"/>")) << solid
        << "linear-gradient(90deg,#FF0000 0%,#0000FF 100%)" << false;
}

void SlideDrawingTests::backgroundsOfEveryKind() {
    QFETCH(QString, slide);
    QFETCH(QString, layout);
    QFETCH(QString, style);
    QFETCH(bool, picture);
    decksupport::Options options;
    options.masterBackground = "112233";
    options.layoutBackground = layout;
    Parts parts = decksupport::deck({{{}, slide}}, options);
    parts.insert("ppt/media/image1.png", png());
    const auto page = converted(parts);
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& shown = slides->child(0);
    QCOMPARE(shown.style().section(";background:", 1), style);
    const QStringList classes = shown.attributes.value("class").split(' ');
    QCOMPARE(classes.first(), "slide");
    QCOMPARE(classes.size(), picture ? 2 : 1);
    if (picture)
        QVERIFY(styleSheet(*page).contains("." + classes.last() +
                                           "{background:url(data:image/png;base64," +
                                           QString::fromLatin1(png().toBase64()) + ")"));
}

void SlideDrawingTests::layoutsAndMastersDrawTheirShapesBehind_data() {
    QTest::addColumn<QString>("slideAttributes");
    QTest::addColumn<QString>("layoutAttributes");
    QTest::addColumn<QStringList>("shown");
    const QString hidden = " showMasterSp=\"0\"";
    QTest::newRow("the master's, the layout's, then the slide's")
        << QString() << QString() << QStringList{"#FF0000", "picture0", "#00FF00", "正文"};
    QTest::newRow("a slide hiding them") << hidden << QString() << QStringList{"正文"};
    QTest::newRow("a layout hiding the master's")
        << QString() << hidden << QStringList{"#00FF00", "正文"};
}

void SlideDrawingTests::layoutsAndMastersDrawTheirShapesBehind() {
    QFETCH(QString, slideAttributes);
    QFETCH(QString, layoutAttributes);
    QFETCH(QStringList, shown);
    decksupport::Options options;
    // Placeholders are the slides' to fill: the master's title prompt is never drawn.
    options.masterShapes = decksupport::filledShape(2, 0, 0, 100, 100, "FF0000") +
                           decksupport::picture(3, 0, 0, 100, 100, "rId9") +
                           textShape("title", paragraph("单击此处编辑标题"));
    options.layoutShapes = decksupport::filledShape(2, 0, 0, 100, 100, "00FF00");
    options.layoutAttributes = layoutAttributes;
    Parts parts = decksupport::deck(
        {{decksupport::textBox(2, 0, 0, 100, 100, {"正文"}), {}, slideAttributes}}, options);
    parts.insert("ppt/media/image1.png", png());
    const auto page = converted(parts);
    const Node* slides = body(page);
    QVERIFY(slides);
    QCOMPARE(drawn(slides->child(0)), shown);
}

void SlideDrawingTests::pagesAreTheOnesRecorded() {
    compareWithRecorded();
}

QTEST_MAIN(SlideDrawingTests)
