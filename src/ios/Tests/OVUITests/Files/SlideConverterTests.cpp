/*
 * Builds small presentation packages in memory, writes them to a temporary folder, runs
 * SlideConverter over them and inspects the returned HTML as a parsed tree. Results come in three
 * forms: an empty optional for a package that breaks a format rule, PackageArchive::ReadError for
 * one that cannot be read or is too large, and TransportError for a stopped conversion. In the
 * tree a slide holds boxes, a text box holds one text element, and that holds paragraphs and their
 * runs. Lengths enter as EMU, 12,700 to the point, and leave as points.
 */
#include "SlideConverterTests.h"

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

// The presentation's own list sets the order, not the part names. With the order 2, 1, 3 the
// second slide part comes first, so the texts read 二, 一, 三.
void SlideConverterTests::slidesComeInPresentationOrderAtTheirPaperSize() {
    decksupport::Options options;
    options.order = {2, 1, 3};
    const auto page =
        converted(decksupport::deck({{decksupport::textBox(2, 0, 0, 100, 100, {"一"})},
                                     {decksupport::textBox(2, 0, 0, 100, 100, {"二"})},
                                     {decksupport::textBox(2, 0, 0, 100, 100, {"三"})}},
                                    options));
    // The result of body points into the parsed tree, so the tree is kept in a variable for as
    // long as its nodes are read.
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

// Covers placement, vertical anchoring and paragraphs together. 127,000 and 254,000 EMU become
// left 10pt and top 20pt, and 1,270,000 by 635,000 becomes 100pt by 50pt.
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
    // The box is a flex column, so automatic margins above and below the text centre it, which is
    // how the "ctr" anchor is drawn.
    QVERIFY(text.style().contains("margin-top:auto;margin-bottom:auto"));
    QCOMPARE(text.children.size(), 3);
    for (const auto& paragraph : text.children)
        QCOMPARE(paragraph->name, "p");
    QCOMPARE(text.child(0).allText(), "第一段");
    // Font sizes are stored in hundredths of a point, so sz="2400" comes out as 24pt.
    QVERIFY(text.child(0).child(0).style().contains("font-size:24pt;font-weight:bold"));
    // An empty paragraph keeps its line.
    QCOMPARE(text.child(1).allText(), "");
    // Without the br the empty p would have no height and the third paragraph would move up a
    // line.
    QVERIFY(text.child(1).contains("br"));
    // Anchor "b" pushes the text down with a margin above it. The 15 characters compared are
    // exactly the length of "margin-top:auto".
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
    // Reading the markup back as the very same string shows that it was escaped rather than
    // dropped. The absence of script and img elements then shows that none of it became an
    // element.
    QCOMPARE(slides->allText(), hostile);
    QVERIFY(!document->contains("script"));
    QVERIFY(!slides->contains("img"));
    QVERIFY(page->contains("default-src 'none'; style-src 'unsafe-inline'; img-src data:"));

    // A colour is six hex digits or nothing: no other text of the package reaches a style.
    const QString injected = "000000;background:url(https://example.com/x)\" onload=\"x";
    // Escaping keeps the quote in the injected text from ending the XML attribute. Unescaped, it
    // would make the slide malformed, and the deck would be refused before any colour was looked
    // at.
    Parts parts = decksupport::deck(
        {{decksupport::filledShape(2, 0, 0, 100, 100, injected.toHtmlEscaped()), injected}});
    const std::optional<QByteArray> colours = SlideConverter::page(written(folder, parts), {});
    QVERIFY(colours);
    QVERIFY(!colours->contains("example.com"));
    QVERIFY(!colours->contains("onload"));
    const auto coloured = parsed(*colours);
    const Node* colouredSlides = body(coloured);
    QVERIFY(colouredSlides);
    // Both the slide and its shape were given the bad colour, and both must be drawn without a
    // background instead of with a repaired or default one.
    QVERIFY(!colouredSlides->child(0).style().contains("background"));
    // The quote in the colour tries to close the style attribute and add onload, so the shape's
    // div has to end up with style and nothing else.
    QCOMPARE(colouredSlides->child(0).child(0).attributes.keys(), QStringList{"style"});
    QVERIFY(!colouredSlides->child(0).child(0).style().contains("background"));
}

