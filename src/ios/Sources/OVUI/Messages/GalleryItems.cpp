#include "Messages/GalleryItems.h"

QVariant GalleryItems::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const GalleryItem& item = m_rows.at(index.row());
    switch (role) {
    case Key:
        return item.key;
    case Position:
        return item.position;
    case State:
        return item.state;
    case Image:
        return item.image;
    case AccessibleName:
        return item.accessibleName;
    case Current:
        return item.current;
    default:
        return {};
    }
}

QHash<int, QByteArray> GalleryItems::roleNames() const {
    return {{Key, "key"},
            {Position, "position"},
            {State, "phase"},
            {Image, "image"},
            {AccessibleName, "accessibleName"},
            {Current, "current"}};
}
