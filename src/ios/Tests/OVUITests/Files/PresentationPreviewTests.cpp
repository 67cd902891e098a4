/*
 * Builds small PowerPoint packages in memory and on disk and checks how they are read, repaired
 * and normalised for preview. Parts map a path inside the archive to its text; repaired() and
 * normalizedSlide() work on text alone, while read() takes a ZIP file and compatibleCopy() goes
 * from one file to a new one. A result without a value means the package gets no copy, whereas a
 * ReadError means the archive itself could not be read. Many cases start from brokenDeck() or
 * lateMasterDeck() and change one thing, so a failure points at that change.
 */
#include "PresentationPreviewTests.h"

#include "Files/PresentationPreview.h"
#include "Support/ZipSupport.h"
#include "TestSupport.h"
#include "JSON/APIError.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using PresentationPreview::Parts;

namespace {

// Common stem of the relationship types; the tests append /slide, /theme, /slideLayout or
// /slideMaster to it.
const QString rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QString drawing = "http://schemas.openxmlformats.org/drawingml/2006/main";

//! The smallest package of the repaired family: no master, the layout pointing at the theme.
Parts brokenDeck() {
    // Seven parts. The slide has no relationships part and the layout reaches the theme directly,
    // so the usual chain from slide to layout to master to theme is broken in two places.
    return {
        {"[Content_Types].xml", "<Types xmlns=\"ct\"><Default Extension=\"xml\"/></Types>"},
        {"ppt/presentation.xml", "<sld:presentation xmlns:sld=\"p\" xmlns:r=\"r\"><sld:sldIdLst>"
                                 "<sld:sldId id=\"256\" r:id=\"rId2\"/></sld:sldIdLst>"
                                 "</sld:presentation>"},
        {"ppt/_rels/presentation.xml.rels",
         "<Relationships xmlns=\"pr\"><Relationship Id=\"rId2\" Type=\"" + rels +
             "/slide\" Target=\"slides/slide1.xml\"/></Relationships>"},
        {"ppt/slideLayouts/slideLayout1.xml", "<sld:sldLayout type=\"blank\"/>"},
        {"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"" + rels +
             "/theme\" Target=\"../theme/theme1.xml\"/></Relationships>"},
        {"ppt/theme/theme1.xml", "<a:theme/>"},
        {"ppt/slides/slide1.xml", "<sld:sld xmlns:sld=\"p\"><sld:r>一</sld:r></sld:sld>"},
    };
}

//! The same deck with its master, listed after the slides.
Parts lateMasterDeck() {
    // Layout, theme and slide stay as in the deck without a master, so only the master and its
    // position differ.
    Parts parts = brokenDeck();
    parts["ppt/presentation.xml"] =
        "<sld:presentation><sld:sldIdLst><sld:sldId id=\"256\"/></sld:sldIdLst>"
        "<sld:sldMasterIdLst><sld:sldMasterId id=\"2147483648\"/></sld:sldMasterIdLst>"
        "</sld:presentation>";
    parts["ppt/_rels/presentation.xml.rels"] =
        "<Relationships><Relationship Id=\"rId1\" Type=\"" + rels +
        "/slideMaster\" Target=\"slideMasters/slideMaster1.xml\"/></Relationships>";
    parts["ppt/slideMasters/slideMaster1.xml"] = "<p:sldMaster/>";
    // Ties the master to the layout. Without this part the deck is turned down, which one of the
    // rows below checks.
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] =
        "<Relationships><Relationship Target=\"../slideLayouts/slideLayout1.xml\"/>"
        "</Relationships>";
    return parts;
}

QList<zipsupport::Entry> entriesOf(const Parts& parts) {
    QList<zipsupport::Entry> entries;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        entries.append({it.key(), it.value().toUtf8()});
    return entries;
}

