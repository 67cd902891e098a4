/*
 * Holds the home list as a flat model and turns each newly built list into the smallest steps that
 * views can follow. apply() matches rows by key: it drops repeated keys, removes rows that are
 * gone, then walks the new list and inserts, moves or updates in place. The store is shared by all
 * rows and reaches delegates through a role, so setStore() changes no entries.
 */
#include "HomeEntries.h"

#include "AppStore.h"

#include <QSet>

using namespace Qt::StringLiterals;

int HomeEntries::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant HomeEntries::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HomeEntry& entry = m_entries.at(index.row());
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
    // With no rows the last index would be -1, so the signal is sent only when there is a row to
    // name.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {StoreRole});
}

void HomeEntries::apply(QList<HomeEntry> entries) {
    QSet<QString> seen;
    // The first entry with a given key wins and later ones are dropped. The set filled here is
    // also the list of wanted keys for the removal below.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const HomeEntry& e) {
                                     if (seen.contains(e.key))
                                         return true;
                                     seen.insert(e.key);
                                     return false;
                                 }),
                  entries.end());
    // Old rows whose key is gone leave first, so that what remains only needs moves and inserts.
    for (qsizetype row = m_entries.size() - 1; row >= 0; --row) {
        // Walking from the end keeps the positions of rows still to be visited unchanged by a
        // removal.
        if (seen.contains(m_entries.at(row).key))
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_entries.removeAt(row);
        endRemoveRows();
    }
    // Before each pass, rows 0 to row - 1 already equal the wanted ones, so the search starts at
    // row. Example: held A B C and wanted C A D leave A C after the removal; C moves from 1 to 0,
    // A already stands at 1, and D is inserted at 2.
    for (qsizetype row = 0; row < entries.size(); ++row) {
        const HomeEntry& wanted = entries.at(row);
        qsizetype found = -1;
        for (qsizetype at = row; at < m_entries.size(); ++at)
            if (m_entries.at(at).key == wanted.key) {
                found = at;
                break;
            }
        if (found < 0) {
            beginInsertRows({}, int(row), int(row));
            m_entries.insert(row, wanted);
            endInsertRows();
            continue;
        }
        if (found != row) {
            // The row always moves up, as found is greater than row, so the destination is simply
            // row; a move down would need the position after the target.
            beginMoveRows({}, int(found), int(found), {}, int(row));
            m_entries.move(found, row);
            endMoveRows();
        }
        if (!(m_entries.at(row) == wanted)) {
            m_entries[row] = wanted;
            emit dataChanged(index(int(row)), index(int(row)));
        }
    }
}
