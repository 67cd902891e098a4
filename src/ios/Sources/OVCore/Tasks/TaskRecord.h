#pragma once

#include "JSON/JSONDecoding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

//! One task record of the controller: a main task or the execution record of one of its nodes.
//! Field names are the controller's keys.
struct TaskRecord {
    QString task_id;
    std::optional<QString> parent_task_id;
    std::optional<QString> main_task_id;
    std::optional<QString> task_kind;
    std::optional<QString> title;
    std::optional<QString> status;
    std::optional<QString> assigned_to;
    std::optional<QString> team_id;
    std::optional<QString> project_id;
    std::optional<QString> room_id; // may carry the prefix "room:"
    std::optional<QString> source_room_id;
    std::optional<QStringList> depends_on;
    std::optional<JSONValue> created_at; // milliseconds or ISO 8601 text, as sent

    static TaskRecord decode(const JSONReader& reader);
};

//! The reply of the task listing.
struct TaskIndex {
    std::optional<bool> complete;
    std::optional<QList<TaskRecord>> tasks;

    static TaskIndex decode(const JSONReader& reader);
};

struct BoardTask;

//! The board tasks of the workflows followed by one new board task per top-level record that no
//! earlier task shows; the first task with an id wins.
QList<BoardTask> mergeTaskRecords(const QList<TaskRecord>& records,
                                  const QList<BoardTask>& workflow);

//! A task link an agent wrote into a message: "[查看任务](#workbench/tasks/" task
//! "/collaboration?room=" room ")", both parts percent-encoded.
struct TaskLink {
    QString text; // the message text without the link, trimmed at both ends
    QString taskID;
    QString roomID; // always begins with "!"

    friend bool operator==(const TaskLink&, const TaskLink&) = default;

    //! The first link of the text; none when it is malformed.
    static std::optional<TaskLink> read(const QString& text);
    //! The one board task with this task id and room; none when there are none or several.
    std::optional<BoardTask> resolve(const QList<BoardTask>& tasks) const;
};

//! Percent escapes decoded as UTF-8; none for a broken escape or bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString& text);
