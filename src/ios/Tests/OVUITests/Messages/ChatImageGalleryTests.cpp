#include "ChatImageGalleryTests.h"

#include "Conversation/ConversationRow.h"
#include "Files/RoomImages.h"
#include "Messages/ChatImageGalleryViewModel.h"
#include "Support/CardSupport.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTest>

using namespace rooms;

namespace {

QList<Team> teams() {
    return {decodeJSON<Team>(R"({"name":"dev","teamName":"研发"})")};
}

TeamFile devFile(const QString& name, std::optional<qint64> size = {}) {
    return {"dev", "teams/研发/shared/", {"图片", name}, false, size};
}

WorkspaceFile media(const QString& id) {
    return {id + ".png", WorkspaceFile::Matrix{"mxc://h/" + id}, {}, {}, false, 10};
}

QList<BrowserFile> mediaFiles(int count) {
    QList<BrowserFile> files;
    for (int n = 0; n < count; ++n)
        files.append(BrowserFile::workspace(media("p" + QString::number(n))));
    return files;
}

//! A message of the peer carrying an image (when `image` is set) and team file references.
MatrixEvent carrying(const QString& id, qint64 ts, const QString& image,
                     const QList<TeamFile>& references) {
    MatrixEvent event = message(id, ts);
    if (!image.isEmpty())
        event.content = {{"msgtype", "m.image"},
                         {"body", image + ".png"},
                         {"url", "mxc://h/" + image},
                         {"info", JSONObject{{"mimetype", "image/png"}, {"size", 10}}}};
    if (!references.isEmpty())
        event.content.insert(TeamFile::contentKey(), TeamFile::payload(references));
    return event;
}

QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

QStringList keys(const QList<BrowserFile>& files) {
    QStringList list;
    for (const BrowserFile& file : files)
        list.append(galleryKey(file));
    return list;
}

} // namespace

void ChatImageGalleryTests::galleryImageTest_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("image");
    QTest::newRow("png of unknown size") << "a.png" << qint64(-1) << true;
    QTest::newRow("jpeg at the limit") << "a.JPG" << kGalleryImageLimit << true;
    QTest::newRow("one byte over") << "a.jpg" << kGalleryImageLimit + 1 << false;
    QTest::newRow("svg in any case") << "a.SvG" << qint64(10) << false;
    QTest::newRow("not an image") << "a.pdf" << qint64(10) << false;
}

void ChatImageGalleryTests::galleryImageTest() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, image);
    QCOMPARE(isGalleryImage(devFile(name, size < 0 ? std::nullopt : std::optional(size))), image);
}

void ChatImageGalleryTests::messageGallery_data() {
    QTest::addColumn<QList<TeamFile>>("references");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<QStringList>("gallery");
    const QString root = "teams/研发/shared/图片/";
    QTest::newRow("own image and a referenced one")
        << QList<TeamFile>{devFile("b.png")} << true << QStringList{"mxc://h/own", root + "b.png"};
    QTest::newRow("own image alone") << QList<TeamFile>{} << true << QStringList{};
    QTest::newRow("one referenced image")
        << QList<TeamFile>{devFile("b.png")} << false << QStringList{};
    QTest::newRow("two references, one a document")
        << QList<TeamFile>{devFile("b.png"), devFile("c.pdf")} << true
        << QStringList{"mxc://h/own", root + "b.png"};
    QTest::newRow("the same file twice")
        << QList<TeamFile>{devFile("b.png"), devFile("b.png")} << false << QStringList{};
    QTest::newRow("two referenced images") << QList<TeamFile>{devFile("b.png"), devFile("c.webp")}
                                           << false << QStringList{root + "b.png", root + "c.webp"};
}

void ChatImageGalleryTests::messageGallery() {
    QFETCH(QList<TeamFile>, references);
    QFETCH(bool, photo);
    QFETCH(QStringList, gallery);
    QCOMPARE(
        keys(chatGalleryImages(references, photo ? std::optional(media("own")) : std::nullopt)),
        gallery);
}

