/*
 * Serves the board's prepared rows to QML by role. Most values come from the row itself, while
 * store and board are the same for the whole list and are kept once in the model. Their change
 * therefore has to be announced for the rows already there, which `setOwners` does.
 */
#include "Board/TaskBoardRows.h"

#include "Store/AppStore.h"

using namespace Qt::StringLiterals;

QVariant TaskBoardRows::data(const QModelIndex& index, int role) const {
    // Refuses invalid indexes and those with a parent, so the row number below can be used without
    // a further check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TaskBoardRow& row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        switch (row.kind) {
        case TaskBoardRow::Kind::Top:
            return u"top"_s;
        case TaskBoardRow::Kind::Header:
            return u"header"_s;
        case TaskBoardRow::Kind::Task:
            return u"task"_s;
        }
        // Reached only by a kind outside the enum; the cases above return.
        return {};
    case KeyRole:
        return row.key;
    case GroupRole:
        return row.groupID;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case CollapsedRole:
        return row.collapsed;
    case TaskKeyRole:
        return row.taskKey;
    case StatusLabelRole:
        return row.statusLabel;
    case StatusColorRole:
        return row.statusColor;
    case ProgressRole:
        return row.progress;
    case StepRole:
        return row.step;
    case ProjectTitleRole:
        return row.projectTitle;
    case AssigneeRole:
        return row.assignee;
    case ItemsRole:
        return QVariant::fromValue(row.items);
    case StoreRole:
        return QVariant::fromValue(m_store.data());
    case BoardRole:
        return QVariant::fromValue(m_board.data());
    default:
        return {};
    }
}

// Delegates bind to these names, so renaming one breaks them. Some differ from their role: the key
// is "rowKey" and the items are "inboxItems".
QHash<int, QByteArray> TaskBoardRows::roleNames() const {
    return {{KindRole, "kind"},
            {KeyRole, "rowKey"},
            {GroupRole, "groupID"},
            {TitleRole, "title"},
            {CollapsedRole, "collapsed"},
            {TaskKeyRole, "taskKey"},
            {StatusLabelRole, "statusLabel"},
            {StatusColorRole, "statusColor"},
            {ProgressRole, "progress"},
            {StepRole, "step"},
            {ProjectTitleRole, "projectTitle"},
            {AssigneeRole, "assignee"},
            {ItemsRole, "inboxItems"},
            {StoreRole, "store"},
            {BoardRole, "board"}};
}

void TaskBoardRows::setOwners(AppStore* store, QObject* board) {
    m_store = store;
    m_board = board;
    // An empty list has no last row: its range would end at index -1. With 4 rows it runs from 0
    // to 3.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {StoreRole, BoardRole});
}
