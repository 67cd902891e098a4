#pragma once

#include "Tasks/Models.h"
#include "Tasks/TaskRecord.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

//! What a room's task strip has already announced of the tasks created from the room.
struct TaskActivity {
    //! A main task created from a room.
    struct Creation {
        QString id; // the task key
        QString title;
        qint64 date = 0; // milliseconds since 1970
        friend bool operator==(const Creation&, const Creation&) = default;
    };

    qint64 enteredAt = 0; // milliseconds since 1970
    QSet<QString> seen;

    //! The creations to announce now, each once: none from before the person entered the room.
    QList<Creation> receive(const QList<Creation>& creations);
};

//! The tasks linked to each conversation room, by the room they were asked from or the room
//! their workflow replies to, with the changes the person has not looked at yet. Tasks are named
//! by their key: team id, "/", project id, "/", task id, as `BoardTask::id`.
struct ConversationTasks {
    //! What a change is detected on: the task's status and its nodes' statuses.
    struct Progress {
        QString status;
        QMap<QString, QString> nodes; // execution record task id -> raw status
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    using Snapshot = QMap<QString, QMap<QString, Progress>>; // room -> task key -> progress

    QMap<QString, QList<TaskActivity::Creation>> creations;
    QMap<QString, QSet<QString>> byRoom;
    //! The workflow links alone, kept so that a workflow that fails to reload keeps its links.
    QMap<QString, QSet<QString>> workflowRooms;
    QMap<QString, qint64> dates; // main task key -> creation, milliseconds since 1970
    //! Absent until the first complete update, which only takes the snapshot.
    std::optional<Snapshot> previous;
    QMap<QString, QSet<QString>> pending;

    //! One refresh's results. `complete` is false when the task data or the archived rooms did
    //! not load: the links and dates follow, but nothing is announced, marked or forgotten.
    //! `cachedWorkflowIDs` are the board tasks kept from the previous refresh.
    void update(const QList<BoardTask>& tasks, const QList<TaskRecord>& records,
                const QList<Workflow>& workflows, const QSet<QString>& archived, bool complete,
                const QSet<QString>& cachedWorkflowIDs);

    //! The tasks linked to the room (given without "room:"): open ones first, then newest
    //! created, then by title and id.
    QList<BoardTask> list(const QList<BoardTask>& tasks, const QString& room) const;

    //! The rooms with a linked task changed since the person last looked.
    QSet<QString> unread() const;

    friend bool operator==(const ConversationTasks&, const ConversationTasks&) = default;
};
