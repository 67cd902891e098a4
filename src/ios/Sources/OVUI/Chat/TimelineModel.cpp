#include "Chat/TimelineModel.h"

#include <algorithm>
#include <utility>

TimelineModel::TimelineModel(QObject* parent) : KeyedListModel(parent) {
    connect(this, &QAbstractItemModel::rowsInserted, this, &TimelineModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TimelineModel::countChanged);
}

void TimelineModel::setRows(const QList<TimelineRow>& rows) {
    if (holding()) {
        const QString first = m_rows.isEmpty() ? QString() : m_rows.first().id;
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const TimelineRow& row) { return row.id == first; });
        if (found == rows.end()) {
            showHeld();
        } else {
            const qsizetype held = found - rows.begin();
            m_held = rows.first(held);
            applyRows(rows.sliced(held), true);
            emit countChanged();
            return;
        }
    }
    applyRows(rows, true);
}

void TimelineModel::openAt(const QList<TimelineRow>& rows, int first) {
    Q_ASSERT(m_rows.isEmpty() && m_held.isEmpty());
    const qsizetype held = std::clamp<qsizetype>(first, 0, rows.size());
    m_held = rows.first(held);
    applyRows(rows.sliced(held), true);
    if (held > 0)
        emit countChanged();
}

void TimelineModel::showHeld() {
    if (m_held.isEmpty())
        return;
    beginInsertRows({}, 0, int(m_held.size()) - 1);
    m_rows = std::exchange(m_held, {}) + m_rows;
    endInsertRows();
}

void TimelineModel::insertNewest(const QList<TimelineRow>& rows) {
    if (rows.isEmpty())
        return;
    if (holding()) {
        m_held = rows + m_held;
        emit countChanged();
        return;
    }
    beginInsertRows({}, 0, int(rows.size()) - 1);
    m_rows.insert(0, rows.size(), TimelineRow());
    std::copy(rows.begin(), rows.end(), m_rows.begin());
    endInsertRows();
}

void TimelineModel::replaceRow(int index, const TimelineRow& row) {
    if (index < m_held.size()) {
        m_held[index] = row;
        return;
    }
    index -= int(m_held.size());
    if (m_rows.at(index) == row)
        return;
    m_rows[index] = row;
    emit dataChanged(this->index(index), this->index(index));
}

void TimelineModel::setOwner(QObject* chat, QObject* store) {
    m_chat = chat;
    m_store = store;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {ChatRole, StoreRole});
}

int TimelineModel::indexOf(const QString& id) const {
    for (qsizetype at = 0; at < m_rows.size(); ++at)
        if (m_rows.at(at).id == id)
            return int(at);
    return -1;
}

QVariant TimelineModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TimelineRow& row = m_rows.at(index.row());
    switch (role) {
    case RowRole:
        return QVariant::fromValue(row);
    case RowIDRole:
        return row.id;
    case ChatRole:
        return QVariant::fromValue(m_chat.data());
    case StoreRole:
        return QVariant::fromValue(m_store.data());
    case PoolRole:
        return int(row.pool());
    default:
        return {};
    }
}

QHash<int, QByteArray> TimelineModel::roleNames() const {
    return {{RowRole, "row"},
            {RowIDRole, "rowID"},
            {ChatRole, "chat"},
            {StoreRole, "store"},
            {PoolRole, "pool"}};
}