void SlideConverterTests::groupsAreFlattenedIntoPlacedBoxes() {
    // The group draws its 100 × 100 child space into 200 × 50 at (1000, 2000), nested once more.
    const QString inner = decksupport::group(5, 0, 0, 100, 100, 0, 0, 100, 100,
                                             decksupport::textBox(6, 50, 50, 50, 50, {"里"}));
    // Outer scale: 2,540,000 / 100 is 2pt per unit across, and 635,000 / 100 is 0.5pt per unit
    // down, from an origin of 100pt, 200pt. The red shape, 50 by 100 units, becomes 100pt by 50pt.
    // The inner group maps its space one to one, so its box at 50, 50 lands at 100 + 100 = 200pt
    // and 200 + 25 = 225pt.
    const QString shapes =
        decksupport::textBox(2, 0, 0, 12'700, 12'700, {"前"}) +
        decksupport::group(3, 1'270'000, 2'540'000, 2'540'000, 635'000, 0, 0, 100, 100,
                           decksupport::filledShape(4, 0, 0, 50, 100, "FF0000") + inner) +
        decksupport::textBox(7, 0, 0, 12'700, 12'700, {"后"});
    const auto page = converted(decksupport::deck({{shapes}}));
    const Node* slides = body(page);
    QVERIFY(slides);
    const Node& slide = slides->child(0);
    // Four boxes for five shape elements at two levels: a group leaves no element of its own, and
    // its contents keep their place between the shapes before and after it.
    QCOMPARE(slide.children.size(), 4);
    QCOMPARE(slide.child(0).allText(), "前");
    QVERIFY(slide.child(1).style().contains("left:100pt;top:200pt;width:100pt;height:50pt"));
    QVERIFY(slide.child(2).style().contains("left:200pt;top:225pt;width:100pt;height:25pt"));
    QCOMPARE(slide.child(2).allText(), "里");
    QCOMPARE(slide.child(3).allText(), "后");
}

// A picture's box holds its img alone and a filled shape's box holds nothing, because an empty
// text element is written for neither.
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

// The picture sits on the master, so all three empty slides draw it, yet its base64 data may
// appear in the page only once. Repeating the data per slide would multiply the page's size with
// the length of the deck.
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
    // Each slide has to name the same shared picture, so the single copy is really used three
    // times and not just drawn on the first slide.
    for (const auto& slide : slides->children)
        QCOMPARE(drawn(*slide), QStringList{"picture0"});
}

// Each refused row differs from a valid deck by one edit, so the refusal can be traced to that
// edit. Two accepted rows stand beside them: the untouched deck, and the largest id that still
// fits.
void SlideConverterTests::strictReadersRefuse_data() {
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<bool>("shown");
    const Parts valid = decksupport::deck(
        {{decksupport::textBox(2, 0, 0, 100, 100, {"正文"}, "t", "lang=\"zh-CN\" b=\"1\"")}});
    // Works on a copy, so rows do not affect one another. Replacing text that is not found leaves
    // the deck valid, so a refused row whose search string has gone stale fails instead of passing
    // unnoticed.
    const auto changed = [&](const QString& path, const QString& from, const QString& to) {
        Parts parts = valid;
        parts[path] = QString::fromUtf8(parts[path]).replace(from, to).toUtf8();
        return parts;
    };
    const QString slide = "ppt/slides/slide1.xml";
    QTest::newRow("a well-formed deck") << valid << true;
    // 4,294,967,295 is 2^32 − 1. The next number up is used further down and has to be refused.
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
    // The searched text runs from the end of the relationship type to its target, so one
    // replacement changes both and the relationship stays consistent in itself.
    QTest::newRow("a layout pointing straight at a theme")
        << changed("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                   "slideMaster\" Target=\"../slideMasters/slideMaster1.xml",
                   "theme\" Target=\"../theme/theme1.xml")
        << false;
    Parts late = valid;
    QString presentation = QString::fromUtf8(late["ppt/presentation.xml"]);
    const QRegularExpression masters("<p:sldMasterIdLst>.*</p:sldMasterIdLst>");
    // The list is cut out and put back unchanged behind the slide list. Nothing is missing from
    // this deck; only the order of the elements, which the schema fixes, is wrong.
    const QString list = masters.match(presentation).captured();
    presentation.remove(list).replace("</p:sldIdLst>", "</p:sldIdLst>" + list);
    late["ppt/presentation.xml"] = presentation.toUtf8();
    QTest::newRow("the master list after the slide list") << late << false;
    // Without this part the slide names no layout, and so has no way to a master either.
    Parts unrelated = valid;
    unrelated.remove("ppt/slides/_rels/slide1.xml.rels");
    QTest::newRow("a slide without relationships") << unrelated << false;
    QTest::newRow("a shape id beyond 32 bits")
        << changed(slide, "id=\"2\"", "id=\"4294967296\"") << false;
    // The same prefix is bound twice to the same namespace. The two declarations agree, but XML
    // forbids repeating an attribute name on one element whatever its value.
    QTest::newRow("a namespace declared twice")
        << changed(slide, "<p:sld xmlns:a=\"" + decksupport::drawingNS + "\"",
                   "<p:sld xmlns:a=\"" + decksupport::drawingNS + "\" xmlns:a=\"" +
                       decksupport::drawingNS + "\"")
        << false;
    // Both tags are renamed, so the slide stays well-formed and the row tests the element's
    // namespace. Renaming the opening tag alone would only repeat the malformed case. Searching
    // for "<a:r>" with its bracket leaves "<a:rPr" untouched.
    Parts run = changed(slide, "<a:r>", "<p:r>");
    run[slide].replace("</a:r>", "</p:r>");
    QTest::newRow("a run in PresentationML") << run << false;
    // The self-closing run properties are reopened to hold a child, so b="1" becomes an a:b
    // element inside a:rPr. The XML remains well-formed, and only the way bold is expressed is
    // wrong.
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
    // The refusal comes first on purpose: without it the test would still pass if the converter
    // accepted the broken deck as it stands.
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
    // The steps down are slide, box, text element, paragraph and run. Bold is kept on the run, so
    // this shows that formatting as well as text survives the repair.
    QVERIFY(
        slides->child(0).child(0).child(0).child(0).child(0).style().contains("font-weight:bold"));
    QCOMPARE(slides->child(1).allText(), "第二页");
}

