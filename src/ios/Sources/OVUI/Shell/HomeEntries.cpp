/*
 * Feeds the rows of a home page to QML: each role maps to one field of the row, and roleNames()
 * gives the names that delegates bind to. The store is the exception: it belongs to the model, so
 * every row returns the same pointer and a change of store is announced for all rows at once.
 */
#include "Shell/HomeEntries.h"

#include "Store/AppStore.h"

using namespace Qt::StringLiterals;

QVariant HomeEntries::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HomeEntry& entry = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        switch (entry.kind) {
        case HomeEntry::Kind::Heading:
            return u"heading"_s;
        case HomeEntry::Kind::Room:
            return u"room"_s;
        case HomeEntry::Kind::Invite:
            return u"invite"_s;
        }
        // Reached only when kind holds a value outside the enum; the delegate then gets an invalid
        // variant.
        return {};
    case KeyRole:
        return entry.key;
    case Qt::DisplayRole:
    case TextRole:
        return entry.text;
    case RoomRole:
        return entry.roomID;
    case TeamRole:
        return entry.team;
    case PendingRole:
        return entry.pending;
    case StoreRole:
        return QVariant::fromValue(m_store.data());
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeEntries::roleNames() const {
    return {{KindRole, "kind"}, {KeyRole, "key"},         {TextRole, "text"},  {RoomRole, "roomID"},
            {TeamRole, "team"}, {PendingRole, "pending"}, {StoreRole, "store"}};
}

void HomeEntries::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // With no rows the last index would be index(-1), which is invalid, so an empty model stays
    // silent.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {StoreRole});
}
