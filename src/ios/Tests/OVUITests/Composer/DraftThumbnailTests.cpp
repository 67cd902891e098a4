/*
 * Checks which draft attachments get a thumbnail and what the picture shows. The helpers build a
 * PDF, a JPEG and a ZIP package in memory, so no fixture files are needed; made() waits for
 * DraftThumbnail::make and loads the picture from the path it returns. The name and size rule is
 * tested apart from the drawing, since eligible() sees no file content.
 */
#include "DraftThumbnailTests.h"

#include "Composer/DraftThumbnail.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <zip.h>

namespace {

// The content type is the same generic one for all files, so only the name and the bytes can tell
// them apart.
Attachment file(const QString& name, const QByteArray& data) {
    return Attachment{QUuid::createUuid(), name, "application/octet-stream", data, {}};
}

//! A one-page A4 PDF, its upper half red.
QByteArray pdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 2), Qt::red);
    // Ending the painter writes the rest of the PDF; without it `bytes` would be returned
    // incomplete.
    painter.end();
    return bytes;
}

QByteArray jpeg(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

//! A ZIP archive holding `entries` (path to bytes).
QByteArray archive(const QMap<QString, QByteArray>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close() gives up the archive's own reference to the source. This extra one keeps the
    // written buffer readable afterwards and is released by zip_source_free().
    zip_source_keep(target);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        // The last argument 0 means libzip does not own the bytes but only points at them, so
        // `entries` must stay alive until zip_close() has read them.
        zip_source_t* data = zip_source_buffer(zip, entry.value().constData(),
                                               zip_uint64_t(entry.value().size()), 0);
        zip_file_add(zip, entry.key().toUtf8().constData(), data, ZIP_FL_OVERWRITE);
    }
    zip_close(zip);
    QByteArray bytes;
    // The position at the end of the source is the archive's length, which sizes `bytes` before
    // the read from the start.
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    bytes.resize(qsizetype(zip_source_tell(target)));
    zip_source_seek(target, 0, SEEK_SET);
    zip_source_read(target, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

// A null image means that no thumbnail was made. `copy` stays alive while QImage reads from its
// path.
QImage made(const Attachment& attachment) {
    const std::shared_ptr<FileDownload> copy = awaitTask(DraftThumbnail::make(attachment, 76));
    return copy ? QImage(copy->path()) : QImage();
}

} // namespace

void DraftThumbnailTests::eligibleKindsAndSizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("eligible");
    // 52'428'800 is 50 * 1024 * 1024; the limit itself is still accepted.
    QTest::newRow("PDF at the limit") << "a.pdf" << qint64(52'428'800) << true;
    QTest::newRow("one byte more") << "a.pdf" << qint64(52'428'801) << false;
    QTest::newRow("upper-case extension") << "报告.PDF" << qint64(10) << true;
    QTest::newRow("pptx") << "slides.pptx" << qint64(10) << true;
    QTest::newRow("ppt") << "old.ppt" << qint64(10) << true;
    QTest::newRow("docx") << "a.docx" << qint64(10) << false;
    QTest::newRow("no extension") << "pdf" << qint64(10) << false;
}

void DraftThumbnailTests::eligibleKindsAndSizes() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, eligible);
    QCOMPARE(DraftThumbnail::eligible(name, size), eligible);
}

void DraftThumbnailTests::pdfShowsItsFirstPage() {
    const QImage image = made(file("计划.pdf", pdf()));
    QVERIFY(!image.isNull());
    // Portrait A4 fitted into 76 pixels: 76 high, narrower than high.
    QCOMPARE(image.height(), 76);
    QVERIFY(image.width() < 76);
    // A4 is 210 by 297 mm, so a height of 76 gives a width of about 54. Row 10 lies well inside
    // the red half, which ends near row 38.
    QCOMPARE(QColor(image.pixel(image.width() / 2, 10)).red(), 255);
    QCOMPARE(QColor(image.pixel(image.width() / 2, 10)).green(), 0);
}

void DraftThumbnailTests::presentationShowsItsOwnThumbnail() {
    const QByteArray package =
        archive({{"docProps/thumbnail.jpeg", jpeg({256, 192})}, {"ppt/presentation.xml", "<p/>"}});
    const QImage image = made(file("方案.pptx", package));
    QVERIFY(!image.isNull());
    // 256 by 192 fitted into 76 pixels: the width becomes 76 and the height 192 * 76 / 256 = 57.
    QCOMPARE(image.size(), QSize(76, 57));
    // JPEG is lossy, so the blue is held against a threshold instead of an exact 255.
    QVERIFY(QColor(image.pixel(38, 28)).blue() > 200);
}

void DraftThumbnailTests::otherFilesGetNone_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("a broken PDF") << "a.pdf" << QByteArray("%PDF-1.4 broken");
    QTest::newRow("a package without thumbnail") << "a.pptx" << archive({{"ppt/a.xml", "<p/>"}});
    QTest::newRow("an old binary presentation") << "a.ppt" << QByteArray("\xd0\xcf\x11\xe0");
    // The picture sits at the same path as in the presentation test, so it is the extension that
    // rules this file out.
    QTest::newRow("a word document")
        << "a.docx" << archive({{"docProps/thumbnail.jpeg", jpeg({8, 8})}});
}

void DraftThumbnailTests::otherFilesGetNone() {
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QVERIFY(made(file(name, data)).isNull());
}

QTEST_MAIN(DraftThumbnailTests)
