#pragma once

#include "JSONDecoding.h"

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
