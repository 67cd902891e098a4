#include "AttachmentsTests.h"

#include "Composer/Attachments.h"
#include "Network/FileDownload.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

Attachment file(const QString& name, const QString& mime, const QByteArray& data) {
    return Attachment{QUuid::createUuid(), name, mime, data, std::nullopt};
}

QByteArray imageBytes(const char* format) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

Attachments::ItemProvider provider(const QStringList& types, const QHash<QString, QByteArray>& data,
                                   std::optional<QString> name = std::nullopt) {
    return {types, std::move(name),
            [data](QString type) -> QCoro::Task<QByteArray> { co_return data.value(type); }};
}

//! The text of the FileError an import throws; empty when it succeeds.
QString importFailure(QList<Attachments::ItemProvider> providers, bool imagesOnly) {
    try {
        awaitTask(Attachments::imported(std::move(providers), imagesOnly));
    } catch (const FileError& error) {
        return error.description();
    }
    return {};
}

} // namespace

void AttachmentsTests::excerptCutsOnACharacterBoundary_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<int>("length"); // bytes of the excerpt, -1 for none
    const QByteArray a4096(4096, 'a');
    QTest::newRow("exactly 4096 bytes") << a4096 << "a.txt"
                                        << "text/plain" << 4096;
    // Byte 4,097 is the second byte of "é": the first byte goes too.
    QTest::newRow("two-byte character across the cut") << QByteArray(4095, 'a') + "\xc3\xa9"
                                                       << "a.txt"
                                                       << "text/plain" << 4095;
    // "中" begins at byte 4,095: it is left out whole.
    QTest::newRow("three-byte character across the cut")
        << QByteArray(4094, 'a') + "\xe4\xb8\xad" + "b"
        << "a.md"
        << "application/octet-stream" << 4094;
    QTest::newRow("upper-case TXT extension") << QByteArray("hello") << "NOTES.TXT"
                                              << "application/octet-stream" << 5;
    QTest::newRow("json that is no UTF-8") << QByteArray("\xff\xfe{}") << "x.json"
                                           << "application/json" << -1;
    QTest::newRow("not a text file") << QByteArray("hello") << "x.bin"
                                     << "application/octet-stream" << -1;
    QTest::newRow("empty text file") << QByteArray() << "x.csv"
                                     << "text/csv" << 0;
}

void AttachmentsTests::excerptCutsOnACharacterBoundary() {
    QFETCH(QByteArray, data);
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QFETCH(int, length);
    const std::optional<QString> excerpt = Attachments::textExcerpt(file(name, mime, data));
    QCOMPARE(excerpt.has_value(), length >= 0);
    if (excerpt)
        QCOMPARE(excerpt->toUtf8(), data.left(length));
}

void AttachmentsTests::photoTypeComesFromTheBytes_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::newRow("PNG named as JPEG") << imageBytes("PNG") << "截图.jpg"
                                       << "截图.png"
                                       << "image/png";
    QTest::newRow("JPEG without a name") << imageBytes("JPEG") << ""
                                         << "照片.jpg"
                                         << "image/jpeg";
    QTest::newRow("PPM with a path") << imageBytes("PPM") << "a/b/扫描.png"
                                     << "扫描.ppm"
                                     << "image/x-portable-pixmap";
    QTest::newRow("BMP") << imageBytes("BMP") << "画.bmp"
                         << "画.bmp"
                         << "image/bmp";
}

void AttachmentsTests::photoTypeComesFromTheBytes() {
    QFETCH(QByteArray, data);
    QFETCH(QString, suggested);
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QVERIFY(!data.isEmpty());
    const Attachment photo = Attachments::photo(data, suggested);
    QCOMPARE(photo.name, name);
    QCOMPARE(photo.mime, mime);
    QCOMPARE(photo.data, data);
    QVERIFY(!photo.mediaURI);
}

void AttachmentsTests::brokenImageBytesAreRefused() {
    QVERIFY_THROWS_EXCEPTION(FileError, Attachments::photo("not an image", "x.png"));
    QByteArray cut = imageBytes("PNG");
    cut.truncate(4);
    QVERIFY_THROWS_EXCEPTION(FileError, Attachments::photo(cut, "x.png"));
}

