/*
 * Checks how an unsent attachment becomes a preview: its size is held against a limit chosen by
 * name, text kinds give their source, and a copy on disk is made for the renderer. The attachment
 * comes in through setAttachment() or through a store and a draft key. TooLarge is set at once,
 * while Content and Failed may come later, so tests wait for those two. A copy lasts only until
 * another attachment takes its place.
 */
#include "DraftPreviewViewModelTests.h"

#include "Files/DraftPreviewViewModel.h"
#include "Support/StoreSupport.h"

#include <QFile>
#include <QTest>

using Stage = DraftPreviewViewModel::Stage;

namespace {

// Each call makes a new id, so two attachments with the same name and bytes are still different
// ones.
Attachment attachment(const QString& name, QByteArray data, const QString& mime = {}) {
    return {QUuid::createUuid(), name, mime, std::move(data), std::nullopt};
}

// A file that cannot be opened gives an empty array, just as an empty file does. The tests
// therefore compare with bytes that are not empty.
QByteArray contents(const QUrl& url) {
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void DraftPreviewViewModelTests::attachmentsAboveTheirLimitWriteNoCopy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("limit");
    // 5 MiB is 5 × 1,048,576 = 5,242,880 bytes, and 50 MiB is 52,428,800. A file of exactly the
    // limit is still previewed; one byte more is not.
    constexpr qint64 small = 5'242'880;
    constexpr qint64 large = 52'428'800;
    QTest::newRow("a document at 5 MiB") << "notes.docx" << small << QString();
    QTest::newRow("one byte more") << "notes.docx" << small + 1 << "文件超过 5 MiB 预览上限。";
    QTest::newRow("no extension, one byte more")
        << "README" << small + 1 << "文件超过 5 MiB 预览上限。";
    QTest::newRow("a deck at 50 MiB") << "deck.pptx" << large << QString();
    // The capital extension still gets the 50 MiB limit. The LL makes the product a 64-bit value,
    // because a value streamed into a row must have exactly the type of its column.
    QTest::newRow("a 60 MiB PDF in capitals")
        << "REPORT.PDF" << 60 * 1024 * 1024LL << "文件超过 50 MiB 预览上限。";
}

void DraftPreviewViewModelTests::attachmentsAboveTheirLimitWriteNoCopy() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, limit);
    DraftPreviewViewModel model;
    model.setAttachment(attachment(name, QByteArray(size, 'x')));
    QCOMPARE(model.title(), name);
    if (limit.isEmpty()) {
        QTRY_COMPARE(model.stage(), Stage::Content);
        // The size on disk shows that the copy is whole, even at the limit itself.
        QCOMPARE(QFileInfo(model.localUrl().toLocalFile()).size(), size);
    } else {
        // No wait here: the limit is checked inside setAttachment(), before any copying starts.
        QCOMPARE(model.stage(), Stage::TooLarge);
        QCOMPARE(model.limitText(), limit);
        // Nothing is written at all, so nothing of it is held on disk.
        QVERIFY(model.localUrl().isEmpty());
    }
}

// Text is offered only if the name or the MIME type marks a text kind, the data is not too long
// and it is valid UTF-8. Failing one of these is enough for false.
void DraftPreviewViewModelTests::sourceTextIsReadForTextKindsOnly_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("source");
    QTest::newRow("Markdown") << "说明.md"
                              << "" << QByteArray("# 标题") << true;
    QTest::newRow("no extension, text MIME") << "README"
                                             << "text/plain" << QByteArray("x") << true;
    // The MIME type is compared with its case, so "Text/plain" does not count as text.
    QTest::newRow("no extension, capital MIME") << "README"
                                                << "Text/plain" << QByteArray("x") << false;
    QTest::newRow("a picture") << "a.png"
                               << "image/png" << QByteArray("x") << false;
    // These two rows only place the length limit somewhere from 2,000,000 up to below 3,000,000
    // bytes; they do not fix it.
    QTest::newRow("JSON of 2,000,000 bytes") << "a.json"
                                             << "" << QByteArray(2'000'000, ' ') << true;
    QTest::newRow("JSON of 3,000,000 bytes") << "a.json"
                                             << "" << QByteArray(3'000'000, ' ') << false;
    // The bytes FF and FE never occur in UTF-8, so decoding must fail whatever the name says.
    QTest::newRow("not UTF-8") << "a.txt"
                               << "" << QByteArray("\xff\xfe") << false;
}

void DraftPreviewViewModelTests::sourceTextIsReadForTextKindsOnly() {
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QFETCH(QByteArray, data);
    QFETCH(bool, source);
    DraftPreviewViewModel model;
    model.setAttachment(attachment(name, data, mime));
    // The source is ready when setAttachment() returns, before the copy has to be.
    QCOMPARE(model.hasSource(), source);
    // Turning the text back into UTF-8 must give the same bytes, which shows that nothing was lost
    // in decoding.
    if (source)
        QCOMPARE(model.source().toUtf8(), data);
    // Without text the renderer still gets the copy.
    QTRY_COMPARE(model.stage(), Stage::Content);
}