// Gives an empty path when writing fails. The default name ends in .pptx because compatibleCopy()
// turns down other extensions.
QString written(const QTemporaryDir& folder, const QList<zipsupport::Entry>& entries,
                const QString& name = "deck.pptx") {
    const QString path = folder.filePath(name);
    return zipsupport::write(path, entries) ? path : QString();
}

// Reads the whole file, or gives empty bytes if it cannot be opened.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void PresentationPreviewTests::aPackageWithoutAMasterGetsOne() {
    const std::optional<Parts> fixed = PresentationPreview::repaired(brokenDeck());
    QVERIFY(fixed);
    // The layout keeps its rId1, but the relationship now leads to the master instead of the
    // theme. The theme moves to the relationships of the master, which restores the chain.
    QCOMPARE(fixed->value("ppt/slideLayouts/_rels/slideLayout1.xml.rels"),
             "<Relationships><Relationship Id=\"rId1\" Type=\"" + rels +
                 "/slideMaster\" Target=\"../slideMasters/slideMaster1.xml\"/></Relationships>");
    // The schema wants the master list ahead of the slide list, so it goes in front of sldIdLst
    // instead of at the end. Master and layout ids start at 2147483648, which is 2 to the power of
    // 31, and must not repeat each other, hence 2147483649 for the layout in the master below.
    QCOMPARE(fixed->value("ppt/presentation.xml"),
             QStringLiteral("<sld:presentation xmlns:sld=\"p\" xmlns:r=\"r\"><sld:sldMasterIdLst>"
                            "<sld:sldMasterId id=\"2147483648\" r:id=\"rIdMaster\"/>"
                            "</sld:sldMasterIdLst><sld:sldIdLst><sld:sldId id=\"256\" "
                            "r:id=\"rId2\"/></sld:sldIdLst></sld:presentation>"));
    // This entry resolves the rIdMaster used in presentation.xml. It is added just before the
    // closing tag, behind the existing relationships.
    QVERIFY(fixed->value("ppt/_rels/presentation.xml.rels")
                .endsWith("<Relationship Id=\"rIdMaster\" Type=\"" + rels +
                          "/slideMaster\" Target=\"slideMasters/slideMaster1.xml\"/>"
                          "</Relationships>"));
    // A Default entry covers an extension as a whole and cannot single out a slide master, so the
    // new part needs an Override with its own content type.
    QVERIFY(fixed->value("[Content_Types].xml")
                .endsWith("<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument."
                          "presentationml.slideMaster+xml\"/></Types>"));
    const QStringList master = fixed->value("ppt/slideMasters/slideMaster1.xml").split('\n');
    QCOMPARE(master.size(), 4);
    QVERIFY(master[0].startsWith("<p:sldMaster xmlns:p="));
    QCOMPARE(master[1], "<p:cSld><p:spTree><p:nvGrpSpPr/><p:grpSpPr/></p:spTree></p:cSld>");
    // This rId1 is looked up in the relationships of the master, not in those of the layout or the
    // presentation, where the same id may stand for something else.
    QCOMPARE(master[3], "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"
                        "</p:sldLayoutIdLst></p:sldMaster>");
    const QStringList masterRels =
        fixed->value("ppt/slideMasters/_rels/slideMaster1.xml.rels").split('\n');
    QCOMPARE(masterRels.size(), 3);
    // The theme that the layout gave up is now reached from here.
    QVERIFY(masterRels[2].endsWith("/theme\" Target=\"../theme/theme1.xml\"/></Relationships>"));
    // The slide without relationships gets one pointing at the layout.
    QCOMPARE(fixed->value("ppt/slides/_rels/slide1.xml.rels"),
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
             "relationships\">\n<Relationship Id=\"rId1\" Type=\"" +
                 rels +
                 "/slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
                 "</Relationships>");
}

