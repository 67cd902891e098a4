#pragma once

#include "Tasks/Models.h"
#include "Tasks/Workspace.h"
#include "JSON/JSONDecoding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

//! One node of a task's graph: a sub-task run by an agent.
struct TaskNode {
    QString id;
    QString taskId; // dependencies name nodes by this value
    std::optional<QString> title;
    std::optional<QString> assignedTo;
    std::optional<QString> status;
    std::optional<QString> spec;
    std::optional<QStringList> dependsOn;

    //! The topology rows, first row first, in the manner of Kahn's sort: a node joins the first
    //! row after every node it waits on. Nodes of a cycle, and all that wait on them, share the
    //! last row. A node leaves the pending set only when it is itself placed, so nodes sharing a
    //! task id are each placed on their own standing.
    static QList<QList<TaskNode>> layers(const QList<TaskNode>& nodes);
    static TaskNode decode(const JSONReader& reader);
};

//! The controller's snapshot of one task.
struct TaskSnapshot {
    struct Detail {
        QString id;
        std::optional<QString> title;
        std::optional<QString> team;
        std::optional<QString> roomId;
        std::optional<QString> status;
        std::optional<QString> spec;
        std::optional<QString> summary;
        std::optional<QString> assignedTo;
        std::optional<QString> originEventId;
        std::optional<QString> resultStatus;
        std::optional<QList<TaskNode>> nodes;
        std::optional<QList<Artifact>> artifacts;
        std::optional<QString> projectId;

        //! Whether this snapshot describes the board task: same id, and team and project when
        //! the snapshot names them.
        bool matches(const BoardTask& task) const;
        static Detail decode(const JSONReader& reader);
    };
    Detail task;
    static TaskSnapshot decode(const JSONReader& reader);
};
