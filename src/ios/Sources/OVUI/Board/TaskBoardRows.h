#pragma once

#include "Conversation/InboxItem.h"
#include "Style/KeyedListModel.h"

#include <QPointer>

#include <QString>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! One line of the board's list: the top (the inbox panel and the empty text), a section header
//! or a task row, with every text chosen.
struct TaskBoardRow {
    enum class Kind { Top, Header, Task };

    Kind kind = Kind::Task;
    //! "top", "group:" and the group id, or "task:" and the group id, "|", the task key.
    QString key;
    QString groupID;
    //! Top: the empty text; header: the group title, three blanks and the row count; task: the
    //! task's title.
    QString title;
    bool collapsed = false;
    QString taskKey;
    QString statusLabel;
    //! A colour token name.
    QString statusColor;
    //! "2 / 5 个节点完成", empty without progress.
    QString progress;
    QString step;
    QString projectTitle;
    QString assignee;
    //! Top: the inbox panel's items.
    QList<InboxItem> items;

    friend bool operator==(const TaskBoardRow&, const TaskBoardRow&) = default;
};

//! The board's lines, changed by key so that rows that stay keep their delegates.
class TaskBoardRows : public KeyedListModel<TaskBoardRow, &TaskBoardRow::key> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        GroupRole,
        TitleRole,
        CollapsedRole,
        TaskKeyRole,
        StatusLabelRole,
        StatusColorRole,
        ProgressRole,
        StepRole,
        ProjectTitleRole,
        AssigneeRole,
        ItemsRole,
        StoreRole,
        BoardRole,
    };

    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<TaskBoardRow>& rows() const { return m_rows; }
    void apply(QList<TaskBoardRow> rows) { applyRows(std::move(rows)); }
    //! Every delegate draws from this store and reports its taps to this board.
    void setOwners(AppStore* store, QObject* board);

private:
    QPointer<AppStore> m_store;
    QPointer<QObject> m_board;
};