void PresentationPreviewTests::aMasterListAfterTheSlidesMovesBeforeThem() {
    Parts deck = lateMasterDeck();
    // Relationships that a slide already has must survive; they are only created where the part is
    // absent.
    deck.insert("ppt/slides/_rels/slide1.xml.rels", "<Relationships>own</Relationships>");
    const std::optional<Parts> fixed = PresentationPreview::repaired(deck);
    QVERIFY(fixed);
    // Both lists keep their text and only trade places.
    QCOMPARE(fixed->value("ppt/presentation.xml"),
             QStringLiteral("<sld:presentation><sld:sldMasterIdLst><sld:sldMasterId "
                            "id=\"2147483648\"/></sld:sldMasterIdLst><sld:sldIdLst><sld:sldId "
                            "id=\"256\"/></sld:sldIdLst></sld:presentation>"));
    QCOMPARE(fixed->value("ppt/slides/_rels/slide1.xml.rels"),
             QStringLiteral("<Relationships>own</Relationships>"));
    // The existing master is used, so no second one is generated.
    QVERIFY(!fixed->contains("ppt/slideMasters/slideMaster2.xml"));
}

void PresentationPreviewTests::packagesOfAnotherShapeGetNoCopy_data() {
    QTest::addColumn<Parts>("parts");
    // Takes the deck by value, so each row alters its own copy. A null string removes the part; an
    // empty string that is not null would replace its text instead.
    const auto changed = [](Parts parts, const QString& path, const QString& text) {
        if (text.isNull())
            parts.remove(path);
        else
            parts[path] = text;
        return parts;
    };
    QTest::newRow("layout not blank")
        << changed(brokenDeck(), "ppt/slideLayouts/slideLayout1.xml", "<sld:sldLayout/>");
    // The second layout is blank as well, so it is the number of layouts that rules the deck out:
    // there is no single one to connect.
    QTest::newRow("a second layout")
        << changed(brokenDeck(), "ppt/slideLayouts/slideLayout2.xml", "<x type=\"blank\"/>");
    QTest::newRow("no theme") << changed(brokenDeck(), "ppt/theme/theme1.xml", QString());
    QTest::newRow("no first slide") << changed(brokenDeck(), "ppt/slides/slide1.xml", QString());
    QTest::newRow("another prefix")
        << changed(brokenDeck(), "ppt/presentation.xml", "<p:presentation><p:sldIdLst/>");
    // The mention sits inside an XML comment and still counts, so the bare text is enough to stop
    // the repair.
    QTest::newRow("master id already mentioned")
        << changed(brokenDeck(), "ppt/presentation.xml", "<sld:sldIdLst><!--sldMasterId-->");
    // The repair would add rIdMaster a second time, and relationship ids have to be unique within
    // their part.
    QTest::newRow("rIdMaster already used")
        << changed(brokenDeck(), "ppt/_rels/presentation.xml.rels",
                   "<Relationship Id=\"rIdMaster\"/></Relationships>");
    // A part in slideMasters stops the repair even under a name that is not that of a master.
    QTest::newRow("another master part")
        << changed(brokenDeck(), "ppt/slideMasters/notes.xml", "<x/>");
    QTest::newRow("second master")
        << changed(lateMasterDeck(), "ppt/slideMasters/slideMaster2.xml", "<x/>");
    QTest::newRow("master not related")
        << changed(lateMasterDeck(), "ppt/_rels/presentation.xml.rels", "</Relationships>");
    QTest::newRow("master without its rels")
        << changed(lateMasterDeck(), "ppt/slideMasters/_rels/slideMaster1.xml.rels", QString());
    // Without a closing tag nothing marks the end of the master list, so it cannot be cut out and
    // moved.
    QTest::newRow("master list never closed")
        << changed(lateMasterDeck(), "ppt/presentation.xml",
                   "<sld:sldIdLst/><sld:sldIdLst><sld:sldMasterIdLst>");
}

void PresentationPreviewTests::packagesOfAnotherShapeGetNoCopy() {
    QFETCH(Parts, parts);
    QVERIFY(!PresentationPreview::repaired(parts));
}

