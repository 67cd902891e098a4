#include "Style/RoundedImage.h"
#include "Style/ParsedDrawings.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

QString filePath(const QString& source) {
    return source.startsWith(QStringLiteral("qrc:")) ? source.mid(3) : source;
}

} // namespace

RoundedImage::RoundedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void RoundedImage::setSource(const QString& source) {
    if (source == m_source)
        return;
    m_source = source;
    QFile file(filePath(source));
    m_bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    update();
    emit sourceChanged();
}

void RoundedImage::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    update();
    emit radiusChanged();
}

void RoundedImage::setFill(const QColor& fill) {
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
    emit fillChanged();
}

void RoundedImage::paint(QPainter* painter) {
    const QRectF frame(0, 0, width(), height());
    QPainterPath shape;
    shape.addRoundedRect(frame, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(shape);
    painter->fillPath(shape, m_fill);
    if (m_bytes.isEmpty())
        return;
    if (ParsedDrawings::render(painter, m_bytes, frame, Qt::KeepAspectRatioByExpanding))
        return;
    const QImage image = QImage::fromData(m_bytes);
    if (image.isNull())
        return;
    const QSizeF scaled = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(frame.center() - QPointF(scaled.width(), scaled.height()) / 2, scaled);
    painter->drawImage(target, image);
}
