#pragma once

#include "Room/ChatRoom.h"
#include "Store/TaskBoardFilter.h"
#include "Tasks/Models.h"
#include "Tasks/TaskRecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

//! What the task board shows for a filter, computed afresh on every draw and kept nowhere. The
//! artifact list groups its tasks the same way.
struct TaskBoardListing {
    struct Group {
        //! Project group: team id, "/", project id (as `Project::id`); stage group: its label.
        QString id;
        QString title;
        //! Orders project groups, milliseconds since 1970; none for stage groups.
        std::optional<qint64> date;
        //! In the order of the tasks given to the listing.
        QList<BoardTask> rows;
    };

    //! Every project group in the filter's order, also those the search left without rows.
    QList<Group> projects;
    //! The sections to show.
    QList<Group> groups;

    //! Tasks in rooms of `leftOut` are left out entirely, dates included.
    TaskBoardListing(const TaskBoardFilter& filter, const QList<BoardTask>& tasks,
                     const QList<TaskRecord>& records, const QList<Project>& projects,
                     const QHash<QString, ChatRoom>& rooms, const QSet<QString>& leftOut);
};
