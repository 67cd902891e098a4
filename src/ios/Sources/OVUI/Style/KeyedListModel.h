#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>

//! A list model whose rows carry a unique key. A new list is applied as removes, inserts, moves
//! and data changes by key, so that rows that stay keep their delegates and only changed rows
//! redraw.
template <class Row, QString Row::*Key> class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    //! Later rows with a key already used are dropped. With `runs`, consecutive new rows go in
    //! as one insert (a page of history is one change); otherwise each is its own.
    void applyRows(QList<Row> rows, bool runs = false) {
        const QSet<QString> seen = keepFirstOfEachKey(rows);
        // Old rows whose key is gone leave first, so that what remains only needs moves and
        // inserts.
        for (qsizetype at = m_rows.size() - 1; at >= 0; --at) {
            if (seen.contains(m_rows.at(at).*Key))
                continue;
            beginRemoveRows({}, int(at), int(at));
            m_rows.removeAt(at);
            endRemoveRows();
        }
        if (m_rows.isEmpty() && runs && !rows.isEmpty()) {
            // A first fill takes the list itself: copying 10,000 rows one insert at a time held
            // the list, its copy and the copy's growth at once.
            beginInsertRows({}, 0, int(rows.size() - 1));
            m_rows = std::move(rows);
            endInsertRows();
            return;
        }
        if (rows.size() > m_rows.capacity())
            m_rows.reserve(rows.size());
        QSet<QString> present;
        for (const Row& row : std::as_const(m_rows))
            present.insert(row.*Key);
        for (qsizetype at = 0; at < rows.size();) {
            qsizetype end = at;
            while (end < rows.size() && !present.contains(rows.at(end).*Key) && (runs || end == at))
                ++end;
            if (end > at) {
                beginInsertRows({}, int(at), int(end - 1));
                for (qsizetype next = at; next < end; ++next)
                    m_rows.insert(next, rows.at(next));
                endInsertRows();
                at = end;
                continue;
            }
            place(rows.at(at), at);
            ++at;
        }
    }

    QList<Row> m_rows;

private:
    //! The keys of `rows`, whose later rows with a key already used are dropped; a list without
    //! repeats is left as it is, not copied.
    static QSet<QString> keepFirstOfEachKey(QList<Row>& rows) {
        QSet<QString> seen;
        seen.reserve(rows.size());
        const auto repeated = [&](const Row& row) {
            const qsizetype before = seen.size();
            seen.insert(row.*Key);
            return seen.size() == before;
        };
        const QList<Row>& shown = rows;
        const auto first = std::find_if(shown.begin(), shown.end(), repeated);
        if (first == shown.end())
            return seen;
        const qsizetype at = first - shown.begin();
        rows.erase(std::remove_if(rows.begin() + at + 1, rows.end(), repeated), rows.end());
        rows.removeAt(at);
        return seen;
    }

    void place(const Row& wanted, qsizetype at) {
        qsizetype found = at;
        while (found < m_rows.size() && m_rows.at(found).*Key != wanted.*Key)
            ++found;
        if (found != at) {
            beginMoveRows({}, int(found), int(found), {}, int(at));
            m_rows.move(found, at);
            endMoveRows();
        }
        if (!(m_rows.at(at) == wanted)) {
            m_rows[at] = wanted;
            emit this->dataChanged(this->index(int(at)), this->index(int(at)));
        }
    }
};