void PresentationPreviewTests::readingKeepsItsLimits_data() {
    QTest::addColumn<QList<zipsupport::Entry>>("entries");
    QTest::addColumn<bool>("read");
    const QList<zipsupport::Entry> deck = entriesOf(brokenDeck());
    // Extra entries join a deck that reads well, so they alone decide the result of the row.
    const auto with = [&](QList<zipsupport::Entry> extra) { return deck + extra; };
    QList<zipsupport::Entry> full = deck;
    // The deck brings 7 entries, so i runs from 7 to 511 and adds 505, which makes exactly 512.
    for (qsizetype i = full.size(); i < 512; ++i)
        full.append({QStringLiteral("ppt/extra/part%1.xml").arg(i), "<x/>"});
    QTest::newRow("512 parts") << full << true;
    QTest::newRow("513 parts") << full + QList<zipsupport::Entry>{{"ppt/last.xml", "<x/>"}}
                               << false;
    QTest::newRow("a picture") << with({{"ppt/media/image1.png", "\x89PNG"}}) << false;
    QTest::newRow("a folder") << with({{"ppt/media/", {}, false, true}}) << false;
    // A link in a ZIP file keeps its target as content and shows its type only in the Unix mode,
    // so the .xml name must not be enough to let it in.
    QTest::newRow("a link") << with({{"ppt/link.xml", "/etc/passwd", false, false, S_IFLNK | 0777}})
                            << false;
    const auto allWithMode = [&](mode_t mode) {
        QList<zipsupport::Entry> entries = deck;
        for (zipsupport::Entry& entry : entries)
            entry.mode = mode;
        return entries;
    };
    // 0600 carries permissions but no file type bits, and such entries pass as plain files.
    // S_IFCHR in the next row names a type that is not a plain file, so it is refused.
    QTest::newRow("modes without their type, as Python writes") << allWithMode(0600) << true;
    QTest::newRow("a device") << with({{"ppt/dev.xml", {}, false, false, S_IFCHR | 0600}}) << false;
    // Parent components, empty components and backslashes can make one name mean different places,
    // so these rows expect a refusal and not a tidied path.
    QTest::newRow("a parent component") << with({{"ppt/../evil.xml", "<x/>"}}) << false;
    QTest::newRow("a doubled slash") << with({{"ppt//x.xml", "<x/>"}}) << false;
    QTest::newRow("a backslash") << with({{"ppt\\x.xml", "<x/>"}}) << false;
    // 4 bytes for the folder, 248 for the name and 4 for the extension make 256, the longest path
    // accepted.
    QTest::newRow("path of 256 bytes")
        << with({{"ppt/" + QString(248, 'a') + ".xml", "<x/>"}}) << true;
    QTest::newRow("path of 257 bytes")
        << with({{"ppt/" + QString(249, 'a') + ".xml", "<x/>"}}) << false;
    // The bytes 0xFF and 0xFE never occur in UTF-8, so this part cannot become text without loss.
    QTest::newRow("not UTF-8") << with({{"ppt/x.xml", "<x>\xff\xfe</x>"}}) << false;
    // This part alone holds 16,777,216 bytes and the deck adds more. Repeated letters compress to
    // a small archive, so the limit has to count unpacked bytes.
    QTest::newRow("over the budget")
        << with({{"ppt/big.xml", QByteArray(16 * 1024 * 1024, 'a')}}) << false;
}

void PresentationPreviewTests::readingKeepsItsLimits() {
    QFETCH(QList<zipsupport::Entry>, entries);
    QFETCH(bool, read);
    QTemporaryDir folder;
    const QString path = written(folder, entries);
    QVERIFY(!path.isEmpty());
    const std::optional<Parts> parts = PresentationPreview::read(path, {});
    QCOMPARE(parts.has_value(), read);
    // No part may be dropped or merged on the way: the row with 512 entries has to give 512 parts.
    if (read)
        QCOMPARE(parts->size(), entries.size());
}

