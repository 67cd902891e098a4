#include "Messages/DecodedImage.h"

#include <QPainter>
#include <QPainterPath>

DecodedImage::DecodedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void DecodedImage::setImage(const QImage& image) {
    if (image == m_image)
        return;
    m_image = image;
    update();
    emit imageChanged();
}

void DecodedImage::setFill(bool fill) {
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
    emit imageChanged();
}

void DecodedImage::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    update();
    emit imageChanged();
}

QRectF DecodedImage::placement(const QSizeF& image, const QRectF& frame, bool fill) {
    if (image.isEmpty())
        return {};
    const QSizeF size =
        image.scaled(frame.size(), fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void DecodedImage::paint(QPainter* painter) {
    if (m_image.isNull())
        return;
    const QRectF frame(0, 0, width(), height());
    QPainterPath shape;
    shape.addRoundedRect(frame, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(shape);
    painter->drawImage(placement(m_image.size(), frame, m_fill), m_image);
}
