/*
 * Turns a PDF or presentation attachment into a small PNG file copy for display. The attachment is
 * first checked by type, name and size, then drawn and encoded on a worker thread, and the
 * awaiting coroutine wraps the bytes in a file. Every step that yields nothing ends in a null
 * pointer, so callers need only one check.
 */
#include "Composer/DraftThumbnail.h"

#include "Composer/DraftThumbnailPainter.h"
#include "Style/MediaLibrary.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

QString extension(const QString& name) {
    // Only the last suffix counts, in lower case: "Plan.v2.PDF" gives "pdf".
    return QFileInfo(name).suffix().toLower();
}

//! The media library's painter; none when the library does not load.
const DraftThumbnailPainter* painter() {
    // Looked up once per process, so a failed lookup is remembered too.
    static const auto factory = reinterpret_cast<DraftThumbnailPainterFactory>(
        MediaLibrary::factory("orvantaDraftThumbnailPainter"));
    return factory ? factory() : nullptr;
}

std::optional<QByteArray> thumbnail(const DraftThumbnailPainter& painter,
                                    const Attachment& attachment, int pixels) {
    const std::optional<QImage> image =
        painter.paint(attachment.data, extension(attachment.name) == u"pdf", pixels);
    if (!image)
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Scaling also enlarges: a 50 x 25 picture at 100 pixels becomes 100 x 50.
    image->scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(&buffer, "PNG");
    return png;
}

} // namespace

namespace DraftThumbnail {

bool eligible(const QString& name, qint64 size) {
    // Judged by name alone, and a size of exactly maxBytes still passes.
    static const QStringList kinds{QStringLiteral("pdf"), QStringLiteral("ppt"),
                                   QStringLiteral("pptx")};
    return kinds.contains(extension(name)) && size <= maxBytes;
}

QCoro::Task<std::shared_ptr<FileDownload>> make(Attachment attachment, int pixels) {
    if (attachment.mime.startsWith(u"image/") || !eligible(attachment.name, attachment.data.size()))
        co_return std::shared_ptr<FileDownload>();
    // Without the media library there is no thumbnail: the chip shows its symbol.
    const DraftThumbnailPainter* const drawing = painter();
    if (!drawing)
        co_return std::shared_ptr<FileDownload>();
    // Built outside co_await: GCC 12 mishandles lambdas inside one.
    const auto work = [drawing, attachment, pixels] {
        return thumbnail(*drawing, attachment, pixels);
    };
    QFuture<std::optional<QByteArray>> future = QtConcurrent::run(work);
    // Suspends without blocking the calling thread while the worker draws.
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
