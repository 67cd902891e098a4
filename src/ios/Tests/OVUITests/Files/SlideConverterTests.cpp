#include "SlideConverterTests.h"

#include "Files/PackageArchive.h"
#include "Files/PresentationPreview.h"
#include "Files/SlideConverter.h"
#include "Files/SlideText.h"
#include "Support/DeckSupport.h"
#include "Support/PageChecks.h"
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
using decksupport::paragraph;
using decksupport::Parts;
using decksupport::preset;
using decksupport::Slide;
using decksupport::table;
using decksupport::textShape;

namespace {

//! The converted page read back as XML, so that tests look at its structure.
struct Node {
    QString name;
    QMap<QString, QString> attributes;
    QString text;
    QList<std::shared_ptr<Node>> children;

    QString style() const { return attributes.value("style"); }
    const Node& child(qsizetype index) const { return *children.at(index); }
    QString allText() const {
        QString all = text;
        for (const auto& child : children)
            all += child->allText();
        return all;
    }
    bool contains(const QString& element) const {
        for (const auto& child : children) {
            if (child->name == element || child->contains(element))
                return true;
        }
        return false;
    }
};

std::shared_ptr<Node> parsed(const QByteArray& page) {
    QXmlStreamReader reader(page);
    auto root = std::make_shared<Node>();
    QList<Node*> open{root.get()};
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            auto node = std::make_shared<Node>();
            node->name = reader.name().toString();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                node->attributes.insert(attribute.name().toString(), attribute.value().toString());
            open.last()->children.append(node);
            open.append(node.get());
        } else if (reader.isEndElement()) {
            open.removeLast();
        } else if (reader.isCharacters()) {
            open.last()->text += reader.text();
        }
    }
    if (reader.hasError())
        return nullptr;
    return root;
}

//! The page's body, or null when the page is no well-formed document with one.
const Node* body(const std::shared_ptr<Node>& page) {
    if (!page || page->children.size() != 1 || page->child(0).name != "html")
        return nullptr;
    for (const auto& child : page->child(0).children) {
        if (child->name == "body")
            return child.get();
    }
    return nullptr;
}

//! What a deck converts to at a fixed moment, so that the date fields hold still: the page's
//! SHA-256, "none" for a deck it refuses, "too large" for one it throws out.
QString digestOf(const QString& path) {
    SlideConverter::Work work;
    work.now = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
    try {
        const std::optional<QByteArray> page = SlideConverter::page(path, {}, &work);
        return page ? QString::fromLatin1(
                          QCryptographicHash::hash(*page, QCryptographicHash::Sha256).toHex())
                    : QStringLiteral("none");
    } catch (const PackageArchive::ReadError&) {
        return QStringLiteral("too large");
    }
}

//! The digest of every deck these tests write, by the test, its row and the deck's place in it.
QMap<QString, QString>& pageDigests() {
    static QMap<QString, QString> digests;
    return digests;
}

QString written(const QTemporaryDir& folder, const Parts& parts,
                const QString& name = "deck.pptx") {
    const QString path = folder.filePath(name);
    if (!decksupport::write(path, parts))
        return {};
    const QString made = QString::fromLatin1(QTest::currentTestFunction()) + u'/' +
                         QString::fromLatin1(QTest::currentDataTag()) + u'/';
    int deck = 1;
    while (pageDigests().contains(made + QString::number(deck)))
        ++deck;
    pageDigests().insert(made + QString::number(deck), digestOf(path));
    return path;
}

//! The page of a deck, read back; fails the test when it shows nothing or holds what the fuzz
//! targets' page checks refuse.
std::shared_ptr<Node> converted(const Parts& parts) {
    QTemporaryDir folder;
    const std::optional<QByteArray> page = SlideConverter::page(written(folder, parts), {});
    return page && pagechecks::sound(*page) ? parsed(*page) : nullptr;
}

//! `shapes` inside `depth` groups, each one point further in than the one around it.
QString nested(int depth, const QString& shapes) {
    QString xml = shapes;
    for (int level = 0; level < depth; ++level)
        xml = decksupport::group(3, 12'700, 12'700, 100, 100, 0, 0, 100, 100, xml);
    return xml;
}

QByteArray png() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

namespace {

QString backgroundOf(const QString& properties) {
    return "<p:bg><p:bgPr>" + properties + "<a:effectLst/></p:bgPr></p:bg>";
}

QString gradientFill(const QString& shape) {
    return "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs "
           "pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst>" +
           shape + "</a:gradFill>";
}

//! The page's style sheet, empty without one.
QString styleSheet(const Node& page) {
    for (const auto& part : page.child(0).children) {
        if (part->name == "head") {
            for (const auto& child : part->children) {
                if (child->name == "style")
                    return child->text;
            }
        }
    }
    return {};
}

//! What each box of a slide draws: its fill, its picture's class, or its text.
QStringList drawn(const Node& slide) {
    QStringList shown;
    for (const auto& box : slide.children) {
        const QString style = box->style();
        if (style.contains(";background:"))
            shown.append(style.section(";background:", 1).section(';', 0, 0));
        else if (!box->children.isEmpty() && box->child(0).attributes.contains("class"))
            shown.append(box->child(0).attributes.value("class"));
        else
            shown.append(box->allText());
    }
    return shown;
}

} // namespace

void SlideConverterTests::slidesComeInPresentationOrderAtTheirPaperSize() {
    decksupport::Options options;
    options.order = {2, 1, 3};
    const auto page =
        converted(decksupport::deck({{decksupport::textBox(2, 0, 0, 100, 100, {"一"})},
                                     {decksupport::textBox(2, 0, 0, 100, 100, {"二"})},
                                     {decksupport::textBox(2, 0, 0, 100, 100, {"三"})}},
                                    options));
    const Node* slides = body(page);
    QVERIFY(slides);
    QCOMPARE(slides->children.size(), 3);
    QStringList texts;
    for (const auto& slide : slides->children) {
        QCOMPARE(slide->name, "div");
        QCOMPARE(slide->attributes.value("class"), "slide");
        QVERIFY(slide->style().contains("width:720pt;height:405pt"));
        texts.append(slide->allText());
    }
    QCOMPARE(texts, QStringList({"二", "一", "三"}));
}

