#include "Style/SymbolImage.h"

#include "Style/Icons.h"
#include "Style/ParsedDrawings.h"

#include <QFile>
#include <QPainter>

SymbolImage::SymbolImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setImplicitSize(m_size, m_size);
    setAntialiasing(true);
}

void SymbolImage::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    QFile file(Icons::file(name));
    m_svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    update();
    emit nameChanged();
}

void SymbolImage::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void SymbolImage::setSize(qreal size) {
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
}

QByteArray SymbolImage::tinted(const QByteArray& svg, const QColor& color) {
    QByteArray result(svg);
    return result.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
}

void SymbolImage::paint(QPainter* painter) {
    if (m_svg.isEmpty())
        return;
    const qreal side = std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setOpacity(m_color.alphaF());
    ParsedDrawings::render(painter, tinted(m_svg, m_color), square);
}
