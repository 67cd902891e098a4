#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

//! Draws a decoded image into its frame, fitted whole or filling it (cropped), inside a rounded
//! clip; draws nothing without an image.
class DecodedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    //! A QImage; QML carries it as a plain value.
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY imageChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY imageChanged)
    //! Whether an image is drawn.
    Q_PROPERTY(bool shown READ shown NOTIFY imageChanged)

public:
    explicit DecodedImage(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QVariant imageValue() const { return m_image; }
    void setImageValue(const QVariant& image) { setImage(image.value<QImage>()); }
    bool fill() const { return m_fill; }
    void setFill(bool fill);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool shown() const { return !m_image.isNull(); }

    //! Where the image lands in `frame`: centred, its aspect ratio kept.
    static QRectF placement(const QSizeF& image, const QRectF& frame, bool fill);

    void paint(QPainter* painter) override;

signals:
    void imageChanged();

private:
    QImage m_image;
    bool m_fill = false;
    qreal m_radius = 0;
};
