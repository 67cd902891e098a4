#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! A picture filling its square, clipped to rounded corners over a backing colour: avatars
//! clip this way, and Qt Quick 6.4 has no rounded clip of its own.
class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    //! A "qrc:" URL or resource path of an SVG or raster image.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY fillChanged)

public:
    explicit RoundedImage(QQuickItem* parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString& source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor fill() const { return m_fill; }
    void setFill(const QColor& fill);

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void radiusChanged();
    void fillChanged();

private:
    QString m_source;
    QByteArray m_bytes;
    qreal m_radius = 0;
    QColor m_fill = Qt::transparent;
};
