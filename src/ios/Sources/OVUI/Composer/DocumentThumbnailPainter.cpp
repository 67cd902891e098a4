/*
 * Draws a draft attachment's thumbnail from bytes in memory, either by rendering a PDF's first
 * page or by decoding the preview picture stored inside a zip package. The caller's flag alone
 * picks the path, and unusable input comes back as no image. The one shared painter holds no
 * state, so each call works on its own locals.
 */
#include "Composer/DocumentThumbnailPainter.h"

#include "Style/ImageBudget.h"

#include <QBuffer>
#include <QPdfDocument>

#include <zip.h>

namespace {

//! A presentation's own thumbnail is small; a larger entry is not read.
constexpr zip_uint64_t kMaxThumbnailBytes = 4 * 1024 * 1024;

std::optional<QImage> firstPage(const QByteArray& data, int pixels) {
    // QPdfDocument reads from a device; the bytes stay in memory.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Declared after the buffer so that it is destroyed first and never outlives the device it
    // reads.
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return std::nullopt;
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty())
        return std::nullopt;
    // A 595 x 842 point page at 100 pixels becomes 71 x 100. The minimum of 1 keeps a very narrow
    // page from rounding to zero width.
    const QSize size = page.scaled(pixels, pixels, Qt::KeepAspectRatio).toSize().expandedTo({1, 1});
    QImage image = document.render(0, size);
    return image.isNull() ? std::nullopt : std::optional(image);
}

std::optional<QImage> packageThumbnail(const QByteArray& data, int pixels) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes owned by the caller, so data must outlive the archive.
    zip_source_t* source =
        zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // A successful open takes over the source; after a failed one it must be freed here. Data
        // that is no zip, such as a binary .ppt, ends here.
        if (source)
            zip_source_free(source);
        return std::nullopt;
    }
    std::optional<QImage> image;
    zip_stat_t status;
    const zip_int64_t index = zip_name_locate(archive, "docProps/thumbnail.jpeg", ZIP_FL_NOCASE);
    if (index >= 0 && zip_stat_index(archive, zip_uint64_t(index), 0, &status) == 0 &&
        (status.valid & ZIP_STAT_SIZE) && status.size <= kMaxThumbnailBytes) {
        if (zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(index), 0)) {
            QByteArray bytes(qsizetype(status.size), Qt::Uninitialized);
            // A short or failed read leaves the image empty.
            if (zip_fread(entry, bytes.data(), status.size) == zip_int64_t(status.size)) {
                // Whatever the entry's name says, its content picks the reader.
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                image = ImageBudget::read(buffer, QSize(pixels, pixels), ImageBudget::Fit::Within);
            }
            zip_fclose(entry);
        }
    }
    // Closes without writing and also releases the source.
    zip_discard(archive);
    return image;
}

} // namespace

std::optional<QImage> DocumentThumbnailPainter::paint(const QByteArray& data, bool pdf,
                                                      int pixels) const {
    return pdf ? firstPage(data, pixels) : packageThumbnail(data, pixels);
}

const DraftThumbnailPainter* orvantaDraftThumbnailPainter() {
    static const DocumentThumbnailPainter painter;
    return &painter;
}