void SlideConverterTests::textBoxesHoldOneParagraphEach() {
    const auto page = converted(decksupport::deck(
        {{decksupport::textBox(2, 127'000, 254'000, 1'270'000, 635'000, {"第一段", "", "第三段"},
                               "ctr", "sz=\"2400\" b=\"1\"") +
          decksupport::textBox(3, 0, 0, 12'700, 12'700, {"底部"}, "b")}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& slide = slides->child(0);
    QCOMPARE(slide.children.size(), 2);
    const Node& box = slide.child(0);
    QVERIFY(box.style().contains("position:absolute"));
    QVERIFY(box.style().contains("left:10pt;top:20pt;width:100pt;height:50pt"));
    QVERIFY(box.style().contains("display:flex;flex-direction:column"));
    const Node& text = box.child(0);
    QVERIFY(text.style().contains("margin-top:auto;margin-bottom:auto"));
    QCOMPARE(text.children.size(), 3);
    for (const auto& paragraph : text.children)
        QCOMPARE(paragraph->name, "p");
    QCOMPARE(text.child(0).allText(), "第一段");
    QVERIFY(text.child(0).child(0).style().contains("font-size:24pt;font-weight:bold"));
    // An empty paragraph keeps its line.
    QCOMPARE(text.child(1).allText(), "");
    QVERIFY(text.child(1).contains("br"));
    QCOMPARE(slide.child(1).child(0).style().left(15), "margin-top:auto");
}

void SlideConverterTests::textIsEscapedAndThePageHasNoScript() {
    const QString hostile = "<script>alert('x')</script> & <img src=https://example.com/a.png>";
    const QTemporaryDir folder;
    const std::optional<QByteArray> page = SlideConverter::page(
        written(folder, decksupport::deck({{decksupport::textBox(2, 0, 0, 100, 100, {hostile})}})),
        {});
    QVERIFY(page);
    const auto document = parsed(*page);
    const Node* slides = body(document);
    QVERIFY(slides);
    QCOMPARE(slides->allText(), hostile);
    QVERIFY(!document->contains("script"));
    QVERIFY(!slides->contains("img"));
    QVERIFY(page->contains("default-src 'none'; style-src 'unsafe-inline'; img-src data:"));

    // A colour is six hex digits or nothing: no other text of the package reaches a style.
    const QString injected = "000000;background:url(https://example.com/x)\" onload=\"x";
    Parts parts = decksupport::deck(
        {{decksupport::filledShape(2, 0, 0, 100, 100, injected.toHtmlEscaped()), injected}});
    const std::optional<QByteArray> colours = SlideConverter::page(written(folder, parts), {});
    QVERIFY(colours);
    QVERIFY(!colours->contains("example.com"));
    QVERIFY(!colours->contains("onload"));
    const auto coloured = parsed(*colours);
    const Node* colouredSlides = body(coloured);
    QVERIFY(colouredSlides);
    QVERIFY(!colouredSlides->child(0).style().contains("background"));
    QCOMPARE(colouredSlides->child(0).child(0).attributes.keys(), QStringList{"style"});
    QVERIFY(!colouredSlides->child(0).child(0).style().contains("background"));
}

void SlideConverterTests::groupsAreFlattenedIntoPlacedBoxes() {
    // The group draws its 100 × 100 child space into 200 × 50 at (1000, 2000), nested once more.
    const QString inner = decksupport::group(5, 0, 0, 100, 100, 0, 0, 100, 100,
                                             decksupport::textBox(6, 50, 50, 50, 50, {"里"}));
    const QString shapes =
        decksupport::textBox(2, 0, 0, 12'700, 12'700, {"前"}) +
        decksupport::group(3, 1'270'000, 2'540'000, 2'540'000, 635'000, 0, 0, 100, 100,
                           decksupport::filledShape(4, 0, 0, 50, 100, "FF0000") + inner) +
        decksupport::textBox(7, 0, 0, 12'700, 12'700, {"后"});
    const auto page = converted(decksupport::deck({{shapes}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& slide = slides->child(0);
    QCOMPARE(slide.children.size(), 4);
    QCOMPARE(slide.child(0).allText(), "前");
    QVERIFY(slide.child(1).style().contains("left:100pt;top:200pt;width:100pt;height:50pt"));
    QVERIFY(slide.child(2).style().contains("left:200pt;top:225pt;width:100pt;height:25pt"));
    QCOMPARE(slide.child(2).allText(), "里");
    QCOMPARE(slide.child(3).allText(), "后");
}

void SlideConverterTests::picturesAndFilledShapesHaveNoTextElement() {
    // The picture follows a text box, whose state must not outlive it.
    Parts parts =
        decksupport::deck({{decksupport::textBox(5, 0, 0, 100, 100, {"前"}) +
                            decksupport::picture(2, 0, 0, 127'000, 127'000, "rId9") +
                            decksupport::filledShape(3, 0, 0, 127'000, 127'000, "00FF00")}});
    parts.insert("ppt/media/image1.png", png());
    const auto page = converted(parts);
    const Node* slides = body(page);
    QVERIFY(slides);
    QCOMPARE(slides->child(0).children.size(), 3);
    const Node& picture = slides->child(0).child(1);
    QCOMPARE(picture.children.size(), 1);
    QCOMPARE(picture.child(0).name, "img");
    QCOMPARE(picture.child(0).attributes.value("src"),
             "data:image/png;base64," + QString::fromLatin1(png().toBase64()));
    const Node& shape = slides->child(0).child(2);
    QVERIFY(shape.children.isEmpty());
    QVERIFY(shape.style().contains("background:#00FF00"));
}

void SlideConverterTests::tablesKeepTheirCellsText() {
    const QString columns = "<a:gridCol w=\"635000\"/><a:gridCol w=\"635000\"/>";
    const QString rows = "<a:tr h=\"300000\">" + cell("项目") + cell("状态") +
                         "</a:tr><a:tr h=\"300000\">" + cell("登录页", " gridSpan=\"2\"") +
                         cell("被合并", " hMerge=\"1\"") + "</a:tr>";
    const auto page = converted(decksupport::deck({{table(columns, rows)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& box = slides->child(0).child(0);
    QVERIFY(box.style().contains("width:100pt;height:50pt"));
    const Node& grid = box.child(0);
    QCOMPARE(grid.name, "table");
    QCOMPARE(grid.children.size(), 3);
    const Node& first = grid.child(1);
    QCOMPARE(first.children.size(), 2);
    QCOMPARE(first.child(1).child(0).name, "p");
    QCOMPARE(first.allText(), "项目状态");
    // The merged cell is drawn by the one that spans it.
    const Node& second = grid.child(2);
    QCOMPARE(second.children.size(), 1);
    QCOMPARE(second.child(0).attributes.value("colspan"), "2");
    QCOMPARE(second.allText(), "登录页");
}

void SlideConverterTests::tablesKeepTheirColumnWidthsAndFills_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("properties"); // the second cell's
    QTest::addColumn<QStringList>("widths");
    QTest::addColumn<QString>("tableWidth");
    QTest::addColumn<QString>("fill");
    const QString columns = "<a:gridCol w=\"254000\"/><a:gridCol w=\"1016000\"/>";
    const QString solid = "<a:tcPr><a:solidFill><a:srgbClr val=\"1F4E79\"/></a:solidFill></a:tcPr>";
    QTest::newRow("a filled cell in a grid")
        << columns << solid << QStringList{"20pt", "80pt"} << "100pt"
        << "#1F4E79";
    QTest::newRow("a theme colour")
        << columns
        << "<a:tcPr marL=\"0\"><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a:tcPr>"
        << QStringList{"20pt", "80pt"} << "100pt"
        << "#4472C4";
    QTest::newRow("no fill") << columns << "<a:tcPr><a:noFill/></a:tcPr>"
                             << QStringList{"20pt", "80pt"} << "100pt"
                             << "";
    // A border's colour is no fill of the cell.
    QTest::newRow("a coloured border")
        << columns
        << "<a:tcPr><a:lnL w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
           "</a:lnL></a:tcPr>"
        << QStringList{"20pt", "80pt"} << "100pt"
        << "";
    QTest::newRow("columns wider than the frame")
        << "<a:gridCol w=\"1270000\"/><a:gridCol w=\"635000\"/>" << solid
        << QStringList{"100pt", "50pt"} << "150pt"
        << "#1F4E79";
    QTest::newRow("no grid") << QString() << solid << QStringList{} << "100%"
                             << "#1F4E79";
}

void SlideConverterTests::tablesKeepTheirColumnWidthsAndFills() {
    QFETCH(QString, grid);
    QFETCH(QString, properties);
    QFETCH(QStringList, widths);
    QFETCH(QString, tableWidth);
    QFETCH(QString, fill);
    const QString rows = "<a:tr h=\"300000\">" + cell("甲") + cell("乙", {}, properties) +
                         "</a:tr><a:tr h=\"300000\">" + cell("丙") + cell("丁") + "</a:tr>";
    const auto page = converted(decksupport::deck({{table(grid, rows)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& drawn = slides->child(0).child(0).child(0);
    QVERIFY(drawn.style().contains(";width:" + tableWidth));
    QStringList found;
    qsizetype firstRow = 0;
    if (drawn.child(0).name == "colgroup") {
        firstRow = 1;
        for (const auto& column : drawn.child(0).children)
            found.append(column->style().section("width:", 1));
        QVERIFY(drawn.style().contains("table-layout:fixed"));
    }
    QCOMPARE(found, widths);
    const auto background = [](const Node& cell) {
        const QString style = cell.style();
        return style.contains(";background:") ? style.section(";background:", 1).section(';', 0, 0)
                                              : QString();
    };
    QCOMPARE(background(drawn.child(firstRow).child(1)), fill);
    // Only that cell is filled, and its text stays in it.
    QCOMPARE(background(drawn.child(firstRow).child(0)), QString());
    QCOMPARE(background(drawn.child(firstRow + 1).child(1)), QString());
    QCOMPARE(drawn.child(firstRow).child(1).allText(), "乙");
}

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
    return {QImage::fromData(svg, "SVG").convertToFormat(QImage::Format_RGB32),
            style.mid(end + 2).section(';', 0, 0).section(',', 0, 0).trimmed()};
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

void SlideConverterTests::patternTilesCoverTheirShare_data() {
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

void SlideConverterTests::patternTilesCoverTheirShare() {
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
    // Eight pixels to a tile, as office suites draw it.
    QCOMPARE(size, "0 0/6pt 6pt");
    const int red = pixelsOf(tile, qRgb(255, 0, 0));
    QCOMPARE(red + pixelsOf(tile, qRgb(0, 0, 255)), 64);
    if (foreground < 0)
        QVERIFY2(red > 0 && red < 64, qPrintable(QString::number(red)));
    else
        QCOMPARE(red, foreground);
    for (int x = 0; x < top.size(); ++x)
        QCOMPARE(tile.pixel(x, 0) == qRgb(255, 0, 0), top[x] == 1);
}

void SlideConverterTests::patternsFillShapesBackgroundsCellsAndText_data() {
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
}

void SlideConverterTests::patternsFillShapesBackgroundsCellsAndText() {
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

void SlideConverterTests::shapesKeepTheirFillsAndRoundness_data() {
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

void SlideConverterTests::shapesKeepTheirFillsAndRoundness() {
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

void SlideConverterTests::shadowsAreCastByShapesPicturesAndText_data() {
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

void SlideConverterTests::shadowsAreCastByShapesPicturesAndText() {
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

void SlideConverterTests::coloursTakeTheirModifiers_data() {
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

void SlideConverterTests::coloursTakeTheirModifiers() {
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

void SlideConverterTests::shapesTakeTheirThemeStyleReferences_data() {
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

void SlideConverterTests::shapesTakeTheirThemeStyleReferences() {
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

void SlideConverterTests::customShapesAreDrawnAlongTheirPaths_data() {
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

void SlideConverterTests::customShapesAreDrawnAlongTheirPaths() {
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

void SlideConverterTests::customShapesFilledBeyondColoursAreCutToTheirPaths_data() {
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("background"); // the layer's; none for a picture
    QTest::addColumn<bool>("picture");
    QTest::newRow("a gradient") << gradientFill("<a:lin ang=\"0\"/>")
                                << "linear-gradient(90deg,#FF0000 0%,#0000FF 100%)" << false;
    QTest::newRow("a picture") << "<a:blipFill><a:blip r:embed=\"rId9\"/><a:stretch/></a:blipFill>"
                               << "" << true;
}

void SlideConverterTests::customShapesFilledBeyondColoursAreCutToTheirPaths() {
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

void SlideConverterTests::circularGradientsReachHalfTheirBoxsDiagonal_data() {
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

void SlideConverterTests::circularGradientsReachHalfTheirBoxsDiagonal() {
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

void SlideConverterTests::presetsAreCutToTheirOutlines_data() {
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

void SlideConverterTests::presetsAreCutToTheirOutlines() {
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

void SlideConverterTests::outlinesKeepTheirDashes_data() {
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

void SlideConverterTests::outlinesKeepTheirDashes() {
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

void SlideConverterTests::linesAreDrawnAlongTheirFrame_data() {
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

void SlideConverterTests::linesAreDrawnAlongTheirFrame() {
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

void SlideConverterTests::linesKeepTheirDashesAndCaps_data() {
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

void SlideConverterTests::linesKeepTheirDashesAndCaps() {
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

void SlideConverterTests::lineEndsAreDrawnAtTheirEnds_data() {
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

void SlideConverterTests::lineEndsAreDrawnAtTheirEnds() {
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

void SlideConverterTests::curvedConnectorsAreDrawnAsCubicCurves_data() {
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

void SlideConverterTests::curvedConnectorsAreDrawnAsCubicCurves() {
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

void SlideConverterTests::flipsMirrorPicturesButNeverText_data() {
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

void SlideConverterTests::flipsMirrorPicturesButNeverText() {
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

namespace {

QString level(int index, const QString& properties = {}) {
    return QStringLiteral("<a:pPr lvl=\"%1\"%2/>").arg(index).arg(properties);
}

const QString masterStyles =
    "<p:txStyles><p:titleStyle><a:lvl1pPr><a:buNone/><a:defRPr sz=\"4400\"/></a:lvl1pPr>"
    "</p:titleStyle><p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:buFont "
    "typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/><a:defRPr sz=\"2800\"/></a:lvl1pPr>"
    "<a:lvl2pPr marL=\"742950\" indent=\"-285750\"><a:buChar char=\"&#8211;\"/><a:defRPr "
    "sz=\"2400\"/></a:lvl2pPr><a:lvl3pPr marL=\"1143000\" indent=\"-228600\"><a:buAutoNum "
    "type=\"alphaLcParenR\"/><a:defRPr sz=\"2000\"/></a:lvl3pPr></p:bodyStyle><p:otherStyle>"
    "<a:lvl1pPr><a:buChar char=\"x\"/><a:defRPr sz=\"1000\"/></a:lvl1pPr></p:otherStyle>"
    "</p:txStyles>";

//! The size of a paragraph's text: its last run's.
QString runSize(const Node& paragraph) {
    return paragraph.children.last()->style().section("font-size:", 1).section(';', 0, 0);
}

} // namespace

void SlideConverterTests::paragraphsTakeTheirListLevels_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("layoutShapes");
    QTest::addColumn<QStringList>("texts");  // as shown, bullets included
    QTest::addColumn<QStringList>("styles"); // of each paragraph, after its margin
    QTest::addColumn<QStringList>("sizes");
    const QString hanging = ";padding-left:27pt;text-indent:-27pt";
    const QString layoutList =
        textShape("body", {},
                  "<a:lvl1pPr><a:buChar char=\"&#9654;\"/><a:defRPr sz=\"2000\"/>"
                  "</a:lvl1pPr>");
    QTest::newRow("a body placeholder takes its master's bullets and sizes")
        << textShape("body", paragraph("一") + paragraph("二", level(1))) << QString()
        << QStringList{"•一", "–二"}
        << QStringList{hanging, ";padding-left:58.5pt;text-indent:-22.5pt"}
        << QStringList{"28pt", "24pt"};
    QTest::newRow("its layout's list style over its master's")
        << textShape("body", paragraph("一") + paragraph("二", level(1))) << layoutList
        << QStringList{"▶一", "–二"}
        << QStringList{hanging, ";padding-left:58.5pt;text-indent:-22.5pt"}
        << QStringList{"20pt", "24pt"};
    QTest::newRow("its own list style over its layout's")
        << textShape("body", paragraph("一"),
                     "<a:lvl1pPr marL=\"0\" indent=\"0\"><a:buNone/></a:lvl1pPr>")
        << layoutList << QStringList{"一"} << QStringList{""} << QStringList{"20pt"};
    QTest::newRow("a paragraph's own properties over its list style")
        << textShape("body", paragraph("一", "<a:pPr marL=\"0\" indent=\"0\"><a:buNone/></a:pPr>") +
                                 paragraph("二", "<a:pPr algn=\"ctr\"><a:buChar char=\"&#8594;\"/>"
                                                 "</a:pPr>"))
        << QString() << QStringList{"一", "→二"} << QStringList{"", ";text-align:center" + hanging}
        << QStringList{"28pt", "28pt"};
    QTest::newRow("numbers count on within their level")
        << textShape("body", paragraph("一", level(2)) + paragraph("二", level(2)) +
                                 paragraph("三", level(2)))
        << QString() << QStringList{"a)一", "b)二", "c)三"}
        << QStringList(3, ";padding-left:90pt;text-indent:-18pt") << QStringList(3, "20pt");
    QTest::newRow("a paragraph above them starts them again")
        << textShape("body", paragraph("一", level(2)) + paragraph("二", level(2)) +
                                 paragraph("三") + paragraph("四", level(2)))
        << QString() << QStringList{"a)一", "b)二", "•三", "a)四"}
        << QStringList{";padding-left:90pt;text-indent:-18pt",
                       ";padding-left:90pt;text-indent:-18pt", hanging,
                       ";padding-left:90pt;text-indent:-18pt"}
        << QStringList{"20pt", "20pt", "28pt", "20pt"};
    const QString numbered = "<a:pPr><a:buAutoNum type=\"arabicPeriod\" startAt=\"3\"/></a:pPr>";
    QTest::newRow("paragraphs below them do not")
        << textShape("body", paragraph("一", numbered) + paragraph("二", level(1)) +
                                 paragraph("三", numbered))
        << QString() << QStringList{"3.一", "–二", "4.三"}
        << QStringList{hanging, ";padding-left:58.5pt;text-indent:-22.5pt", hanging}
        << QStringList{"28pt", "24pt", "28pt"};
    QTest::newRow("an empty paragraph has no bullet and no number")
        << textShape("body", paragraph("一", level(2)) + paragraph("", level(2)) +
                                 paragraph("二", level(2)))
        << QString() << QStringList{"a)一", "", "b)二"}
        << QStringList(3, ";padding-left:90pt;text-indent:-18pt")
        << QStringList{"20pt", "24pt", "20pt"};
    QTest::newRow("a text box takes nothing of the master's styles")
        << textShape({}, paragraph("一")) << QString() << QStringList{"一"} << QStringList{""}
        << QStringList{"18pt"};
    QTest::newRow("a text box's own list style")
        << textShape({}, paragraph("一"),
                     "<a:lvl1pPr indent=\"254000\"><a:buChar char=\"&lt;\"/><a:defRPr "
                     "sz=\"1200\"/></a:lvl1pPr>")
        << QString() << QStringList{"<一"} << QStringList{";text-indent:20pt"}
        << QStringList{"12pt"};
    QTest::newRow("a title takes the master's title style")
        << textShape("title", paragraph("一")) << QString() << QStringList{"一"} << QStringList{""}
        << QStringList{"44pt"};
    QTest::newRow("a symbol typeface's bullet")
        << textShape("body", paragraph("一", "<a:pPr><a:buFont typeface=\"Wingdings\"/><a:buChar "
                                             "char=\"§\"/></a:pPr>") +
                                 paragraph("二", QString("<a:pPr><a:buFont typeface=\"Wingdings\"/>"
                                                         "<a:buChar char=\"%1\"/></a:pPr>")
                                                     .arg(QChar(0xF0D8))))
        << QString() << QStringList{"▪一", "➢二"} << QStringList{hanging, hanging}
        << QStringList{"28pt", "28pt"};
    QTest::newRow("an office suite's symbol bullet")
        << textShape("body", paragraph("一", QString("<a:pPr><a:buFont typeface=\"StarBats\"/>"
                                                     "<a:buChar char=\"%1\"/></a:pPr>")
                                                 .arg(QChar(0xF095))))
        << QString() << QStringList{"●一"} << QStringList{hanging} << QStringList{"28pt"};
    QTest::newRow("space before and after in points")
        << textShape({},
                     paragraph("一") +
                         paragraph("二", "<a:pPr><a:spcBef><a:spcPts val=\"1200\"/></a:spcBef>"
                                         "<a:spcAft><a:spcPts val=\"600\"/></a:spcAft></a:pPr>"))
        << QString() << QStringList{"一", "二"}
        << QStringList{"", ";margin-top:12pt;margin-bottom:6pt"} << QStringList{"18pt", "18pt"};
    // The first paragraph stands at the text's top inset.
    QTest::newRow("space before in lines, from the list style, but not above the first")
        << textShape({}, paragraph("一") + paragraph("二"),
                     "<a:lvl1pPr><a:spcBef><a:spcPct val=\"50000\"/></a:spcBef><a:defRPr "
                     "sz=\"2000\"/></a:lvl1pPr>")
        << QString() << QStringList{"一", "二"} << QStringList{"", ";margin-top:12pt"}
        << QStringList{"20pt", "20pt"};
    // A line is 1.2 times its text's size, as the slide's own line height has it; what spacing
    // adds goes above the line.
    const QString widerLines = "<a:lnSpc><a:spcPct val=\"115000\"/></a:lnSpc>";
    QTest::newRow("lines spaced as a share of single spacing")
        << textShape({}, paragraph("一", "<a:pPr>" + widerLines + "</a:pPr>") + paragraph("二"))
        << QString() << QStringList{"一", "二"}
        << QStringList{";line-height:1.38;position:relative;top:1.62pt", ""}
        << QStringList{"18pt", "18pt"};
    QTest::newRow("small text")
        << textShape({}, "<a:p><a:r><a:rPr sz=\"1100\"/><a:t>一</a:t></a:r></a:p>") << QString()
        << QStringList{"一"} << QStringList{""} << QStringList{"11pt"};
    QTest::newRow("lines spaced in points, from the list style")
        << textShape({}, paragraph("一"),
                     "<a:lvl1pPr><a:lnSpc><a:spcPts val=\"3000\"/></a:lnSpc></a:lvl1pPr>")
        << QString() << QStringList{"一"}
        << QStringList{";line-height:30pt;position:relative;top:4.2pt"} << QStringList{"18pt"};
    QTest::newRow("lines spaced less what shrinking took")
        << textShape({}, paragraph("一", "<a:pPr>" + widerLines + "</a:pPr>"), {},
                     "<a:bodyPr><a:normAutofit lnSpcReduction=\"15000\"/></a:bodyPr>")
        << QString() << QStringList{"一"} << QStringList{";line-height:1.2"} << QStringList{"18pt"};
}

void SlideConverterTests::paragraphsTakeTheirListLevels() {
    QFETCH(QString, shape);
    QFETCH(QString, layoutShapes);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, styles);
    QFETCH(QStringList, sizes);
    decksupport::Options options;
    options.masterTextStyles = masterStyles;
    options.layoutShapes = layoutShapes;
    const auto page = converted(decksupport::deck({{shape}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& text = slides->child(0).child(0).child(0);
    QStringList shownTexts, shownStyles, shownSizes, paragraphSizes;
    for (const auto& paragraph : text.children) {
        QCOMPARE(paragraph->name, "p");
        shownTexts.append(paragraph->allText());
        shownStyles.append(paragraph->style().section("margin:0", 1));
        shownSizes.append(runSize(*paragraph));
        paragraphSizes.append(paragraph->style().section("font-size:", 1).section(';', 0, 0));
    }
    QCOMPARE(shownTexts, texts);
    QCOMPARE(shownStyles, styles);
    QCOMPARE(shownSizes, sizes);
    // A paragraph has no size of its own, so that the page's makes no line taller than its text.
    QCOMPARE(paragraphSizes, QStringList(sizes.size(), "0"));
    // A bullet takes its text's size and hangs as far as the text is indented.
    for (const auto& paragraph : text.children) {
        if (paragraph->children.size() < 2)
            continue;
        const QString bullet = paragraph->child(0).style();
        QVERIFY(bullet.contains("font-size:" + runSize(*paragraph)));
        const QString indent = paragraph->style().section("text-indent:-", 1);
        if (!indent.isEmpty())
            QVERIFY2(bullet.contains("min-width:" + indent), qPrintable(bullet));
    }
}

void SlideConverterTests::lineBreaksKeepTheirSize_data() {
    QTest::addColumn<QString>("before");     // the paragraph's runs ahead of the break
    QTest::addColumn<QString>("properties"); // the break's "a:rPr"
    QTest::addColumn<QString>("bodyProperties");
    QTest::addColumn<QString>("style"); // the break's
    const QString plain = "<a:bodyPr/>";
    const QString small = "<a:rPr sz=\"1200\"/>";
    // A break ahead of the text leaves an empty line as tall as the break.
    QTest::newRow("its own size") << "" << small << plain << "font-size:12pt";
    QTest::newRow("its level's size") << ""
                                      << "" << plain << "font-size:18pt";
    QTest::newRow("shrunk with its text")
        << "" << small << "<a:bodyPr><a:normAutofit fontScale=\"50000\"/></a:bodyPr>"
        << "font-size:6pt";
    // One after a run is in the run's typeface, so that the line it ends keeps its height.
    QTest::newRow("the typeface of the run before it")
        << "<a:r><a:rPr sz=\"2000\"><a:latin typeface=\"Arial\"/></a:rPr><a:t>一</a:t></a:r>"
        << small << plain << "font-size:12pt;font-family:'Arial',sans-serif,'Noto Sans CJK SC'";
}

void SlideConverterTests::lineBreaksKeepTheirSize() {
    QFETCH(QString, before);
    QFETCH(QString, properties);
    QFETCH(QString, bodyProperties);
    QFETCH(QString, style);
    const auto page = converted(decksupport::deck(
        {{textShape({},
                    "<a:p>" + before + "<a:br>" + properties +
                        "</a:br><a:r><a:rPr sz=\"2000\"/><a:t>二</a:t></a:r></a:p>",
                    {}, bodyProperties)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& paragraph = slides->child(0).child(0).child(0).child(0);
    QCOMPARE(paragraph.allText(), before.isEmpty() ? "二" : "一二");
    const Node& lineBreak = paragraph.child(paragraph.children.size() - 2);
    QCOMPARE(lineBreak.style(), style);
    QVERIFY(lineBreak.contains("br"));
}

void SlideConverterTests::bulletsTakeTheirTextsLookUnlessTheyHaveTheirOwn_data() {
    QTest::addColumn<QString>("properties"); // of the paragraph
    QTest::addColumn<QString>("runColour");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("colour"); // none when the bullet names none
    const QString red = "<a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill>";
    QTest::newRow("the text's") << ""
                                << ""
                                << "28pt"
                                << "";
    QTest::newRow("the text's colour") << "" << red << "28pt"
                                       << "#C00000";
    QTest::newRow("a colour of its own")
        << "<a:pPr><a:buClr><a:srgbClr val=\"00B050\"/></a:buClr></a:pPr>" << red << "28pt"
        << "#00B050";
    QTest::newRow("a theme colour of its own")
        << "<a:pPr><a:buClr><a:schemeClr val=\"accent1\"/></a:buClr></a:pPr>"
        << ""
        << "28pt"
        << "#4472C4";
    QTest::newRow("a colour it cannot read")
        << "<a:pPr><a:buClr><a:prstClr val=\"red\"/></a:buClr></a:pPr>" << red << "28pt"
        << "#C00000";
    QTest::newRow("half the text's size") << "<a:pPr><a:buSzPct val=\"50000\"/></a:pPr>"
                                          << ""
                                          << "14pt"
                                          << "";
}

void SlideConverterTests::bulletsTakeTheirTextsLookUnlessTheyHaveTheirOwn() {
    QFETCH(QString, properties);
    QFETCH(QString, runColour);
    QFETCH(QString, size);
    QFETCH(QString, colour);
    decksupport::Options options;
    options.masterTextStyles = masterStyles;
    QString text = paragraph("一", properties);
    text.replace("<a:rPr lang=\"zh-CN\"/>", "<a:rPr lang=\"zh-CN\">" + runColour + "</a:rPr>");
    const auto page = converted(decksupport::deck({{textShape("body", text)}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& shown = slides->child(0).child(0).child(0).child(0);
    QCOMPARE(shown.allText(), "•一");
    const QString bullet = shown.child(0).style();
    QCOMPARE(bullet.section("font-size:", 1).section(';', 0, 0), size);
    QCOMPARE(bullet.section(";color:", 1).section(';', 0, 0), colour);
}

void SlideConverterTests::runsKeepTheirTypefacesAndHighlight_data() {
    QTest::addColumn<QString>("properties"); // the run's
    QTest::addColumn<QString>("families");   // none when it names no typeface
    QTest::addColumn<QString>("highlight");
    const QString fallback = "sans-serif,'Noto Sans CJK SC'";
    QTest::newRow("none") << ""
                          << ""
                          << "";
    QTest::newRow("a Latin typeface") << "<a:latin typeface=\"DejaVu Sans\"/>"
                                      << "'DejaVu Sans'," + fallback << "";
    QTest::newRow("a Latin and an East Asian typeface")
        << "<a:latin typeface=\"Arial\"/><a:ea typeface=\"SimSun\"/>"
        << "'Arial','SimSun'," + fallback << "";
    QTest::newRow("the theme's body typeface") << "<a:latin typeface=\"+mn-lt\"/>"
                                               << "'Calibri'," + fallback << "";
    QTest::newRow("the theme's East Asian typeface it leaves empty")
        << "<a:ea typeface=\"+mn-ea\"/>"
        << ""
        << "";
    QTest::newRow("a typeface that would break out of the style")
        << "<a:latin typeface=\"x';background:url(https://example.com/a)\"/>"
        << "'xbackgroundurlhttpsexamplecoma'," + fallback << "";
    QTest::newRow("highlighted") << "<a:highlight><a:srgbClr val=\"FFFF00\"/></a:highlight>"
                                 << ""
                                 << "#FFFF00";
}

void SlideConverterTests::runsKeepTheirTypefacesAndHighlight() {
    QFETCH(QString, properties);
    QFETCH(QString, families);
    QFETCH(QString, highlight);
    QString text = paragraph("文字", {});
    text.replace("<a:rPr lang=\"zh-CN\"/>", "<a:rPr lang=\"zh-CN\">" + properties + "</a:rPr>");
    const auto page = converted(decksupport::deck({{textShape({}, text)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& run = slides->child(0).child(0).child(0).child(0).child(0);
    QCOMPARE(run.allText(), "文字");
    const QString style = run.style();
    QCOMPARE(style.section(";font-family:", 1).section(';', 0, 0), families);
    QCOMPARE(style.section(";background-color:", 1).section(';', 0, 0), highlight);
}

void SlideConverterTests::tableCellsInAPlaceholderTakeNoBullets() {
    decksupport::Options options;
    options.masterTextStyles = masterStyles;
    QString placed =
        table("<a:gridCol w=\"1270000\"/>", "<a:tr h=\"300000\">" + cell("甲") + "</a:tr>");
    placed.replace("<p:nvPr/>", "<p:nvPr><p:ph idx=\"1\"/></p:nvPr>");
    const auto page = converted(decksupport::deck({{placed}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& cellNode = slides->child(0).child(0).child(0).child(1).child(0);
    QCOMPARE(cellNode.name, "td");
    QCOMPARE(cellNode.allText(), "甲");
    QCOMPARE(runSize(cellNode.child(0)), "18pt");
}

void SlideConverterTests::tableCellsKeepTheirBordersAndMargins_data() {
    QTest::addColumn<QString>("properties"); // the first cell's
    QTest::addColumn<QString>("padding");
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<QStringList>("borders");
    const QString defaults = "3.6pt 7.2pt 3.6pt 7.2pt";
    // A table without borders of its own gains none.
    QTest::newRow("none of its own") << "<a:tcPr/>" << defaults << "top" << QStringList{};
    QTest::newRow("margins of its own")
        << "<a:tcPr marL=\"0\" marR=\"127000\" marT=\"12700\" marB=\"25400\"/>"
        << "1pt 10pt 2pt 0pt"
        << "top" << QStringList{};
    QTest::newRow("coloured borders")
        << "<a:tcPr><a:lnL w=\"25400\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
           "</a:lnL><a:lnB><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a:lnB>"
           "</a:tcPr>"
        << defaults << "top"
        << QStringList{"border-bottom:1pt solid #4472C4", "border-left:2pt solid #FF0000"};
    QTest::newRow("a border without a line")
        << "<a:tcPr><a:lnT w=\"12700\"><a:noFill/></a:lnT></a:tcPr>" << defaults << "top"
        << QStringList{};
    QTest::newRow("its text centred")
        << "<a:tcPr anchor=\"ctr\"/>" << defaults << "middle" << QStringList{};
}

void SlideConverterTests::tableCellsKeepTheirBordersAndMargins() {
    QFETCH(QString, properties);
    QFETCH(QString, padding);
    QFETCH(QString, alignment);
    QFETCH(QStringList, borders);
    const QString rows =
        "<a:tr h=\"254000\">" + cell("甲", {}, properties) + cell("乙") + "</a:tr>";
    const auto page = converted(decksupport::deck({{table("<a:gridCol w=\"635000\"/>", rows)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& drawnTable = slides->child(0).child(0).child(0);
    const QStringList style = drawnTable.child(1).child(0).style().split(';');
    QVERIFY(style.contains("padding:" + padding));
    QVERIFY(style.contains("vertical-align:" + alignment));
    QCOMPARE(style.filter("border"), borders);
    // Its neighbour keeps its own.
    QVERIFY(drawnTable.child(1).child(1).style().split(';').filter("border").isEmpty());
}

void SlideConverterTests::tableRowsKeepTheirHeights() {
    const QString rows =
        "<a:tr h=\"254000\">" + cell("甲") + "</a:tr><a:tr h=\"508000\">" + cell("乙") + "</a:tr>";
    const auto page = converted(decksupport::deck({{table("<a:gridCol w=\"635000\"/>", rows)}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& drawnTable = slides->child(0).child(0).child(0);
    QCOMPARE(drawnTable.child(1).style(), "height:20pt");
    QCOMPARE(drawnTable.child(2).style(), "height:40pt");
}

void SlideConverterTests::shrunkTextKeepsItsScale_data() {
    QTest::addColumn<QString>("fit");
    QTest::addColumn<QStringList>("sizes"); // of the bullet, the run, and an empty paragraph
    QTest::addColumn<QString>("lineHeight");
    QTest::addColumn<QString>("transform"); // "none" keeps the page from shrinking it more
    QTest::newRow("not shrunk") << "" << QStringList{"20pt", "20pt", "24pt"} << ""
                                << "none";
    QTest::newRow("shrunk by half")
        << "<a:normAutofit fontScale=\"50000\"/>" << QStringList{"10pt", "10pt", "12pt"} << ""
        << "";
    QTest::newRow("with fewer lines' spacing")
        << "<a:normAutofit fontScale=\"62500\" lnSpcReduction=\"20000\"/>"
        << QStringList{"12.5pt", "12.5pt", "15pt"} << "0.96"
        << "";
    QTest::newRow("spacing alone") << "<a:normAutofit lnSpcReduction=\"10000\"/>"
                                   << QStringList{"20pt", "20pt", "24pt"} << "1.08"
                                   << "";
    // Growing the shape to its text leaves the text as it is.
    QTest::newRow("the shape grows instead")
        << "<a:spAutoFit/>" << QStringList{"20pt", "20pt", "24pt"} << ""
        << "none";
    QTest::newRow("nothing fitted") << "<a:noAutofit/>" << QStringList{"20pt", "20pt", "24pt"} << ""
                                    << "none";
}

void SlideConverterTests::shrunkTextKeepsItsScale() {
    QFETCH(QString, fit);
    QFETCH(QStringList, sizes);
    QFETCH(QString, lineHeight);
    QFETCH(QString, transform);
    const QString listStyle =
        "<a:lvl1pPr marL=\"254000\" indent=\"-254000\"><a:buChar char=\"&#8226;\"/><a:defRPr "
        "sz=\"2000\"/></a:lvl1pPr>";
    const auto page = converted(decksupport::deck({{textShape(
        {}, paragraph("一") + paragraph(""), listStyle, "<a:bodyPr>" + fit + "</a:bodyPr>")}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& text = slides->child(0).child(0).child(0);
    const auto size = [](const Node& span) {
        return span.style().section("font-size:", 1).section(';', 0, 0);
    };
    QCOMPARE(text.child(0).children.size(), 2);
    QCOMPARE((QStringList{size(text.child(0).child(0)), size(text.child(0).child(1)),
                          size(text.child(1).child(0))}),
             sizes);
    QCOMPARE(text.style().section(";line-height:", 1).section(';', 0, 0), lineHeight);
    QCOMPARE(text.style().section(";transform:", 1).section(';', 0, 0), transform);
}

void SlideConverterTests::numberingSchemes_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("label");
    QTest::newRow("arabic with a period") << "arabicPeriod" << 1 << "1.";
    QTest::newRow("arabic with a parenthesis") << "arabicParenR" << 12 << "12)";
    QTest::newRow("arabic in parentheses") << "arabicParenBoth" << 3 << "(3)";
    QTest::newRow("arabic alone") << "arabicPlain" << 7 << "7";
    QTest::newRow("letters past z") << "alphaLcPeriod" << 27 << "aa.";
    QTest::newRow("capitals") << "alphaUcParenR" << 2 << "B)";
    QTest::newRow("roman") << "romanLcPeriod" << 4 << "iv.";
    QTest::newRow("capital roman") << "romanUcPeriod" << 1994 << "MCMXCIV.";
    QTest::newRow("Chinese") << "ea1ChsPeriod" << 11 << "十一、";
    QTest::newRow("Chinese tens") << "ea1ChsPlain" << 20 << "二十";
    QTest::newRow("wide digits") << "arabicDbPeriod" << 12 << "１２．";
    QTest::newRow("circled") << "circleNumDbPlain" << 3 << "③";
    QTest::newRow("past the circled numbers") << "circleNumDbPlain" << 21 << "21";
    QTest::newRow("an unknown scheme") << "hebrew2Minus" << 2 << "2.";
}

void SlideConverterTests::numberingSchemes() {
    QFETCH(QString, scheme);
    QFETCH(int, number);
    QFETCH(QString, label);
    QCOMPARE(SlideText::numberLabel(scheme, number), label);
}

void SlideConverterTests::symbolTypefacesBulletsAreUnicode_data() {
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("label");
    const auto inPrivateArea = [](char16_t letter) { return QString(QChar(0xF000 + letter)); };
    QTest::newRow("StarBats, as office suites write their round bullet")
        << inPrivateArea(0x95) << "StarBats"
        << "●";
    QTest::newRow("StarBats' letter it does not know") << inPrivateArea(0xE5) << "StarBats"
                                                       << "•";
    QTest::newRow("a Unicode symbol face's own character") << "➤"
                                                           << "OpenSymbol"
                                                           << "➤";
    QTest::newRow("a Unicode symbol face's private character")
        << QString(QChar(0xE00C)) << "StarSymbol"
        << "•";
    QTest::newRow("Wingdings") << inPrivateArea(u'l') << "Wingdings"
                               << "●";
    QTest::newRow("Wingdings 2 is not Wingdings") << "P"
                                                  << "Wingdings 2"
                                                  << "✔";
    QTest::newRow("Wingdings 3") << inPrivateArea(u'u') << "Wingdings 3"
                                 << "▶";
    QTest::newRow("Webdings") << "4"
                              << "Webdings"
                              << "▶";
    QTest::newRow("Symbol's diamond") << inPrivateArea(0xA8) << "Symbol"
                                      << "♦";
    QTest::newRow("Symbol's letter it does not know") << inPrivateArea(0xE5) << "Symbol"
                                                      << "•";
    QTest::newRow("a control character") << QString(QChar(0x7)) << "Arial"
                                         << "•";
    QTest::newRow("a private character of a text face") << QString(QChar(0xF8FF)) << "Arial"
                                                        << "•";
    QTest::newRow("a text face's character") << "→"
                                             << "Arial"
                                             << "→";
}

void SlideConverterTests::symbolTypefacesBulletsAreUnicode() {
    QFETCH(QString, character);
    QFETCH(QString, font);
    QFETCH(QString, label);
    QCOMPARE(SlideText::bulletCharacter(character, font), label);
}

void SlideConverterTests::backgroundsComeFromTheSlideOrItsMaster() {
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

void SlideConverterTests::backgroundsOfEveryKind_data() {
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

void SlideConverterTests::backgroundsOfEveryKind() {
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

void SlideConverterTests::layoutsAndMastersDrawTheirShapesBehind_data() {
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

void SlideConverterTests::layoutsAndMastersDrawTheirShapesBehind() {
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

void SlideConverterTests::aSharedPictureIsKeptOnce() {
    decksupport::Options options;
    options.masterShapes = decksupport::picture(3, 0, 0, 100, 100, "rId9");
    Parts parts = decksupport::deck({{}, {}, {}}, options);
    parts.insert("ppt/media/image1.png", png());
    QTemporaryDir folder;
    const std::optional<QByteArray> page = SlideConverter::page(written(folder, parts), {});
    QVERIFY(page);
    QCOMPARE(page->count("data:image/png"), 1);
    const auto document = parsed(*page);
    const Node* slides = body(document);
    QVERIFY(slides);
    for (const auto& slide : slides->children)
        QCOMPARE(drawn(*slide), QStringList{"picture0"});
}

void SlideConverterTests::aPlaceholderTakesItsLayoutsFrame() {
    decksupport::Options options;
    options.layoutShapes =
        QString(decksupport::textBox(2, 254'000, 254'000, 1'270'000, 1'270'000, {}))
            .replace("<p:nvPr/>", "<p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr>");
    // A shape is one placeholder, its first: a second names no other frame.
    const QString unknown = QString(decksupport::placeholder(3, 7, {"无处可放"}, "dt"))
                                .replace("</p:nvPr>", "<p:ph type=\"body\" idx=\"1\"/></p:nvPr>");
    const auto page = converted(
        decksupport::deck({{decksupport::placeholder(2, 1, {"要点"}) + unknown}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    // A placeholder whose index and type the layout does not know has no frame: it is left out.
    QCOMPARE(slides->child(0).children.size(), 1);
    QVERIFY(slides->child(0).child(0).style().contains("left:20pt;top:20pt;width:100pt"));
    QCOMPARE(slides->child(0).child(0).allText(), "要点");
}

void SlideConverterTests::placeholdersTakeTheirMastersTextSizes() {
    decksupport::Options options;
    options.masterTextStyles =
        "<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz=\"4400\"/></a:lvl1pPr><a:lvl2pPr>"
        "<a:defRPr sz=\"1000\"/></a:lvl2pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr><a:defRPr "
        "sz=\"2800\"/></a:lvl1pPr></p:bodyStyle><p:otherStyle><a:lvl1pPr><a:defRPr "
        "sz=\"1200\"/></a:lvl1pPr></p:otherStyle></p:txStyles>";
    const QString frame = decksupport::frame(0, 0, 100, 100);
    const auto withFrame = [&](QString shape) {
        return shape.replace("<p:spPr/>", "<p:spPr>" + frame + "</p:spPr>");
    };
    QString title = withFrame(decksupport::placeholder(2, 0, {"标题"}, "ctrTitle"));
    title.replace("<a:rPr sz=\"2000\"/>", "<a:rPr/>");
    QString text = withFrame(decksupport::placeholder(3, 1, {"正文"}));
    text.replace("<a:rPr sz=\"2000\"/>", "<a:rPr/>");
    const QString box =
        QString(decksupport::textBox(4, 0, 0, 100, 100, {"文本框"})).replace(" sz=\"1800\"", "");
    const auto page = converted(decksupport::deck({{title + text + box}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const auto size = [&](int box) {
        return slides->child(0).child(box).child(0).child(0).child(0).style();
    };
    QCOMPARE(size(0), "font-size:44pt");
    QCOMPARE(size(1), "font-size:28pt");
    QCOMPARE(size(2), "font-size:18pt");
}

void SlideConverterTests::textTakesThePresentationsDefaultStyleLast_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("paragraph"); // the style its paragraph has
    QTest::addColumn<QString>("run");       // and its run
    const QString run = "<a:p><a:r><a:rPr lang=\"zh-CN\"%1/><a:t>文字</a:t></a:r></a:p>";
    QTest::newRow("a text box") << textShape({}, run.arg("")) << "text-align:center"
                                << "font-size:32pt;color:#4472C4;font-family:'Arial','SimSun',";
    QTest::newRow("a run's own size and colour")
        << textShape({}, "<a:p><a:r><a:rPr sz=\"1200\"><a:solidFill><a:srgbClr val=\"00FF00\"/>"
                         "</a:solidFill></a:rPr><a:t>文字</a:t></a:r></a:p>")
        << "text-align:center"
        << "font-size:12pt;color:#00FF00;font-family:'Arial','SimSun',";
    // The master's body style sets the size and the bullet; the rest is the presentation's.
    QTest::newRow("a body placeholder")
        << textShape("body", run.arg("")) << "text-align:center"
        << "font-size:28pt;color:#4472C4;font-family:'Arial','SimSun',";
    QTest::newRow("a second level")
        << textShape({}, run.arg("").replace("<a:r>", "<a:pPr lvl=\"1\"/><a:r>")) << ""
        << "font-size:10pt;font-family:'Times New Roman',sans-serif";
}

void SlideConverterTests::textTakesThePresentationsDefaultStyleLast() {
    QFETCH(QString, shape);
    QFETCH(QString, paragraph);
    QFETCH(QString, run);
    decksupport::Options options;
    options.masterTextStyles = masterStyles;
    options.defaultTextStyle =
        "<p:defaultTextStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"3200\"><a:solidFill>"
        "<a:schemeClr val=\"accent1\"/></a:solidFill><a:latin typeface=\"Arial\"/><a:ea "
        "typeface=\"SimSun\"/></a:defRPr></a:lvl1pPr><a:lvl2pPr><a:defRPr sz=\"1000\"><a:latin "
        "typeface=\"Times New Roman\"/></a:defRPr></a:lvl2pPr></p:defaultTextStyle>";
    const auto page = converted(decksupport::deck({{shape}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& text = slides->child(0).child(0).child(0);
    const Node& shown = text.child(0);
    QVERIFY2(paragraph.isEmpty() ? !shown.style().contains("text-align")
                                 : shown.style().contains(paragraph),
             qPrintable(shown.style()));
    QVERIFY2(shown.children.last()->style().startsWith(run),
             qPrintable(shown.children.last()->style()));
}

void SlideConverterTests::strictReadersRefuse_data() {
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<bool>("shown");
    const Parts valid = decksupport::deck(
        {{decksupport::textBox(2, 0, 0, 100, 100, {"正文"}, "t", "lang=\"zh-CN\" b=\"1\"")}});
    const auto changed = [&](const QString& path, const QString& from, const QString& to) {
        Parts parts = valid;
        parts[path] = QString::fromUtf8(parts[path]).replace(from, to).toUtf8();
        return parts;
    };
    const QString slide = "ppt/slides/slide1.xml";
    QTest::newRow("a well-formed deck") << valid << true;
    QTest::newRow("the largest 32-bit shape id")
        << changed(slide, "id=\"2\"", "id=\"4294967295\"") << true;
    QTest::newRow("no slide master")
        << changed("ppt/presentation.xml",
                   "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
                   "</p:sldMasterIdLst>",
                   "")
        << false;
    QTest::newRow("a master that is not there")
        << changed("ppt/_rels/presentation.xml.rels", "slideMasters/slideMaster1.xml",
                   "slideMasters/slideMaster9.xml")
        << false;
    QTest::newRow("a layout pointing straight at a theme")
        << changed("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                   "slideMaster\" Target=\"../slideMasters/slideMaster1.xml",
                   "theme\" Target=\"../theme/theme1.xml")
        << false;
    Parts late = valid;
    QString presentation = QString::fromUtf8(late["ppt/presentation.xml"]);
    const QRegularExpression masters("<p:sldMasterIdLst>.*</p:sldMasterIdLst>");
    const QString list = masters.match(presentation).captured();
    presentation.remove(list).replace("</p:sldIdLst>", "</p:sldIdLst>" + list);
    late["ppt/presentation.xml"] = presentation.toUtf8();
    QTest::newRow("the master list after the slide list") << late << false;
    Parts unrelated = valid;
    unrelated.remove("ppt/slides/_rels/slide1.xml.rels");
    QTest::newRow("a slide without relationships") << unrelated << false;
    QTest::newRow("a shape id beyond 32 bits")
        << changed(slide, "id=\"2\"", "id=\"4294967296\"") << false;
    QTest::newRow("a namespace declared twice")
        << changed(slide, "<p:sld xmlns:a=\"" + decksupport::drawingNS + "\"",
                   "<p:sld xmlns:a=\"" + decksupport::drawingNS + "\" xmlns:a=\"" +
                       decksupport::drawingNS + "\"")
        << false;
    Parts run = changed(slide, "<a:r>", "<p:r>");
    run[slide].replace("</a:r>", "</p:r>");
    QTest::newRow("a run in PresentationML") << run << false;
    QTest::newRow("bold written as an element")
        << changed(slide, "b=\"1\"/>", "><a:b /></a:rPr>") << false;
    QTest::newRow("not well-formed") << changed(slide, "</p:sld>", "") << false;
}

void SlideConverterTests::strictReadersRefuse() {
    QFETCH(Parts, parts);
    QFETCH(bool, shown);
    QTemporaryDir folder;
    const std::optional<QByteArray> page = SlideConverter::page(written(folder, parts), {});
    QCOMPARE(page.has_value(), shown);
    if (shown) {
        const auto document = parsed(*page);
        QVERIFY(body(document));
    }
}

void SlideConverterTests::theBrokenFamilyShowsOnlyOnceRepaired() {
    QTemporaryDir folder;
    const QString broken = written(folder, decksupport::brokenDeck({"第一页", "第二页"}));
    QVERIFY(!SlideConverter::page(broken, {}));
    const std::shared_ptr<FileDownload> copy =
        awaitTask(PresentationPreview::compatibleCopy(broken, {}));
    QVERIFY(copy);
    const std::optional<QByteArray> page = SlideConverter::page(copy->path(), {});
    QVERIFY(page);
    const auto document = parsed(*page);
    const Node* slides = body(document);
    QVERIFY(slides);
    QCOMPARE(slides->children.size(), 2);
    QCOMPARE(slides->child(0).allText(), "第一页");
    QVERIFY(
        slides->child(0).child(0).child(0).child(0).child(0).style().contains("font-weight:bold"));
    QCOMPARE(slides->child(1).allText(), "第二页");
}

void SlideConverterTests::theArchiveKeepsItsLimits_data() {
    QTest::addColumn<QList<zipsupport::Entry>>("extra");
    QTest::addColumn<bool>("shown");
    const qsizetype parts = decksupport::deck({{}}).size();
    QList<zipsupport::Entry> full;
    for (qsizetype i = parts; i < 512; ++i)
        full.append({QStringLiteral("ppt/extra/part%1.xml").arg(i), "<x/>"});
    QTest::newRow("512 entries") << full << true;
    QTest::newRow("513 entries") << full + QList<zipsupport::Entry>{{"ppt/last.xml", "<x/>"}}
                                 << false;
    QTest::newRow("a folder") << QList<zipsupport::Entry>{{"ppt/media/", {}, false, true}} << false;
    QTest::newRow("a link") << QList<zipsupport::Entry>{{"ppt/media/image1.png", "/etc/passwd",
                                                         false, false, S_IFLNK | 0777}}
                            << false;
    QTest::newRow("a parent component")
        << QList<zipsupport::Entry>{{"ppt/../evil.xml", "<x/>"}} << false;
    QTest::newRow("a backslash") << QList<zipsupport::Entry>{{"ppt\\x.xml", "<x/>"}} << false;
    QTest::newRow("a path of 257 bytes")
        << QList<zipsupport::Entry>{{"ppt/" + QString(249, 'a') + ".xml", "<x/>"}} << false;
    QTest::newRow("a picture beside the parts")
        << QList<zipsupport::Entry>{{"ppt/media/image1.png", png()}} << true;
}

void SlideConverterTests::theArchiveKeepsItsLimits() {
    QFETCH(QList<zipsupport::Entry>, extra);
    QFETCH(bool, shown);
    QTemporaryDir folder;
    const QString path = folder.filePath("deck.pptx");
    QVERIFY(zipsupport::write(path, decksupport::entries(decksupport::deck({{}})) + extra));
    QCOMPARE(SlideConverter::page(path, {}).has_value(), shown);
}

void SlideConverterTests::entriesAreTypedAsZipReadersTypeThem_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("dosAttributes");
    QTest::addColumn<bool>("shown");
    // Every entry of the deck written with these attributes, as one zip writer writes them all.
    QTest::newRow("a regular file") << int(S_IFREG | 0644) << 0 << true;
    QTest::newRow("a mode without its type, as Python writes") << 0600 << 0 << true;
    QTest::newRow("no attributes") << 0 << 0 << true;
    QTest::newRow("an archive flag") << 0644 << 0x20 << true;
    QTest::newRow("a folder by its mode") << int(S_IFDIR | 0755) << 0 << false;
    QTest::newRow("a folder by its MS-DOS flag") << 0 << 0x10 << false;
    QTest::newRow("a link") << int(S_IFLNK | 0777) << 0 << false;
    QTest::newRow("a character device") << int(S_IFCHR | 0600) << 0 << false;
    QTest::newRow("a block device") << int(S_IFBLK | 0600) << 0 << false;
    QTest::newRow("a pipe") << int(S_IFIFO | 0600) << 0 << false;
    QTest::newRow("a socket") << int(S_IFSOCK | 0600) << 0 << false;
}

void SlideConverterTests::entriesAreTypedAsZipReadersTypeThem() {
    QFETCH(int, mode);
    QFETCH(int, dosAttributes);
    QFETCH(bool, shown);
    QList<zipsupport::Entry> entries = decksupport::entries(decksupport::deck({{}}));
    for (zipsupport::Entry& entry : entries) {
        entry.mode = mode_t(mode);
        entry.dosAttributes = quint8(dosAttributes);
    }
    QTemporaryDir folder;
    const QString path = folder.filePath("deck.pptx");
    QVERIFY(zipsupport::write(path, entries));
    QCOMPARE(SlideConverter::page(path, {}).has_value(), shown);
}

void SlideConverterTests::aDamagedEntryShowsNothingButAFailedReadThrows() {
    QTemporaryDir folder;
    const QList<zipsupport::Entry> deck = decksupport::entries(decksupport::deck({{}}));
    // The presentation part stored first, its byte changed: its CRC-32 no longer matches.
    QList<zipsupport::Entry> stored{{"ppt/presentation.xml", {}, true}};
    QList<zipsupport::Entry> rest;
    for (const zipsupport::Entry& entry : deck) {
        if (entry.path == "ppt/presentation.xml")
            stored[0].bytes = entry.bytes;
        else
            rest.append(entry);
    }
    const QString crc = folder.filePath("crc.pptx");
    QVERIFY(zipsupport::write(crc, stored + rest));
    QVERIFY(SlideConverter::page(crc, {}));
    QVERIFY(zipsupport::damageFirstEntry(crc, 'X'));
    QVERIFY(!SlideConverter::page(crc, {}));

    // A compressed part whose stream is no longer DEFLATE: the read itself fails.
    QList<zipsupport::Entry> deflated{stored[0]};
    deflated[0].stored = false;
    const QString stream = folder.filePath("stream.pptx");
    QVERIFY(zipsupport::write(stream, deflated + rest));
    QVERIFY(zipsupport::damageFirstEntry(stream, '\xff'));
    QVERIFY_THROWS_EXCEPTION(PackageArchive::ReadError, SlideConverter::page(stream, {}));

    const QString notZip = folder.filePath("plain.pptx");
    QFile file(notZip);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an archive");
    file.close();
    QVERIFY_THROWS_EXCEPTION(PackageArchive::ReadError, SlideConverter::page(notZip, {}));

    std::stop_source stopped;
    stopped.request_stop();
    const QString fine = folder.filePath("fine.pptx");
    QVERIFY(zipsupport::write(fine, deck));
    QVERIFY_THROWS_EXCEPTION(TransportError, SlideConverter::page(fine, stopped.get_token()));
}

void SlideConverterTests::decksPastWhatTheConverterKeepsAreTooLarge_data() {
    QTest::addColumn<QStringList>("slides"); // each slide's shapes
    QTest::addColumn<QString>("refusal");
    const QString placed = "<p:sp><p:spPr><a:xfrm/></p:spPr></p:sp>";
    const QString tooLarge = "演示文稿过大。";
    QTest::newRow("every shape the deck keeps")
        << QStringList{placed.repeated(20'000)} << QString();
    QTest::newRow("one shape more") << QStringList{placed.repeated(20'001)} << tooLarge;
    QTest::newRow("the shapes of all slides together")
        << QStringList{placed.repeated(10'001), placed.repeated(10'000)} << tooLarge;
    QTest::newRow("empty shapes keep nothing")
        << QStringList{QStringLiteral("<p:sp/>").repeated(100'000)} << QString();
    QTest::newRow("shapes with no place keep nothing")
        << QStringList{QStringLiteral("<p:sp><p:txBody><a:p/></p:txBody></p:sp>").repeated(30'000)}
        << QString();
    // Each empty paragraph of six bytes asks for some sixty characters of markup.
    QTest::newRow("markup past its budget")
        << QStringList{textShape({}, QStringLiteral("<a:p/>").repeated(600'000))} << tooLarge;
    QTest::newRow("groups as deep as a page keeps") << QStringList{nested(64, placed)} << QString();
    QTest::newRow("one group deeper") << QStringList{nested(65, placed)} << tooLarge;
    const QString deepShape = "<p:sp><p:spPr><a:xfrm/></p:spPr><p:extLst>" +
                              QStringLiteral("<a:ext>").repeated(300) +
                              QStringLiteral("</a:ext>").repeated(300) + "</p:extLst></p:sp>";
    QTest::newRow("a shape's elements nested past what a page keeps")
        << QStringList{deepShape} << tooLarge;
}

void SlideConverterTests::decksPastWhatTheConverterKeepsAreTooLarge() {
    QFETCH(QStringList, slides);
    QFETCH(QString, refusal);
    QList<Slide> deck;
    for (const QString& shapes : slides)
        deck.append(Slide(shapes));
    QTemporaryDir folder;
    const QString path = written(folder, decksupport::deck(deck));
    QVERIFY(!path.isEmpty());
    QString refused;
    try {
        QVERIFY(SlideConverter::page(path, {}));
    } catch (const PackageArchive::ReadError& error) {
        refused = error.description();
    }
    QCOMPARE(refused, refusal);
}

void SlideConverterTests::deepGroupsArePlacedOnceWhateverTheyHold() {
    // Each group moves its shapes one point further: the shapes inside all of them stand 64
    // points in, and placing them took one placement per group, not one per shape and level.
    QString shapes;
    for (int shape = 0; shape < 2'000; ++shape)
        shapes += decksupport::filledShape(2, 0, 0, 12'700, 12'700, "FF0000");
    QTemporaryDir folder;
    const QString path = written(folder, decksupport::deck({{nested(64, shapes)}}));
    SlideConverter::Work work;
    const std::optional<QByteArray> page = SlideConverter::page(path, {}, &work);
    QVERIFY(page);
    const auto tree = parsed(*page);
    const Node* slides = body(tree);
    QVERIFY(slides);
    QCOMPARE(slides->child(0).children.size(), 2'000);
    QVERIFY(slides->child(0).child(1'999).style().contains("left:64pt;top:64pt;width:1pt"));
    QCOMPARE(work.groups, 64);
}

void SlideConverterTests::theStopIsSeenInsideAPartsShapes() {
    // One slide part of 20,000 shapes; the stop comes once a thousand elements were read.
    const QString shape = "<p:sp><p:spPr><a:xfrm/></p:spPr></p:sp>";
    QTemporaryDir folder;
    const QString path = written(folder, decksupport::deck({{shape.repeated(20'000)}}));
    std::stop_source stop;
    SlideConverter::Work work;
    work.looked = [&](const SlideConverter::Work& done) {
        if (done.elements >= 1'000)
            stop.request_stop();
    };
    bool cancelled = false;
    try {
        SlideConverter::page(path, stop.get_token(), &work);
    } catch (const TransportError& error) {
        cancelled = error.code() == TransportError::cancelled().code();
    }
    QVERIFY(cancelled);
    // It ended soon after, well inside the part's 60,000 elements.
    QVERIFY2(work.elements < 2'000, QByteArray::number(work.elements));
}

void SlideConverterTests::aBusySharedPoolHoldsUpNoConversion() {
    // Every thread of the shared pool waits until the deck is shown.
    QThreadPool* shared = QThreadPool::globalInstance();
    QSemaphore release;
    const int threads = shared->maxThreadCount();
    for (int thread = 0; thread < threads; ++thread)
        shared->start([&release] { release.acquire(); });
    const auto freed = qScopeGuard([&] {
        release.release(threads);
        shared->waitForDone();
    });
    QTemporaryDir folder;
    const QString path =
        written(folder, decksupport::deck({{decksupport::textBox(2, 0, 0, 100, 100, {"一"})}}));
    std::optional<std::optional<QByteArray>> page;
    const auto convert = [&]() -> QCoro::Task<> {
        page = co_await SlideConverter::convert(path, {});
    };
    auto converting = convert();
    QTRY_VERIFY_WITH_TIMEOUT(page.has_value(), 120'000);
    QVERIFY(*page);
    QVERIFY(body(parsed(**page)));
}

namespace {

//! A table style's part: its fill, its borders (each "side=width colour") and its text.
QString tableRegion(const QString& name, const QString& fill, const QStringList& borders = {},
                    const QString& text = {}) {
    QString lines;
    for (const QString& border : borders) {
        const QString side = border.section('=', 0, 0),
                      width = border.section('=', 1).section(' ', 0, 0);
        lines += "<a:" + side + "><a:ln w=\"" + width + "\"><a:solidFill><a:srgbClr val=\"" +
                 border.section(' ', 1) + "\"/></a:solidFill></a:ln></a:" + side + ">";
    }
    return "<a:" + name + ">" + text + "<a:tcStyle><a:tcBdr>" + lines + "</a:tcBdr>" +
           (fill.isEmpty() ? QString() : "<a:fill>" + fill + "</a:fill>") +
           "</a:tcStyle></a:" + name + ">";
}

QString solid(const QString& colour) {
    return "<a:solidFill><a:srgbClr val=\"" + colour + "\"/></a:solidFill>";
}

} // namespace

void SlideConverterTests::tablesTakeTheStyleTheyName_data() {
    QTest::addColumn<QString>("look"); // the table's "a:tblPr" attributes
    QTest::addColumn<QString>("styleId");
    QTest::addColumn<QStringList>("cells"); // each cell's style, rows first
    const QString plain = "padding:3.6pt 7.2pt 3.6pt 7.2pt;vertical-align:top";
    QTest::newRow("the whole table, its inside lines and its edges")
        << QString() << "{S}"
        << QStringList{plain + ";border-top:2pt solid #000000;border-right:1pt solid #FFFFFF;"
                               "border-bottom:1pt solid #FFFFFF;border-left:2pt solid "
                               "#000000;background:#E0E0E0",
                       plain + ";border-top:2pt solid #000000;border-right:2pt solid #000000;"
                               "border-bottom:1pt solid #FFFFFF;border-left:1pt solid "
                               "#FFFFFF;background:#E0E0E0",
                       plain + ";border-top:1pt solid #FFFFFF;border-right:1pt solid #FFFFFF;"
                               "border-bottom:1pt solid #FFFFFF;border-left:2pt solid "
                               "#000000;background:#E0E0E0",
                       plain + ";border-top:1pt solid #FFFFFF;border-right:2pt solid #000000;"
                               "border-bottom:1pt solid #FFFFFF;border-left:1pt solid "
                               "#FFFFFF;background:#FF0000",
                       plain + ";border-top:1pt solid #FFFFFF;border-right:1pt solid #FFFFFF;"
                               "border-bottom:2pt solid #000000;border-left:2pt solid "
                               "#000000;background:#E0E0E0",
                       plain + ";border-top:1pt solid #FFFFFF;border-right:2pt solid #000000;"
                               "border-bottom:2pt solid #000000;border-left:1pt solid "
                               "#FFFFFF;background:#E0E0E0"};
    QTest::newRow("first and last rows, banded rows, first column")
        << " firstRow=\"1\" lastRow=\"1\" bandRow=\"1\" firstCol=\"1\""
        << "{S}"
        << QStringList{"background:#4472C4;color:#FFFFFF;font-weight:bold;font-style:italic",
                       "background:#4472C4;color:#FFFFFF;font-weight:bold",
                       "background:#C0C0C0;font-style:italic",
                       "background:#FF0000",
                       "background:#808080;font-style:italic",
                       "background:#808080"};
    QTest::newRow("banded columns after the first")
        << " bandCol=\"1\" firstCol=\"1\""
        << "{S}" << QStringList{"background:#E0E0E0;font-style:italic", "background:#A0A0A0",
                                "background:#E0E0E0;font-style:italic", "background:#FF0000",
                                "background:#E0E0E0;font-style:italic", "background:#A0A0A0"};
    QTest::newRow("a style the presentation lacks")
        << " firstRow=\"1\""
        << "{T}" << QStringList{plain, plain, plain, plain + ";background:#FF0000", plain, plain};
}

void SlideConverterTests::tablesTakeTheStyleTheyName() {
    QFETCH(QString, look);
    QFETCH(QString, styleId);
    QFETCH(QStringList, cells);
    decksupport::Options options;
    options.tableStyles =
        "<a:tblStyle styleId=\"{S}\" styleName=\"Test\">" +
        tableRegion("wholeTbl", solid("E0E0E0"),
                    {"left=25400 000000", "right=25400 000000", "top=25400 000000",
                     "bottom=25400 000000", "insideH=12700 FFFFFF", "insideV=12700 FFFFFF"}) +
        tableRegion("band1H", solid("C0C0C0")) + tableRegion("band1V", solid("A0A0A0")) +
        tableRegion("lastRow", solid("808080")) +
        tableRegion("firstCol", {}, {}, "<a:tcTxStyle i=\"on\"/>") +
        tableRegion("firstRow", "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>", {},
                    "<a:tcTxStyle b=\"on\"><a:fontRef idx=\"minor\"><a:srgbClr "
                    "val=\"000000\"/></a:fontRef><a:schemeClr val=\"lt1\"/></a:tcTxStyle>") +
        "</a:tblStyle>";
    const QString row = "<a:tr h=\"370840\">" + cell("甲") + cell("乙") + "</a:tr>";
    const QString own = "<a:tr h=\"370840\">" + cell("丙") +
                        cell("丁", {}, "<a:tcPr>" + solid("FF0000") + "</a:tcPr>") + "</a:tr>";
    QString shape = table("<a:gridCol w=\"635000\"/><a:gridCol w=\"635000\"/>", row + own + row);
    shape.replace("<a:tblGrid>", "<a:tblPr" + look + "><a:tableStyleId>" + styleId +
                                     "</a:tableStyleId></a:tblPr>"
                                     "<a:tblGrid>");
    const auto page = converted(decksupport::deck({{shape}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& drawn = slides->child(0).child(0).child(0);
    QCOMPARE(drawn.name, "table");
    QStringList styles;
    for (const auto& part : drawn.children) {
        for (const auto& child : part->children) {
            if (child->name == "td")
                styles.append(child->style());
        }
    }
    QCOMPARE(styles.size(), cells.size());
    for (qsizetype at = 0; at < cells.size(); ++at) {
        if (cells[at].startsWith("padding"))
            QCOMPARE(styles[at], cells[at]);
        else
            for (const QString& part : cells[at].split(';'))
                QVERIFY2(styles[at].contains(";" + part), qPrintable(styles[at]));
        for (const char* text : {"font-weight:bold", "font-style:italic", "color:"})
            QCOMPARE(styles[at].contains(text), cells[at].contains(text));
    }
    // Runs that name no colour take their cell's.
    QVERIFY(!drawn.child(1).child(0).child(0).child(0).style().contains("color"));
}

namespace {

//! A paragraph of one field of `type` that keeps `kept`.
QString field(const QString& type, const QString& kept) {
    return "<a:p><a:fld id=\"{1}\" type=\"" + type + "\"><a:rPr lang=\"en-US\"/><a:t>" + kept +
           "</a:t></a:fld></a:p>";
}

//! A date, footer or slide-number placeholder of `type` holding `paragraphs`.
QString footer(const QString& type, int index, const QString& paragraphs) {
    return QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"%1\" name=\"Footer %1\"/><p:cNvSpPr/>"
                          "<p:nvPr><p:ph type=\"%2\" idx=\"%1\"/></p:nvPr></p:nvSpPr><p:spPr>")
               .arg(index)
               .arg(type) +
           decksupport::frame(0, 127'000 * index, 1'270'000, 127'000) +
           "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" + paragraphs + "</p:txBody></p:sp>";
}

} // namespace

void SlideConverterTests::fieldsShowWhatTheSuitesFillIn_data() {
    QTest::addColumn<QString>("paragraphs");
    QTest::addColumn<QString>("format"); // of today's date; none: the text below
    QTest::addColumn<QString>("text");
    QTest::newRow("the slide's number") << field("slidenum", "‹#›") << QString() << "2";
    QTest::newRow("a date") << field("datetime1", "1/1/2000") << "M/d/yyyy" << QString();
    QTest::newRow("a long date") << field("datetime4", "January 1, 2000") << "MMMM d, yyyy"
                                 << QString();
    QTest::newRow("another field keeps its text") << field("author", "张伟") << QString() << "张伟";
}

void SlideConverterTests::fieldsShowWhatTheSuitesFillIn() {
    QFETCH(QString, paragraphs);
    QFETCH(QString, format);
    QFETCH(QString, text);
    const QDate before = QDate::currentDate();
    const auto page = converted(decksupport::deck(
        {{}, {footer("sldNum", 12, paragraphs) + textShape({}, paragraph("正文"))}, {}}));
    const QDate after = QDate::currentDate();
    const Node* slides = body(page);
    QVERIFY(slides);
    const QString shown = slides->child(1).child(0).allText();
    if (format.isEmpty())
        QCOMPARE(shown, text);
    else
        QVERIFY2(shown == QLocale::c().toString(before, format) ||
                     shown == QLocale::c().toString(after, format),
                 qPrintable(shown));
}

void SlideConverterTests::mastersShowTheFootersTheyTurnOn_data() {
    QTest::addColumn<QString>("shown"); // the master's "p:hf"
    QTest::addColumn<QString>("slideShapes");
    QTest::addColumn<QStringList>("texts"); // of each slide, in order
    QTest::newRow("the footer and the numbers")
        << "<p:hf dt=\"0\" hdr=\"0\"/>" << QString() << QStringList{"页脚1", "页脚2"};
    QTest::newRow("all three") << "<p:hf/>" << QString() << QStringList{"日期页脚1", "日期页脚2"};
    QTest::newRow("none without a word on them") << QString() << QString() << QStringList{"", ""};
    QTest::newRow("a slide's own footer in the master's place")
        << "<p:hf dt=\"0\"/>" << footer("ftr", 11, paragraph("本页"))
        << QStringList{"本页1", "本页2"};
}

void SlideConverterTests::mastersShowTheFootersTheyTurnOn() {
    QFETCH(QString, shown);
    QFETCH(QString, slideShapes);
    QFETCH(QStringList, texts);
    decksupport::Options options;
    options.masterShapes = footer("dt", 10, paragraph("日期")) +
                           footer("ftr", 11, paragraph("页脚")) +
                           footer("sldNum", 12, field("slidenum", "‹#›"));
    options.masterTextStyles = shown;
    const auto page = converted(decksupport::deck({{slideShapes}, {slideShapes}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    QStringList drawn;
    for (const auto& slide : slides->children)
        drawn.append(slide->allText());
    QCOMPARE(drawn, texts);
}

QTEST_MAIN(SlideConverterTests)

void SlideConverterTests::pagesAreTheOnesRecorded() {
    // The demo's deck, as the deployment serves it.
    QFile demo(QStringLiteral(OV_TESTSERVER_FIXTURES "/demo.json"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QByteArray deck;
    for (const QJsonValue media : QJsonDocument::fromJson(demo.readAll())["media"].toArray()) {
        if (media["uri"].toString() == "mxc://orvanta.local/review-deck")
            deck = QByteArray::fromBase64(media["base64"].toString().toLatin1());
    }
    QVERIFY(!deck.isEmpty());
    QTemporaryDir folder;
    QFile file(folder.filePath("demo.pptx"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(deck) == deck.size());
    file.close();
    QMap<QString, QString> made = pageDigests();
    made.insert("demo", digestOf(file.fileName()));

    QStringList lines;
    for (auto digest = made.cbegin(); digest != made.cend(); ++digest)
        lines.append(digest.key() + u' ' + digest.value());
    // Recorded from the converter a change must leave the pages of alone.
    if (qEnvironmentVariableIsSet("ORVANTA_RECORD_SLIDE_PAGES")) {
        QFile record(QStringLiteral(OV_FIXTURES_DIR "/slide-pages.sha256"));
        QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write((lines.join(u'\n') + u'\n').toUtf8());
    }
    // Only the tests of this run made decks: those that did not run are not compared.
    QStringList recorded;
    for (const QString& line : QString::fromUtf8(readFixture("slide-pages.sha256")).split(u'\n')) {
        const QString test = line.section(u'/', 0, 0);
        const auto ran = [&](const QString& key) { return key.startsWith(test + u'/'); };
        if (!line.isEmpty() &&
            (line.startsWith("demo ") || std::any_of(made.keyBegin(), made.keyEnd(), ran)))
            recorded.append(line);
    }
    QCOMPARE(lines, recorded);
}
