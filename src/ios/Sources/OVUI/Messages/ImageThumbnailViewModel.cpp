#include "Messages/ImageThumbnailViewModel.h"

#include "Errors/Attempt.h"
#include "Messages/ImageThumbnail.h"
#include "Store/AppStore.h"

ImageThumbnailViewModel::~ImageThumbnailViewModel() {
    m_stop.request_stop();
}

void ImageThumbnailViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    emit sourceChanged();
    restart();
}

void ImageThumbnailViewModel::setURI(const QString& uri) {
    if (m_uri == uri)
        return;
    m_uri = uri;
    emit sourceChanged();
    restart();
}

void ImageThumbnailViewModel::setDraftID(const QString& id) {
    if (m_draftID == id)
        return;
    m_draftID = id;
    emit sourceChanged();
    restart();
}

void ImageThumbnailViewModel::setDraftData(const QByteArray& data) {
    if (m_draftData == data)
        return;
    m_draftData = data;
    emit sourceChanged();
    restart();
}

void ImageThumbnailViewModel::restart() {
    m_stop.request_stop();
    m_stop = std::stop_source();
    const quint64 generation = ++m_generation;
    m_image = QImage();
    m_failed = false;
    emit changed();
    if (key().isEmpty() || (m_draftID.isEmpty() && !m_store))
        return;
    m_running.start(load(generation, m_stop.get_token()));
}

QCoro::Task<> ImageThumbnailViewModel::load(quint64 generation, std::stop_token stop) {
    QPointer<ImageThumbnailViewModel> self(this);
    QByteArray bytes;
    if (!m_draftID.isEmpty()) {
        bytes = m_draftData;
    } else {
        std::optional<QByteArray> fetched;
        if (co_await attempt(ImageThumbnail::matrixData(*m_store, m_uri, stop), fetched)) {
            if (self && !stop.stop_requested())
                self->apply(generation, {}, true);
            co_return;
        }
        bytes = std::move(*fetched);
    }
    std::optional<QImage> image =
        co_await ImageThumbnail::decode(std::move(bytes), ImageThumbnail::kMaxPixels);
    if (!self || stop.stop_requested())
        co_return;
    self->apply(generation, image.value_or(QImage()), !image.has_value());
}

void ImageThumbnailViewModel::apply(quint64 generation, QImage image, bool failed) {
    if (generation != m_generation)
        return;
    m_image = std::move(image);
    m_failed = failed;
    emit changed();
}