void PresentationPreviewTests::aDamagedEntryGivesNoCopyButAFailedReadThrows() {
    QTemporaryDir folder;
    // A stored entry whose byte changed: its CRC-32 no longer matches.
    QList<zipsupport::Entry> stored{{"ppt/slides/slide2.xml", "<sld:sld>checked</sld:sld>", true}};
    // The entry to damage stands first in the list, because damageFirstEntry() works on the first
    // one.
    const QString crc = written(folder, stored + entriesOf(brokenDeck()), "crc.pptx");
    QVERIFY(zipsupport::damageFirstEntry(crc, 'X'));
    QVERIFY(!PresentationPreview::read(crc, {}));

    // A compressed entry whose stream is no longer DEFLATE: the read itself fails.
    QList<zipsupport::Entry> deflated{{"ppt/slides/slide2.xml", QByteArray(4000, 'a')}};
    const QString stream = written(folder, deflated + entriesOf(brokenDeck()), "stream.pptx");
    QVERIFY(zipsupport::damageFirstEntry(stream, '\xff'));
    QVERIFY_THROWS_EXCEPTION(PresentationPreview::ReadError, PresentationPreview::read(stream, {}));

    const QString notZip = folder.filePath("plain.pptx");
    QFile file(notZip);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an archive");
    // QFile buffers what is written, so the file has to be closed before read() opens the same
    // path.
    file.close();
    QVERIFY_THROWS_EXCEPTION(PresentationPreview::ReadError, PresentationPreview::read(notZip, {}));

    std::stop_source stopped;
    stopped.request_stop();
    // The same file gave an empty result above. With a token stopped beforehand the call throws
    // instead, so a cancelled read is not taken for an unsuitable package.
    QVERIFY_THROWS_EXCEPTION(TransportError, PresentationPreview::read(crc, stopped.get_token()));
}

void PresentationPreviewTests::slidesAreNormalised_data() {
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QString>("normalised");
    const QString a = " xmlns:a=\"" + drawing + "\"";
    QTest::newRow("runs move to DrawingML") << "<sld:r><a:t>一</a:t></sld:r>"
                                            << "<a:r><a:t>一</a:t></a:r>";
    // The empty element becomes the attribute b="1" only when it directly follows the start tag;
    // the next row shows that a single blank between them prevents it.
    QTest::newRow("empty bold after a start tag") << "<a:rPr lang=\"en\"><a:b /></a:rPr>"
                                                  << "<a:rPr lang=\"en\" b=\"1\"></a:rPr>";
    QTest::newRow("empty bold after a blank") << "<a:rPr> <a:b /></a:rPr>"
                                              << "<a:rPr> <a:b /></a:rPr>";
    // Of three equal declarations in the root tag one goes. The next row has two in all, one of
    // them on a child, and nothing is removed.
    QTest::newRow("three declarations keep two") << "<sld:sld" + a + a + a + "><x/></sld:sld>"
                                                 << "<sld:sld" + a + a + "><x/></sld:sld>";
    QTest::newRow("a declaration outside the root tag stays")
        << "<sld:sld" + a + "><x" + a + "/></sld:sld>"
        << "<sld:sld" + a + "><x" + a + "/></sld:sld>";
    QTest::newRow("short ids stay")
        << "<sld:cNvPr id=\"1\" name=\"Rect\"/><sld:cNvPr id=\"12\" name=\"TextBox\"/>"
        << "<sld:cNvPr id=\"1\" name=\"Rect\"/><sld:cNvPr id=\"12\" name=\"TextBox\"/>";
    // One long id makes all shapes of the slide change, including the one with id 1. The counter
    // starts at 1 and is raised before each use, which gives 2 and 3. 12345678901 does not fit in
    // 32 bits.
    QTest::newRow("long ids are renumbered")
        << "<sld:cNvPr id=\"1\" name=\"Rect\"/><sld:cNvPr id=\"12345678901\" name=\"TextBox\"/>"
        << "<sld:cNvPr id=\"2\" name=\"Rect\"/><sld:cNvPr id=\"3\" name=\"TextBox\"/>";
    // Timing refers to shapes by their id, so new numbers would cut animations off from their
    // targets.
    QTest::newRow("a slide with timing keeps its ids")
        << "<sld:cNvPr id=\"1\" name=\"Rect\"/><sld:cNvPr id=\"12345678901\" "
           "name=\"TextBox\"/><p:timing/>"
        << "<sld:cNvPr id=\"1\" name=\"Rect\"/><sld:cNvPr id=\"12345678901\" "
           "name=\"TextBox\"/><p:timing/>";
}

