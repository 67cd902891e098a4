#pragma once

#include "Style/KeyedListModel.h"

#include <QImage>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One thumbnail of a gallery's strip, ready to draw.
struct GalleryItem {
    QString key;
    int position = 0;
    //! "loading", "preview", "failed" or "unavailable".
    QString state;
    QImage image;
    QString accessibleName;
    bool current = false;

    bool operator==(const GalleryItem& other) const {
        return key == other.key && position == other.position && state == other.state &&
               image.cacheKey() == other.image.cacheKey() &&
               accessibleName == other.accessibleName && current == other.current;
    }
};

//! The strip of a gallery, changed by image so that thumbnails keep their delegates.
class GalleryItems : public KeyedListModel<GalleryItem, &GalleryItem::key> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A gallery owns its strip.")

public:
    enum Role { Key = Qt::UserRole, Position, State, Image, AccessibleName, Current };

    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(QList<GalleryItem> rows) { applyRows(std::move(rows)); }
    const QList<GalleryItem>& rows() const { return m_rows; }
};
