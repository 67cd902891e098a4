#include "Composer/DraftThumbnail.h"

#include "Style/ImageBudget.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <zip.h>

namespace {

//! A presentation's own thumbnail is small; a larger entry is not read.
constexpr zip_uint64_t kMaxThumbnailBytes = 4 * 1024 * 1024;

QString extension(const QString& name) {
    return QFileInfo(name).suffix().toLower();
}

std::optional<QImage> firstPage(const QByteArray& data, int pixels) {
    // QPdfDocument reads from a device; the bytes stay in memory.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return std::nullopt;
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty())
        return std::nullopt;
    const QSize size = page.scaled(pixels, pixels, Qt::KeepAspectRatio).toSize().expandedTo({1, 1});
    QImage image = document.render(0, size);
    return image.isNull() ? std::nullopt : std::optional(image);
}

std::optional<QImage> packageThumbnail(const QByteArray& data, int pixels) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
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
            if (zip_fread(entry, bytes.data(), status.size) == zip_int64_t(status.size)) {
                // Whatever the entry's name says, its content picks the reader.
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                image = ImageBudget::read(buffer, QSize(pixels, pixels), ImageBudget::Fit::Within);
            }
            zip_fclose(entry);
        }
    }
    zip_discard(archive);
    return image;
}

std::optional<QByteArray> thumbnail(const Attachment& attachment, int pixels) {
    const std::optional<QImage> image = extension(attachment.name) == u"pdf"
                                            ? firstPage(attachment.data, pixels)
                                            : packageThumbnail(attachment.data, pixels);
    if (!image)
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image->scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(&buffer, "PNG");
    return png;
}

} // namespace

namespace DraftThumbnail {

bool eligible(const QString& name, qint64 size) {
    static const QStringList kinds{QStringLiteral("pdf"), QStringLiteral("ppt"),
                                   QStringLiteral("pptx")};
    return kinds.contains(extension(name)) && size <= maxBytes;
}

QCoro::Task<std::shared_ptr<FileDownload>> make(Attachment attachment, int pixels) {
    if (attachment.mime.startsWith(u"image/") || !eligible(attachment.name, attachment.data.size()))
        co_return std::shared_ptr<FileDownload>();
    // Built outside co_await: GCC 12 mishandles lambdas inside one.
    const auto work = [attachment, pixels] { return thumbnail(attachment, pixels); };
    QFuture<std::optional<QByteArray>> future = QtConcurrent::run(work);
    const std::optional<QByteArray> png = co_await future;
    if (!png)
        co_return std::shared_ptr<FileDownload>();
    std::shared_ptr<FileDownload> copy;
    try {
        copy = FileDownload::previewing(*png, QStringLiteral("thumbnail.png"));
    } catch (const std::exception&) {
        // No copy, no thumbnail: the chip shows its symbol.
    }
    co_return copy;
}

} // namespace DraftThumbnail