// The rows add entries to a deck that is valid by itself, so what is added decides the outcome.
// The 512 and 513 rows stand on both sides of the entry limit.
void SlideConverterTests::theArchiveKeepsItsLimits_data() {
    QTest::addColumn<QList<zipsupport::Entry>>("extra");
    QTest::addColumn<bool>("shown");
    // The deck's own parts count towards the limit. Filling up from their number to 511 brings the
    // archive to exactly 512 entries, however many parts the helper writes.
    const qsizetype parts = decksupport::deck({{}}).size();
    QList<zipsupport::Entry> full;
    for (qsizetype i = parts; i < 512; ++i)
        full.append({QStringLiteral("ppt/extra/part%1.xml").arg(i), "<x/>"});
    QTest::newRow("512 entries") << full << true;
    QTest::newRow("513 entries") << full + QList<zipsupport::Entry>{{"ppt/last.xml", "<x/>"}}
                                 << false;
    QTest::newRow("a folder") << QList<zipsupport::Entry>{{"ppt/media/", {}, false, true}} << false;
    // The mode marks the entry as a symbolic link and its bytes are the target path. It carries
    // the name of an ordinary picture, so only its type can give it away.
    QTest::newRow("a link") << QList<zipsupport::Entry>{{"ppt/media/image1.png", "/etc/passwd",
                                                         false, false, S_IFLNK | 0777}}
                            << false;
    QTest::newRow("a parent component")
        << QList<zipsupport::Entry>{{"ppt/../evil.xml", "<x/>"}} << false;
    QTest::newRow("a backslash") << QList<zipsupport::Entry>{{"ppt\\x.xml", "<x/>"}} << false;
    // 4 bytes for "ppt/", 249 letters and 4 for ".xml" make 257.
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

// A zip entry can state its type in Unix mode bits, in MS-DOS flags or not at all. An entry is
// accepted when it is a regular file or when neither field says otherwise; a folder, link, device,
// pipe or socket is refused.
void SlideConverterTests::entriesAreTypedAsZipReadersTypeThem_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("dosAttributes");
    QTest::addColumn<bool>("shown");
    // Every entry of the deck written with these attributes, as one zip writer writes them all.
    QTest::newRow("a regular file") << int(S_IFREG | 0644) << 0 << true;
    // 0600 holds permissions only. The file type bits are zero, which has to be read as not stated
    // rather than as an unknown type.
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
    // The attributes go on every entry, the required parts included, so a refused type cannot be
    // passed over as some extra file that the slides never use.
    for (zipsupport::Entry& entry : entries) {
        entry.mode = mode_t(mode);
        entry.dosAttributes = quint8(dosAttributes);
    }
    QTemporaryDir folder;
    const QString path = folder.filePath("deck.pptx");
    QVERIFY(zipsupport::write(path, entries));
    QCOMPARE(SlideConverter::page(path, {}).has_value(), shown);
}