void AttachmentsTests::importTakesOneItem_data() {
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("imagesOnly");
    QTest::addColumn<QString>("failure");
    QTest::newRow("nothing") << QStringList{} << 0 << true << "没有可粘贴的图片。";
    QTest::newRow("two items") << QStringList{"image/png"} << 2 << false << "请一次添加一个附件。";
    QTest::newRow("a web link") << QStringList{"text/uri-list"} << 1 << false
                                << "请从“选择文件”添加原件。";
    QTest::newRow("a web link, images only")
        << QStringList{"text/uri-list"} << 1 << true << "没有可粘贴的图片。";
    QTest::newRow("text, images only")
        << QStringList{"text/plain"} << 1 << true << "没有可粘贴的图片。";
    QTest::newRow("a link with text")
        << QStringList{"text/uri-list", "text/plain"} << 1 << false << "";
}

void AttachmentsTests::importTakesOneItem() {
    QFETCH(QStringList, types);
    QFETCH(int, count);
    QFETCH(bool, imagesOnly);
    QFETCH(QString, failure);
    const QHash<QString, QByteArray> data{{"image/png", imageBytes("PNG")},
                                          {"text/plain", "https://example.org"},
                                          {"text/uri-list", "https://example.org"}};
    QList<Attachments::ItemProvider> providers;
    for (int n = 0; n < count; ++n)
        providers.append(provider(types, data));
    QCOMPARE(importFailure(providers, imagesOnly), failure);
    if (failure.isEmpty()) {
        const Attachment text = awaitTask(Attachments::imported(providers, imagesOnly));
        QCOMPARE(text.name, QStringLiteral("附件.txt"));
        QCOMPARE(text.mime, QStringLiteral("text/plain"));
    }
}

void AttachmentsTests::importPrefersALaterValidImage() {
    const QHash<QString, QByteArray> data{{"image/gif", "broken"},
                                          {"image/png", imageBytes("PNG")}};
    const Attachment image = awaitTask(Attachments::imported(
        {provider({"image/gif", "image/png"}, data, QStringLiteral("贴图.jpg"))}, true));
    QCOMPARE(image.name, QStringLiteral("贴图.png"));
    QCOMPARE(image.mime, QStringLiteral("image/png"));
    // When the last image type fails too, that failure is what is reported.
    const QHash<QString, QByteArray> broken{{"image/gif", "broken"}, {"image/png", "broken"}};
    QCOMPARE(importFailure({provider({"image/gif", "image/png"}, broken)}, true),
             QStringLiteral("文件已损坏，无法读取。"));
}

void AttachmentsTests::contentBeforeAndAfterUpload() {
    Attachment picture = file("图.png", "image/png", QByteArray(10, 'x'));
    JSONObject content = Attachments::content(picture);
    QCOMPARE(content.value("msgtype"), JSONValue("m.image"));
    QCOMPARE(content.value("url"), JSONValue(""));
    QCOMPARE(content.value("filename"), JSONValue("图.png"));
    const JSONObject info{{"mimetype", "image/png"}, {"size", 10}};
    QCOMPARE(content.value("info"), JSONValue(info));
    QCOMPARE(content.size(), 4);
    picture.mediaURI = QStringLiteral("mxc://h/abc");
    content = Attachments::content(picture);
    QCOMPARE(content.value("url"), JSONValue("mxc://h/abc"));
    QCOMPARE(content.value("info"), JSONValue(info));
    QCOMPARE(Attachments::content(file("a.pdf", "application/pdf", {})).value("msgtype"),
             JSONValue("m.file"));
}

void AttachmentsTests::aHugeFileIsRefusedBeforeItIsRead() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("huge.bin"));
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // Sparse: two gibibytes on paper, next to nothing on disk.
    QVERIFY(huge.resize(qint64(2) << 30));
    huge.close();
    try {
        awaitTask(Attachments::readFile(path, Attachments::defaultMaxBytes));
        QFAIL("a file over the limit was read");
    } catch (const FileError& error) {
        QCOMPARE(error.description(), QStringLiteral("文件超过 100 MB，无法上传。"));
    }
}

void AttachmentsTests::aFileWithinTheLimitIsReadWhole() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("说明.md"));
    QFile text(path);
    QVERIFY(text.open(QIODevice::WriteOnly));
    const QByteArray bytes = QByteArray(3 << 20, 'x') + "结尾";
    text.write(bytes);
    text.close();
    const Attachment read = awaitTask(Attachments::readFile(path, bytes.size()));
    QCOMPARE(read.data, bytes);
    QCOMPARE(read.name, QStringLiteral("说明.md"));
    QCOMPARE(read.mime, QStringLiteral("text/markdown"));
    QVERIFY_THROWS_EXCEPTION(FileError, awaitTask(Attachments::readFile(path, bytes.size() - 1)));
}

QTEST_GUILESS_MAIN(AttachmentsTests)
