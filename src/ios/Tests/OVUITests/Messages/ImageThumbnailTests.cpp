#include "ImageThumbnailTests.h"

#include "Messages/ImageThumbnail.h"
#include "Messages/ImageThumbnailViewModel.h"
#include "Support/CardSupport.h"
#include "JSON/APIError.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTest>
#include <QThread>

namespace {

QByteArray
encoded(int width, int height, const char* format,
        QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone) {
    QImage image(width, height, QImage::Format_RGB32);
    // A red quarter at the top left tells which way the picture stands.
    image.fill(QColor(40, 120, 200));
    QPainter(&image).fillRect(0, 0, width / 4, height / 4, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    writer.write(image);
    return bytes;
}

const QString kURI = QStringLiteral("mxc://h/media-1");

} // namespace

void ImageThumbnailTests::decodedSizes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxPixels");
    QTest::addColumn<QSize>("size");
    QTest::newRow("4000 x 3000 JPEG") << encoded(4000, 3000, "jpeg") << 400 << QSize(400, 300);
    QTest::newRow("portrait PNG") << encoded(600, 1200, "png") << 400 << QSize(200, 400);
    QTest::newRow("small PNG stays") << encoded(120, 80, "png") << 400 << QSize(120, 80);
    QTest::newRow("webp") << encoded(1000, 500, "webp") << 400 << QSize(400, 200);
    QTest::newRow("tiff") << encoded(800, 800, "tiff") << 400 << QSize(400, 400);
    QTest::newRow("gallery bound") << encoded(1800, 1200, "jpeg") << 900 << QSize(900, 600);
    QTest::newRow("truncated PNG") << encoded(600, 400, "png").left(60) << 400 << QSize();
    QTest::newRow("not an image") << QByteArray("%PDF-1.4\n1 0 obj") << 400 << QSize();
    QTest::newRow("nothing") << QByteArray() << 400 << QSize();
}

void ImageThumbnailTests::decodedSizes() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxPixels);
    QFETCH(QSize, size);
    const std::optional<QImage> image = ImageThumbnail::decodeNow(bytes, maxPixels);
    QCOMPARE(image.has_value(), size.isValid());
    if (image)
        QCOMPARE(image->size(), size);
}

void ImageThumbnailTests::orientationIsApplied_data() {
    QTest::addColumn<int>("transformation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("mark");
    QTest::newRow("upright") << int(QImageIOHandler::TransformationNone) << QSize(400, 200)
                             << QPoint(10, 10);
    // Turned a quarter clockwise: the top left corner lands top right.
    QTest::newRow("rotate 90") << int(QImageIOHandler::TransformationRotate90) << QSize(200, 400)
                               << QPoint(190, 10);
}

void ImageThumbnailTests::orientationIsApplied() {
    QFETCH(int, transformation);
    QFETCH(QSize, size);
    QFETCH(QPoint, mark);
    const QByteArray bytes =
        encoded(800, 400, "jpeg", QImageIOHandler::Transformations(transformation));
    const std::optional<QImage> image = ImageThumbnail::decodeNow(bytes, 400);
    QVERIFY(image);
    QCOMPARE(image->size(), size);
    const QColor corner = image->pixelColor(mark);
    QVERIFY2(corner.red() > 200 && corner.blue() < 80, qPrintable(corner.name()));
    // The opposite corner keeps the background.
    const QColor far = image->pixelColor(image->width() - 1 - mark.x(), image->height() - 11);
    QVERIFY2(far.blue() > 150, qPrintable(far.name()));
}

void ImageThumbnailTests::decodingRunsOffTheMainThread() {
    const std::optional<QImage> image =
        awaitTask(ImageThumbnail::decode(encoded(4000, 3000, "jpeg"), 400));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(400, 300));
    // The coroutine resumed on the main thread with the pool's result.
    QCOMPARE(QThread::currentThread(), qApp->thread());
}

