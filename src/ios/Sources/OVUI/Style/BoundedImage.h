#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

//! A picture of a local file decoded off the main thread for the item's size, within the pixel
//! budget (`ImageBudget`): what Qt Quick's `Image` cannot promise, since it learns a file's
//! size only by decoding it at the size it was asked for.
class BoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    //! A local file's URL.
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    //! Cropped to cover the item, centred, instead of fitted inside it at its top left.
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    //! The decoded picture's size in pixels, empty until one is ready.
    Q_PROPERTY(QSize decodedSize READ decodedSize NOTIFY statusChanged)

public:
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit BoundedImage(QQuickItem* parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    bool crop() const { return m_crop; }
    void setCrop(bool crop);
    Status status() const { return m_status; }
    QSize decodedSize() const { return m_image.size(); }

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void cropChanged();
    void statusChanged();

protected:
    void geometryChange(const QRectF& now, const QRectF& before) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    //! Forgets the picture and what is being decoded, and decodes for the new source or fit.
    void restart();
    //! Decodes for the item's current size unless the picture already has it.
    void decode();
    void start();
    void finish(quint64 decoding, const std::optional<QImage>& image);
    void setStatus(Status status);

    QUrl m_source;
    bool m_crop = false;
    Status m_status = Status::Null;
    QImage m_image;
    //! The size wanted, and the size of the decoding running or last ended.
    QSize m_box;
    QSize m_decodedBox;
    bool m_running = false;
    quint64 m_decoding = 0;
};