// Two kinds of damage are kept apart. Bytes that can be read but fail their checksum give an empty
// result, while a stream that cannot be decompressed, or a file that is no archive, throws
// ReadError.
void SlideConverterTests::aDamagedEntryShowsNothingButAFailedReadThrows() {
    QTemporaryDir folder;
    const QList<zipsupport::Entry> deck = decksupport::entries(decksupport::deck({{}}));
    // The presentation part stored first, its byte changed: its CRC-32 no longer matches.
    QList<zipsupport::Entry> stored{{"ppt/presentation.xml", {}, true}};
    QList<zipsupport::Entry> rest;
    // The presentation part is moved to the front because damageFirstEntry changes whichever entry
    // comes first.
    for (const zipsupport::Entry& entry : deck) {
        if (entry.path == "ppt/presentation.xml")
            stored[0].bytes = entry.bytes;
        else
            rest.append(entry);
    }
    const QString crc = folder.filePath("crc.pptx");
    QVERIFY(zipsupport::write(crc, stored + rest));
    // Converting the file before the damage shows that neither the changed order nor storing
    // without compression is the reason for the later refusal.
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
    // An undamaged deck, so the stop requested before the call is the only thing that can make it
    // throw.
    const QString fine = folder.filePath("fine.pptx");
    QVERIFY(zipsupport::write(fine, deck));
    QVERIFY_THROWS_EXCEPTION(TransportError, SlideConverter::page(fine, stopped.get_token()));
}

