/*
 * Decodes a local picture on a pool thread for the item's size in device pixels and paints the
 * result. Changes of source, crop, size or screen lead to decode(), which starts a job or, while
 * one runs, only notes the new size. Each job carries a number, and finish() drops a result whose
 * number is no longer current. All members are read and written outside the pool job, which works
 * on copies.
 */
#include "Style/BoundedImage.h"

#include "Style/ImageBudget.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QThreadPool>

#include <cmath>

BoundedImage::BoundedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void BoundedImage::setSource(const QUrl& source) {
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    restart();
}

void BoundedImage::setCrop(bool crop) {
    if (m_crop == crop)
        return;
    m_crop = crop;
    emit cropChanged();
    restart();
}

void BoundedImage::restart() {
    // What an earlier decoding still delivers goes unused.
    ++m_decoding;
    m_running = false;
    // Clearing the wanted size makes decode() see a difference; otherwise a new source in an item
    // of unchanged size would never be decoded.
    m_box = {};
    m_image = {};
    update();
    decode();
}

void BoundedImage::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickPaintedItem::geometryChange(now, before);
    if (now.size() != before.size())
        decode();
}

void BoundedImage::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // The box counts device pixels: another screen may need another size.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        decode();
}

void BoundedImage::decode() {
    // Outside a window the ratio is taken as 1; entering a scene calls this again with the real
    // one.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so the picture is not a pixel short: a width of 33.5 at ratio 1.5 is 50.25 and
    // asks for 51.
    const QSize box(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (!m_source.isLocalFile() || box.isEmpty()) {
        setStatus(m_source.isEmpty() ? Status::Null : Status::Loading);
        return;
    }
    // This also holds after a failed decoding: the file is not tried again at the same size until
    // the source or crop changes.
    if (box == m_box)
        return;
    m_box = box;
    // A size that changes while one decoding runs (a sheet opening) is decoded once it ends.
    if (!m_running)
        start();
}

void BoundedImage::start() {
    m_running = true;
    m_decodedBox = m_box;
    const quint64 decoding = ++m_decoding;
    // While an older picture is still shown, the status stays as it is, so a resize does not flash
    // back to loading.
    if (m_image.isNull())
        setStatus(Status::Loading);
    const ImageBudget::Fit fit = m_crop ? ImageBudget::Fit::Cover : ImageBudget::Fit::Fill;
    QThreadPool::globalInstance()->start(
        [self = QPointer(this), path = m_source.toLocalFile(), box = m_box, fit, decoding] {
            QFile file(path);
            std::optional<QImage> image;
            if (file.open(QIODevice::ReadOnly))
                image = ImageBudget::read(file, box, fit);
            // Back through the application object: `self` is only looked at on the main thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, decoding, image = std::move(image)] {
                    if (self)
                        self->finish(decoding, image);
                },
                Qt::QueuedConnection);
        });
}

void BoundedImage::finish(quint64 decoding, const std::optional<QImage>& image) {
    // A result from before a restart ends here without touching the running flag, which by now may
    // belong to a newer job.
    if (decoding != m_decoding)
        return;
    m_running = false;
    m_image = image.value_or(QImage());
    setStatus(image ? Status::Ready : Status::Error);
    update();
    // The size changed while this job ran. The picture just set stays visible until the one for
    // the latest size arrives; sizes in between are skipped.
    if (m_decodedBox != m_box)
        start();
}

void BoundedImage::setStatus(Status status) {
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void BoundedImage::paint(QPainter* painter) {
    if (m_image.isNull())
        return;
    const QSizeF item = size();
    // In an item of 100 by 100, a picture of 400 by 200 becomes 200 by 100 when cropped, drawn
    // from x = -50, and 100 by 50 when fitted, drawn from the top left.
    const QSizeF shown =
        QSizeF(m_image.size())
            .scaled(item, m_crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QPointF at =
        m_crop ? QPointF((item.width() - shown.width()) / 2, (item.height() - shown.height()) / 2)
               : QPointF();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A cropped picture reaches past the item's edges, and without the clip it could be painted
    // outside them.
    painter->setClipRect(QRectF(QPointF(), item));
    painter->drawImage(QRectF(at, shown), m_image);
}
