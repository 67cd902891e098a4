#include "SlideConverterTests.h"

#include "Files/PresentationPreview.h"
#include "Files/SlideConverter.h"
#include "Network/APIError.h"
#include "Support/DeckSupport.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using decksupport::Parts;
using decksupport::Slide;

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

QString written(const QTemporaryDir& folder, const Parts& parts,
                const QString& name = "deck.pptx") {
    const QString path = folder.filePath(name);
    return decksupport::write(path, parts) ? path : QString();
}

//! The page of a deck, read back; fails the test when it shows nothing.
std::shared_ptr<Node> converted(const Parts& parts) {
    QTemporaryDir folder;
    const std::optional<QByteArray> page = SlideConverter::page(written(folder, parts), {});
    return page ? parsed(*page) : nullptr;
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
    const auto cell = [](const QString& text, const QString& attributes = {}) {
        return "<a:tc" + attributes + "><a:txBody><a:bodyPr/><a:p><a:r><a:rPr/><a:t>" + text +
               "</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";
    };
    const QString table =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"Table\"/>"
        "<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/>"
        "<a:ext cx=\"1270000\" cy=\"635000\"/></p:xfrm><a:graphic><a:graphicData><a:tbl>"
        "<a:tblGrid><a:gridCol w=\"635000\"/><a:gridCol w=\"635000\"/></a:tblGrid>"
        "<a:tr h=\"300000\">" +
        cell("项目") + cell("状态") + "</a:tr><a:tr h=\"300000\">" +
        cell("登录页", " gridSpan=\"2\"") + cell("被合并", " hMerge=\"1\"") +
        "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    const auto page = converted(decksupport::deck({{table}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& box = slides->child(0).child(0);
    QVERIFY(box.style().contains("width:100pt;height:50pt"));
    const Node& grid = box.child(0);
    QCOMPARE(grid.name, "table");
    QCOMPARE(grid.children.size(), 2);
    QCOMPARE(grid.child(0).children.size(), 2);
    QCOMPARE(grid.child(0).child(1).child(0).name, "p");
    QCOMPARE(grid.child(0).allText(), "项目状态");
    // The merged cell is drawn by the one that spans it.
    QCOMPARE(grid.child(1).children.size(), 1);
    QCOMPARE(grid.child(1).child(0).attributes.value("colspan"), "2");
    QCOMPARE(grid.child(1).allText(), "登录页");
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

void SlideConverterTests::aPlaceholderTakesItsLayoutsFrame() {
    decksupport::Options options;
    options.layoutShapes =
        QString(decksupport::textBox(2, 254'000, 254'000, 1'270'000, 1'270'000, {}))
            .replace("<p:nvPr/>", "<p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr>");
    const auto page =
        converted(decksupport::deck({{decksupport::placeholder(2, 1, {"要点"}) +
                                      decksupport::placeholder(3, 7, {"无处可放"}, "dt")}},
                                    options));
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

QTEST_MAIN(SlideConverterTests)