// Limits count what the converter would keep, not what it reads. 20,000 placed shapes pass and one
// more is refused, while 100,000 empty shapes pass because they leave nothing behind. An empty
// refusal means that the deck is shown.
void SlideConverterTests::decksPastWhatTheConverterKeepsAreTooLarge_data() {
    QTest::addColumn<QStringList>("slides"); // each slide's shapes
    QTest::addColumn<QString>("refusal");
    const QString placed = "<p:sp><p:spPr><a:xfrm/></p:spPr></p:sp>";
    const QString tooLarge = "演示文稿过大。";
    QTest::newRow("every shape the deck keeps")
        << QStringList{placed.repeated(20'000)} << QString();
    QTest::newRow("one shape more") << QStringList{placed.repeated(20'001)} << tooLarge;
    // 10,001 + 10,000 is 20,001. Each slide alone is well below the limit, so the count must run
    // on from slide to slide.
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
    // There is a single shape and no group here, so neither of those limits applies. The depth
    // comes from 300 elements nested inside the shape's extension list.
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
        // A deck that merely gives no page fails at this line, so it cannot pass for one within
        // the limits. An exception other than ReadError is not caught and fails the test as well.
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
    // The shapes sit in the innermost group, where each of them is subject to all 64 shifts.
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
    // The last shape is checked: 64 groups of one point each put it at 64pt, and its own 12,700
    // EMU are 1pt wide.
    QVERIFY(slides->child(0).child(1'999).style().contains("left:64pt;top:64pt;width:1pt"));
    // Placing each shape through every level would have taken 64 × 2,000 = 128,000 steps.
    QCOMPARE(work.groups, 64);
}

void SlideConverterTests::theStopIsSeenInsideAPartsShapes() {
    // One slide part of 20,000 shapes; the stop comes once a thousand elements were read.
    const QString shape = "<p:sp><p:spPr><a:xfrm/></p:spPr></p:sp>";
    QTemporaryDir folder;
    const QString path = written(folder, decksupport::deck({{shape.repeated(20'000)}}));
    std::stop_source stop;
    SlideConverter::Work work;
    // The converter calls this with its running counts, so the stop arrives at a known point of
    // the work without a timer or a second thread. It is asked for again on later calls, which has
    // no effect after the first.
    work.looked = [&](const SlideConverter::Work& done) {
        if (done.elements >= 1'000)
            stop.request_stop();
    };
    bool cancelled = false;
    try {
        SlideConverter::page(path, stop.get_token(), &work);
    } catch (const TransportError& error) {
        // Comparing the code keeps a TransportError of some other kind from being taken for the
        // cancellation.
        cancelled = error.code() == TransportError::cancelled().code();
    }
    QVERIFY(cancelled);
    // It ended soon after, well inside the part's 60,000 elements.
    QVERIFY2(work.elements < 2'000, QByteArray::number(work.elements));
}

// If the conversion used the global pool it would queue behind the blocked threads, which are
// released only when this test ends, and the wait below would run out.
void SlideConverterTests::aBusySharedPoolHoldsUpNoConversion() {
    // Every thread of the shared pool waits until the deck is shown.
    QThreadPool* shared = QThreadPool::globalInstance();
    QSemaphore release;
    const int threads = shared->maxThreadCount();
    for (int thread = 0; thread < threads; ++thread)
        shared->start([&release] { release.acquire(); });
    // A failed check returns from the function at once, so the release has to be tied to the
    // scope. Waiting for the pool matters too: the blocked jobs hold a reference to the semaphore,
    // which is declared earlier and so destroyed after this guard has run.
    const auto freed = qScopeGuard([&] {
        release.release(threads);
        shared->waitForDone();
    });
    QTemporaryDir folder;
    const QString path =
        written(folder, decksupport::deck({{decksupport::textBox(2, 0, 0, 100, 100, {"一"})}}));
    // The outer optional tells whether the conversion has finished, the inner one whether it gave
    // a page. A single level could not tell a refused deck from one still being converted.
    std::optional<std::optional<QByteArray>> page;
    // The lambda is kept in a variable because a coroutine reaches its captures through the lambda
    // object. Calling a temporary one would leave them dangling after the first suspension.
    const auto convert = [&]() -> QCoro::Task<> {
        page = co_await SlideConverter::convert(path, {});
    };
    auto converting = convert();
    // This wait keeps the event loop running, which the coroutine needs in order to resume on this
    // thread.
    QTRY_VERIFY_WITH_TIMEOUT(page.has_value(), 120'000);
    QVERIFY(*page);
    QVERIFY(body(parsed(**page)));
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

// The slide number and the dates are computed afresh, while a field of another type, such as the
// author, shows its stored text. The number's row expects "2" because the field stands on the
// second of three slides.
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
    // The date is taken on both sides of the conversion and either one is accepted, so a run that
    // crosses midnight does not fail.
    const QDate before = QDate::currentDate();
    const auto page = converted(decksupport::deck(
        {{}, {footer("sldNum", 12, paragraphs) + textShape({}, paragraph("正文"))}, {}}));
    const QDate after = QDate::currentDate();
    const Node* slides = body(page);
    QVERIFY(slides);
    // The second slide's first shape is the placeholder with the field. The text shape after it
    // holds 正文 and is not looked at.
    const QString shown = slides->child(1).child(0).allText();
    if (format.isEmpty())
        QCOMPARE(shown, text);
    else
        QVERIFY2(shown == QLocale::c().toString(before, format) ||
                     shown == QLocale::c().toString(after, format),
                 qPrintable(shown));
}

// A master's placeholders show up on slides only if it has a p:hf element. Within that element a
// kind is on unless its attribute is "0", so an empty p:hf shows date, footer and number, while
// dt="0" removes just the date.
void SlideConverterTests::mastersShowTheFootersTheyTurnOn_data() {
    QTest::addColumn<QString>("shown"); // the master's "p:hf"
    QTest::addColumn<QString>("slideShapes");
    QTest::addColumn<QStringList>("texts"); // of each slide, in order
    QTest::newRow("the footer and the numbers")
        << "<p:hf dt=\"0\" hdr=\"0\"/>" << QString() << QStringList{"页脚1", "页脚2"};
    QTest::newRow("all three") << "<p:hf/>" << QString() << QStringList{"日期页脚1", "日期页脚2"};
    QTest::newRow("none without a word on them") << QString() << QString() << QStringList{"", ""};
    // The slide's text comes before the number in "本页1". Its footer therefore takes the position
    // of the master's footer in the drawing order, between date and number, instead of following
    // everything the master draws.
    QTest::newRow("a slide's own footer in the master's place")
        << "<p:hf dt=\"0\"/>" << footer("ftr", 11, paragraph("本页"))
        << QStringList{"本页1", "本页2"};
}

void SlideConverterTests::mastersShowTheFootersTheyTurnOn() {
    QFETCH(QString, shown);
    QFETCH(QString, slideShapes);
    QFETCH(QStringList, texts);
    decksupport::Options options;
    // All three placeholders are present in every row, so what is shown depends on p:hf and the
    // slide's own shapes alone.
    options.masterShapes = footer("dt", 10, paragraph("日期")) +
                           footer("ftr", 11, paragraph("页脚")) +
                           footer("sldNum", 12, field("slidenum", "‹#›"));
    // The p:hf element is passed in through the text styles option, which puts it into the
    // master's markup; an empty string leaves the master without one.
    options.masterTextStyles = shown;
    const auto page = converted(decksupport::deck({{slideShapes}, {slideShapes}}, options));
    const Node* slides = body(page);
    QVERIFY(slides);
    QStringList drawn;
    for (const auto& slide : slides->children)
        drawn.append(slide->allText());
    QCOMPARE(drawn, texts);
}

void SlideConverterTests::pagesAreTheOnesRecorded() {
    compareWithRecorded();
}

QTEST_MAIN(SlideConverterTests)