void PresentationPreviewTests::slidesAreNormalised() {
    QFETCH(QString, slide);
    QFETCH(QString, normalised);
    int counter = 1;
    QCOMPARE(PresentationPreview::normalizedSlide(slide, counter), normalised);
}

void PresentationPreviewTests::shapeIdsAreUniqueAcrossTheCopy() {
    const QString slide = "<sld:cNvPr id=\"1\" name=\"Rect\"/><sld:cNvPr id=\"99999999999\" "
                          "name=\"TextBox\"/><sld:cNvPr id=\"99999999999\" name=\"TextBox\"/>";
    // Passed by reference and kept between calls: the three shapes take 2, 3 and 4 the first time
    // and 5, 6 and 7 the second, which leaves the counter at 7. Starting over for each slide would
    // repeat ids.
    int counter = 1;
    const QString first = PresentationPreview::normalizedSlide(slide, counter);
    const QString second = PresentationPreview::normalizedSlide(slide, counter);
    QCOMPARE(counter, 7);
    QVERIFY(first.contains("id=\"2\"") && first.contains("id=\"4\""));
    QVERIFY(second.contains("id=\"5\"") && second.contains("id=\"7\""));
}

void PresentationPreviewTests::theCopyIsANewPackageUnderTheSourcesName() {
    QTemporaryDir folder;
    // The capital extension also checks that .PPTX is accepted like .pptx.
    const QString source = written(folder, entriesOf(brokenDeck()), "季度汇报.PPTX");
    const QByteArray original = contents(source);
    const std::shared_ptr<FileDownload> copy =
        awaitTask(PresentationPreview::compatibleCopy(source, {}));
    QVERIFY(copy);
    QCOMPARE(QFileInfo(copy->path()).fileName(), QStringLiteral("季度汇报.PPTX"));
    // The name is the same, so only another folder keeps the copy from overwriting its source.
    QVERIFY(QFileInfo(copy->path()).path() != folder.path());
    // Reading the copy back puts it under the same limits as a source, so the repair must not
    // produce a package that read() refuses.
    const std::optional<Parts> parts = PresentationPreview::read(copy->path(), {});
    QVERIFY(parts);
    QVERIFY(parts->contains("ppt/slideMasters/slideMaster1.xml"));
    // The copy holds the normalised slide: its run moved from the sld prefix to a, while the root
    // kept its own.
    QCOMPARE(parts->value("ppt/slides/slide1.xml"),
             QStringLiteral("<sld:sld xmlns:sld=\"p\"><a:r>一</a:r></sld:sld>"));
    QCOMPARE(contents(source), original);
}

void PresentationPreviewTests::onlyPptxFilesAreRepaired() {
    QTemporaryDir folder;
    // The content is the one that gets repaired as .pptx, so the extension alone decides here.
    const QString ppt = written(folder, entriesOf(brokenDeck()), "deck.ppt");
    QVERIFY(!awaitTask(PresentationPreview::compatibleCopy(ppt, {})));
    // Here the extension fits, but the second layout makes repaired() give nothing, and no copy
    // follows.
    const QString fine =
        written(folder, entriesOf(lateMasterDeck()) + QList<zipsupport::Entry>{{"ppt/slideLayouts/"
                                                                                "slideLayout2.xml",
                                                                                "<x/>"}});
    QVERIFY(!awaitTask(PresentationPreview::compatibleCopy(fine, {})));
}

QTEST_MAIN(PresentationPreviewTests)
