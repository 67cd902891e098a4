#pragma once

#include "Tasks/TaskRecord.h"
#include "Tasks/TaskSnapshot.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

//! How far the nodes of one main task have got, and the most urgent node still open. The board
//! rows and task cards show it under a task.
struct TaskProgress {
    //! The most urgent unfinished node; a lower priority is more urgent.
    struct Current {
        QString title;
        QString status; // the controller's raw word
        int priority = 0;
        friend bool operator==(const Current&, const Current&) = default;
    };

    qint64 completed = 0;
    qint64 total = 0;
    std::optional<Current> current;

    TaskProgress() = default;
    //! The progress of one snapshot's nodes.
    explicit TaskProgress(const QList<TaskNode>& nodes);

    //! Every main task's progress from the execution records, keyed by team, "/", project, "/",
    //! main task id. Empty while the task list is incomplete: a partial count would mislead.
    static QHash<QString, TaskProgress> index(const QList<TaskRecord>& records, bool complete);

    //! The line under a task that is under way: the urgent node, or "等待负责人验收" once every
    //! node is done but the task is not yet accepted.
    std::optional<QString> step(const QString& parent) const;

    friend bool operator==(const TaskProgress&, const TaskProgress&) = default;

private:
    //! Counts one node or record; the first of equally urgent ones stays current.
    void add(const QString& status, const QString& title);
};
