#include "Style/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

//! One pass of a box blur of `radius` pixels along the rows or the columns of an alpha
//! image; whatever lies beyond the edges counts as clear.
void boxPass(QImage& alpha, int radius, bool rows) {
    const int lines = rows ? alpha.height() : alpha.width();
    const int length = rows ? alpha.width() : alpha.height();
    const int window = 2 * radius + 1;
    std::vector<uchar> line(static_cast<size_t>(length));
    for (int at = 0; at < lines; ++at) {
        auto pixel = [&](int index) -> uchar& {
            return rows ? alpha.scanLine(at)[index] : alpha.scanLine(index)[at];
        };
        for (int index = 0; index < length; ++index)
            line[size_t(index)] = pixel(index);
        int sum = 0;
        for (int index = 0; index < std::min(radius, length); ++index)
            sum += line[size_t(index)];
        for (int index = 0; index < length; ++index) {
            if (index + radius < length)
                sum += line[size_t(index + radius)];
            if (index - radius - 1 >= 0)
                sum -= line[size_t(index - radius - 1)];
            pixel(index) = uchar((sum + window / 2) / window);
        }
    }
}

} // namespace

SoftShadow::SoftShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void SoftShadow::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    update();
    emit changed();
}

void SoftShadow::setBlur(qreal blur) {
    if (qFuzzyCompare(blur, m_blur))
        return;
    m_blur = std::max<qreal>(0, blur);
    update();
    emit changed();
}

void SoftShadow::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit changed();
}

QImage SoftShadow::render(QSizeF size, qreal scale) const {
    const QSize pixels = (size * scale).toSize();
    if (pixels.isEmpty())
        return {};
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal inset = margin() * scale;
        QPainterPath shape;
        shape.addRoundedRect(
            QRectF(QPointF(0, 0), QSizeF(pixels)).adjusted(inset, inset, -inset, -inset),
            m_radius * scale, m_radius * scale);
        painter.fillPath(shape, Qt::black);
    }
    // Three box passes come close to a Gaussian of the deviation asked for.
    const qreal deviation = m_blur / 2 * scale;
    const int box = int(std::lround((std::sqrt(4 * deviation * deviation + 1) - 1) / 2));
    for (int pass = 0; pass < 3 && box > 0; ++pass) {
        boxPass(alpha, box, true);
        boxPass(alpha, box, false);
    }
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* from = alpha.constScanLine(y);
        auto* to = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            to[x] = qPremultiply(qRgba(m_color.red(), m_color.green(), m_color.blue(),
                                       from[x] * m_color.alpha() / 255));
    }
    return shadow;
}

void SoftShadow::paint(QPainter* painter) {
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    painter->drawImage(QRectF(0, 0, width(), height()), render(size(), scale));
}