void ChatImageGalleryTests::roomPhotosNewestFirstOnce() {
    ChatRoom chat = room({carrying("$1", 60'000, "one", {devFile("shared.png")}),
                          carrying("$2", 120'000, "", {devFile("shared.png"), devFile("x.pdf")}),
                          carrying("$3", 180'000, "three", {}),
                          carrying("$4", 240'000, "", {devFile("shared.png")})});
    const RoomFiles files = roomFiles(conversationRows(chat, {}, std::nullopt), teams());
    // Every attachment and reference, repeats kept.
    QCOMPARE(files.items.size(), 6);
    QCOMPARE(keys(files.photos),
             (QStringList{"teams/研发/shared/图片/shared.png", "mxc://h/three", "mxc://h/one"}));
}

void ChatImageGalleryTests::selectionAndStrip() {
    ChatImageGalleryViewModel gallery;
    QAbstractItemModelTester tester(gallery.items(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy scrolls(&gallery, &ChatImageGalleryViewModel::scrollRequested);
    gallery.setFiles(mediaFiles(3));
    QCOMPARE(gallery.items()->rowCount(), 3);
    QCOMPARE(gallery.currentIndex(), 0);
    const auto& rows = gallery.items()->rows();
    QVERIFY(rows[0].current && !rows[2].current);
    QCOMPARE(rows[2].accessibleName, "第 3 张，共 3 张，p2.png");
    QCOMPARE(rows[2].state, "loading");
    gallery.select(2);
    QCOMPARE(gallery.currentIndex(), 2);
    QVERIFY(gallery.items()->rows()[2].current && !gallery.items()->rows()[0].current);
    QCOMPARE(scrolls.size(), 1);
    QCOMPARE(scrolls.first().first().toInt(), 2);
    QCOMPARE(gallery.openAccessibleName(), "查看原图 p2.png");
    QVERIFY(!gallery.shareVisible());
}

void ChatImageGalleryTests::removedSelectionFallsBack() {
    ChatImageGalleryViewModel gallery;
    QAbstractItemModelTester tester(gallery.items(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    gallery.setFiles(mediaFiles(3));
    gallery.galleryDownload(mediaFiles(3)[1], {}, -1);
    gallery.select(2);
    QSignalSpy scrolls(&gallery, &ChatImageGalleryViewModel::scrollRequested);
    QList<BrowserFile> fewer = mediaFiles(3);
    fewer.removeAt(2);
    gallery.setFiles(fewer);
    QCOMPARE(gallery.currentIndex(), 0);
    QCOMPARE(scrolls.size(), 1);
    QCOMPARE(scrolls.first().first().toInt(), 0);
    // The marks of the files that stay are kept.
    QCOMPARE(gallery.items()->rows()[1].state, "unavailable");
}

void ChatImageGalleryTests::longGalleriesReleaseHiddenPreviews() {
    LoopbackServer server([](const RecordedRequest&) { return CannedReply{200, {}, png(40, 30)}; });
    TestStore store(loopbackSession(server.address()));
    ChatImageGalleryViewModel gallery;
    gallery.setStore(store.store.get());
    gallery.setFiles(mediaFiles(25));
    gallery.select(3);
    for (int n : {0, 3, 4})
        gallery.shown(n);
    QTRY_VERIFY(gallery.holdsPreview(mediaFiles(25)[4]));
    QTRY_VERIFY(gallery.holdsPreview(mediaFiles(25)[0]));
    QTRY_VERIFY(gallery.holdsPreview(mediaFiles(25)[3]));
    for (int n : {0, 3, 4})
        gallery.hidden(n);
    QVERIFY(!gallery.holdsPreview(mediaFiles(25)[0]));
    QVERIFY(!gallery.holdsPreview(mediaFiles(25)[4]));
    // Never the current image's.
    QVERIFY(gallery.holdsPreview(mediaFiles(25)[3]));
}

void ChatImageGalleryTests::matrixPreviewLoadsAndRefusalLocks() {
    LoopbackServer server([](const RecordedRequest&) {
        return CannedReply{200, {}, png(1800, 900)};
    });
    TestStore store(loopbackSession(server.address()));
    ChatImageGalleryViewModel gallery;
    gallery.setStore(store.store.get());
    gallery.setFiles(mediaFiles(2));
    gallery.shown(0);
    QTRY_COMPARE(gallery.currentState(), "preview");
    QCOMPARE(gallery.currentImage().size(), QSize(900, 450));
    QVERIFY(gallery.shareVisible());
    QCOMPARE(gallery.shareAccessibleName(), "分享原图 p0.png");
    // The preview page was refused the full-size file: the image locks.
    gallery.galleryDownload(mediaFiles(2)[0], {}, -1);
    QCOMPARE(gallery.currentState(), "unavailable");
    QCOMPARE(gallery.openAccessibleName(), "图片不可用，重新查看 p0.png");
    QVERIFY(!gallery.shareVisible());
    gallery.shown(0);
    QCOMPARE(gallery.currentState(), "unavailable");
    // A later download of the page brings the preview back from that copy.
    const int requests = int(server.requests().size());
    const auto copy = FileDownload::previewing(png(600, 300), "p0.png");
    gallery.galleryDownload(mediaFiles(2)[0], copy->path(), copy->size());
    QTRY_COMPARE(gallery.currentState(), "preview");
    QCOMPARE(gallery.currentImage().size(), QSize(600, 300));
    QCOMPARE(server.requests().size(), requests);
}

void ChatImageGalleryTests::refusedShareLocksTheImage_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("failed");
    QTest::newRow("403 locks") << 403 << "unavailable" << false;
    QTest::newRow("500 alerts") << 500 << "preview" << true;
}

void ChatImageGalleryTests::refusedShareLocksTheImage() {
    QFETCH(int, status);
    QFETCH(QString, state);
    QFETCH(bool, failed);
    LoopbackServer server([&](const RecordedRequest& request) {
        if (request.path().contains("/thumbnail/"))
            return CannedReply{200, {}, png(40, 30)};
        return CannedReply{status, {}, R"({"errcode":"M_FORBIDDEN","error":"no"})"};
    });
    TestStore store(loopbackSession(server.address()));
    ChatImageGalleryViewModel gallery;
    gallery.setStore(store.store.get());
    gallery.setFiles(mediaFiles(2));
    gallery.shown(0);
    QTRY_COMPARE(gallery.currentState(), "preview");
    gallery.share();
    QVERIFY(gallery.preparing());
    QCOMPARE(gallery.shareAccessibleName(), "正在下载 p0.png");
    QTRY_VERIFY(!gallery.preparing());
    QCOMPARE(gallery.currentState(), state);
    QCOMPARE(gallery.shareFailed(), failed);
    QVERIFY(!gallery.shareReady());
}

QTEST_MAIN(ChatImageGalleryTests)
