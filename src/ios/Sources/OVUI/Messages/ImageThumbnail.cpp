#include "Messages/ImageThumbnail.h"

#include "Store/AppStore.h"
#include "Style/ImageBudget.h"
#include "JSON/APIError.h"
#include "JSON/OffThread.h"

#include <QBuffer>

QCoro::Task<QByteArray> ImageThumbnail::matrixData(AppStore& store, QString uri,
                                                   std::stop_token stop) {
    if (!store.session())
        throw APIError::invalidAddress();
    const AccountSession session = *store.session();
    if (const QByteArray* cached = store.thumbnails().object(uri))
        co_return *cached;
    QPointer<AppStore> alive(&store);
    QByteArray bytes = co_await store.api().thumbnail(session, uri, stop);
    // A reply for another account, or for a view that went, is dropped.
    if (stop.stop_requested() || !alive || !alive->session() ||
        alive->session()->id() != session.id())
        throw TransportError::cancelled();
    alive->thumbnails().insert(uri, new QByteArray(bytes), bytes.size());
    co_return bytes;
}

QCoro::Task<std::optional<QImage>> ImageThumbnail::decode(QByteArray bytes, int maxPixels) {
    // Not a coroutine of its own: GCC 12 miscompiles `co_return co_await` of this result.
    return offThread([bytes = std::move(bytes), maxPixels] { return decodeNow(bytes, maxPixels); });
}

std::optional<QImage> ImageThumbnail::decodeNow(const QByteArray& bytes, int maxPixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Upright as the camera's orientation tag says; never an embedded preview.
    return ImageBudget::read(buffer, QSize(maxPixels, maxPixels), ImageBudget::Fit::Within);
}