void ImageThumbnailTests::cachedBytesNeedNoRequest() {
    const QByteArray png = encoded(40, 30, "png");
    LoopbackServer server([&](const RecordedRequest&) { return CannedReply{200, {}, png}; });
    TestStore store(loopbackSession(server.address()));
    QCOMPARE(awaitTask(ImageThumbnail::matrixData(*store.store, kURI)), png);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(server.requests().first().path().endsWith("/thumbnail/h/media-1"));
    QCOMPARE(*store->thumbnails().object(kURI), png);
    QCOMPARE(awaitTask(ImageThumbnail::matrixData(*store.store, kURI)), png);
    QCOMPARE(server.requests().size(), 1);
}

void ImageThumbnailTests::replyForAnotherSessionIsDropped() {
    TestStore* current = nullptr;
    LoopbackServer server([&](const RecordedRequest&) {
        // The person signs out while the thumbnail is on its way.
        current->store->reset();
        return CannedReply{200, {}, encoded(40, 30, "png")};
    });
    TestStore store(loopbackSession(server.address()));
    current = &store;
    const auto failure = failureOf<TransportError>(ImageThumbnail::matrixData(*store.store, kURI));
    QVERIFY(failure && failure->isCancelled());
    QCOMPARE(store->thumbnails().size(), 0);
}

void ImageThumbnailTests::withoutSessionTheFetchFails() {
    TestStore store(std::nullopt);
    const auto failure = failureOf<APIError>(ImageThumbnail::matrixData(*store.store, kURI));
    QVERIFY(failure && failure->kind() == APIError::Kind::InvalidAddress);
}

void ImageThumbnailTests::draftSourceLoadsAndReloadsByKey() {
    ImageThumbnailViewModel thumbnail;
    QVERIFY(thumbnail.loading());
    thumbnail.setDraftData(encoded(4000, 3000, "jpeg"));
    thumbnail.setDraftID("0f1e2d3c-0000-4000-8000-000000000001");
    QTRY_VERIFY(!thumbnail.loading());
    QVERIFY(!thumbnail.failed());
    QCOMPARE(thumbnail.image().size(), QSize(400, 300));

    // A new attachment: the spinner first, then its own picture.
    QList<bool> shownLoading;
    connect(&thumbnail, &ImageThumbnailViewModel::changed, this,
            [&] { shownLoading.append(thumbnail.loading()); });
    thumbnail.setDraftID("0f1e2d3c-0000-4000-8000-000000000002");
    thumbnail.setDraftData(encoded(300, 600, "png"));
    QTRY_COMPARE(thumbnail.image().size(), QSize(200, 400));
    QVERIFY(!shownLoading.isEmpty() && shownLoading.first());

    thumbnail.setDraftID("0f1e2d3c-0000-4000-8000-000000000003");
    thumbnail.setDraftData("%PDF-1.4");
    QTRY_VERIFY(thumbnail.failed());
    QVERIFY(thumbnail.image().isNull());
}

void ImageThumbnailTests::viewGoneBeforeTheReplyAppliesNothing() {
    LoopbackServer server([](const RecordedRequest&) { return CannedReply{200, {}, {}, true}; });
    TestStore store(loopbackSession(server.address()));
    {
        ImageThumbnailViewModel thumbnail;
        thumbnail.setStore(store.store.get());
        thumbnail.setURI(kURI);
        QTRY_COMPARE(server.requests().size(), 1);
        QVERIFY(thumbnail.loading());
    }
    // The view went: its request was aborted, so even a good answer never reaches the cache.
    server.answerHeld(CannedReply{200, {{"Content-Type", "image/png"}}, encoded(40, 30, "png")});
    QTRY_VERIFY(server.openConnections() == 0 || store->thumbnails().size() > 0);
    QCOMPARE(store->thumbnails().size(), 0);
}

QTEST_MAIN(ImageThumbnailTests)
