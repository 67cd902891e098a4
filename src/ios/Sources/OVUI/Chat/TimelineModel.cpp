#include "Chat/TimelineModel.h"

TimelineModel::TimelineModel(QObject* parent) : KeyedListModel(parent) {
    connect(this, &QAbstractItemModel::rowsInserted, this, &TimelineModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TimelineModel::countChanged);
}

void TimelineModel::setRows(const QList<TimelineRow>& rows) {
    applyRows(rows, true);
}

void TimelineModel::insertNewest(const QList<TimelineRow>& rows) {
    if (rows.isEmpty())
        return;
    beginInsertRows({}, 0, int(rows.size()) - 1);
    m_rows.insert(0, rows.size(), TimelineRow());
    std::copy(rows.begin(), rows.end(), m_rows.begin());
    endInsertRows();
}

void TimelineModel::replaceRow(int index, const TimelineRow& row) {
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