void DraftPreviewViewModelTests::theCopyHoldsTheDraftsBytes() {
    const Attachment draft = attachment("季度汇报.md", "# 汇报\n正文");
    DraftPreviewViewModel model;
    model.setAttachment(draft);
    QTRY_COMPARE(model.stage(), Stage::Content);
    // The path is kept as text because localUrl() will point elsewhere once the next attachment is
    // set.
    const QString path = model.localUrl().toLocalFile();
    QVERIFY(path.startsWith(FileDownload::previewDirectory()));
    QVERIFY(path.endsWith("/季度汇报.md"));
    QCOMPARE(contents(model.localUrl()), draft.data);
    // Another attachment makes a copy of its own; the first goes with the state that held it.
    model.setAttachment(attachment("other.txt", "x"));
    // The first copy is already gone when setAttachment() returns, so there is no wait.
    QVERIFY(!QFile::exists(path));
    QTRY_COMPARE(model.stage(), Stage::Content);
    QCOMPARE(contents(model.localUrl()), QByteArray("x"));
}

// None of these can serve as one plain file name: the dots name directories, the slashes part a
// path and NUL ends it.
void DraftPreviewViewModelTests::anUnsafeNameLeavesTheDraftReadyToSend_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("a dot") << ".";
    QTest::newRow("two dots") << "..";
    QTest::newRow("a slash") << "a/b.txt";
    QTest::newRow("a backslash") << "a\\b.txt";
    // The NUL is added as a QChar because a plain literal would be cut off at it, leaving only
    // "a".
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b";
}

void DraftPreviewViewModelTests::anUnsafeNameLeavesTheDraftReadyToSend() {
    QFETCH(QString, name);
    DraftPreviewViewModel model;
    model.setAttachment(attachment(name, "bytes"));
    // No copy is made under another name; the preview fails and has no URL.
    QTRY_COMPARE(model.stage(), Stage::Failed);
    QVERIFY(model.localUrl().isEmpty());
}

void DraftPreviewViewModelTests::longAndTurnedNamesStillPreview_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("stored");
    // Each 汇 takes 3 bytes in UTF-8, so 86 of them and ".md" make 261 bytes, above the usual 255
    // for a file name. With 84 it is 252 + 3 = 255, which just fits. The title keeps the full
    // name, and the stored name keeps its extension.
    const QString long86 = QString("汇").repeated(86) + ".md";
    QTest::newRow("86 Chinese characters")
        << long86 << long86 << QString("汇").repeated(84) + ".md";
    // The override character is dropped from the title and from the stored name alike.
    QTest::newRow("a name turned around") << "报告\u202Edm.exe"
                                          << "报告dm.exe"
                                          << "报告dm.exe";
}

void DraftPreviewViewModelTests::longAndTurnedNamesStillPreview() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, stored);
    DraftPreviewViewModel model;
    model.setAttachment(attachment(name, "# 正文"));
    QCOMPARE(model.title(), title);
    QTRY_COMPARE(model.stage(), Stage::Content);
    QCOMPARE(QFileInfo(model.localUrl().toLocalFile()).fileName(), stored);
    QCOMPARE(contents(model.localUrl()), QByteArray("# 正文"));
}

// Wide slides need three things at once: a compact height, a slide file and a finished copy. Each
// step below takes one of them away.
void DraftPreviewViewModelTests::slidesTakeTheWholeWidthSideways() {
    DraftPreviewViewModel model;
    model.setCompactHeight(true);
    // Without a copy the caption stays in the content.
    model.setAttachment(attachment("a/deck.pptx", "PK"));
    QTRY_COMPARE(model.stage(), Stage::Failed);
    QVERIFY(!model.wideSlides());
    // The extension is matched without regard to case.
    model.setAttachment(attachment("deck.PPTX", "PK"));
    QTRY_COMPARE(model.stage(), Stage::Content);
    QVERIFY(model.wideSlides());
    model.setCompactHeight(false);
    QVERIFY(!model.wideSlides());
    model.setCompactHeight(true);
    // The height is compact again here, so only the kind of file keeps a PDF from taking the
    // width.
    model.setAttachment(attachment("notes.pdf", "%PDF"));
    QTRY_COMPARE(model.stage(), Stage::Content);
    QVERIFY(!model.wideSlides());
}

void DraftPreviewViewModelTests::theStoresDraftPicksTheAttachment() {
    TestStore store(std::nullopt);
    const Attachment first = attachment("a.txt", "first");
    // Indexing the map adds the draft if the key is not there yet, so the test need not create it
    // first.
    store->changeDrafts(
        [&](QMap<QString, Draft>& drafts) { drafts["!room:server|"].attachment = first; });
    DraftPreviewViewModel model;
    model.setStore(store.store.get());
    model.setDraftKey("!room:server|");
    QVERIFY(model.hasAttachment());
    QTRY_COMPARE(model.stage(), Stage::Content);
    QCOMPARE(contents(model.localUrl()), QByteArray("first"));
    // Editing the draft's text keeps the copy; another attachment gets one of its own.
    const QUrl copy = model.localUrl();
    store->changeDrafts([](QMap<QString, Draft>& drafts) { drafts["!room:server|"].setText("x"); });
    QCOMPARE(model.localUrl(), copy);
    store->changeDrafts([&](QMap<QString, Draft>& drafts) {
        drafts["!room:server|"].attachment = attachment("b.txt", "second");
    });
    // The wait is on the bytes: contents() gives an empty array while no copy can be read, and the
    // check is then tried again.
    QTRY_COMPARE(contents(model.localUrl()), QByteArray("second"));
    // The preview works on a copy, so the bytes in the draft are still there to send.
    QCOMPARE(store->drafts().value("!room:server|").attachment->data, QByteArray("second"));
    store->changeDrafts(
        [](QMap<QString, Draft>& drafts) { drafts["!room:server|"].attachment.reset(); });
    // The model follows the store without a wait once the draft has lost its attachment.
    QVERIFY(!model.hasAttachment());
}

QTEST_MAIN(DraftPreviewViewModelTests)
