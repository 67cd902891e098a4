#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

//! The blurred shadow of a rounded rectangle, drawn behind a floating surface (Qt Quick 6.4 has
//! no shadow effect of its own). The casting shape is the item's rectangle shrunk by `margin()`
//! on every side, so the blur has room inside the item; place the item with that margin around
//! the surface, shifted by the shadow's offset.
class SoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    //! The corner radius of the casting shape.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    //! How far the edge is blurred, in points (the Gaussian's deviation is half of it).
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal margin READ margin NOTIFY changed)

public:
    explicit SoftShadow(QQuickItem* parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    //! Room left for the blur around the casting shape: it fades out within twice `blur`.
    qreal margin() const { return 2 * m_blur; }

    //! The shadow of a `size` item, at `scale` pixels per point.
    QImage render(QSizeF size, qreal scale) const;

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    qreal m_radius = 0;
    qreal m_blur = 0;
    QColor m_color = Qt::black;
};
