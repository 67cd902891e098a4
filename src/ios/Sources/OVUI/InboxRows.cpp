/*
 * Serves the inbox panel's rows and updates them by id instead of resetting the model. setRows()
 * first removes rows whose id is gone, then goes through the new list from the top, so that
 * everything above the current position is final. Each change is bracketed by the matching begin
 * and end calls, which views rely on to keep their delegates.
 */
#include "InboxRows.h"

#include <QSet>

#include <algorithm>

int InboxRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InboxRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case SymbolRole:
        return row.symbol;
    case IdentifierRole:
        return QStringLiteral("inbox.") + row.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> InboxRows::roleNames() const {
    return {{IdRole, "rowID"},
            {TitleRole, "title"},
            {SymbolRole, "symbol"},
            {IdentifierRole, "identifier"}};
}

void InboxRows::setRows(const QList<Row>& rows) {
    QSet<QString> wanted;
    for (const Row& row : rows)
        wanted.insert(row.id);
    // Backwards, so that a removal does not shift rows still to be checked.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (wanted.contains(m_rows.at(i).id))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        const Row& row = rows.at(i);
        // Rows above i are settled, so only the rest is searched. Held a b c with wanted c a
        // becomes a c, then c moves from 1 to 0.
        const auto found = std::find_if(m_rows.cbegin() + i, m_rows.cend(),
                                        [&](const Row& held) { return held.id == row.id; });
        if (found == m_rows.cend()) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, row);
            endInsertRows();
            continue;
        }
        // Taken as a number before the list changes, since a move may invalidate the iterator.
        const int from = int(found - m_rows.cbegin());
        if (from != i) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
        }
        if (m_rows.at(i) != row) {
            m_rows[i] = row;
            emit dataChanged(index(i), index(i));
        }
    }
}
