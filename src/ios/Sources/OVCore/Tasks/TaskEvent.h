#pragma once

#include "JSON/JSONValue.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

//! One labelled event of a task's or node's history.
struct TaskEvent {
    std::optional<QString> nodeID; // absent for the main task's own events
    qint64 date = 0;               // milliseconds since 1970
    QString label;
    std::optional<QString> actor;
    std::optional<QString> note;
    qint64 index = 0; // position in its history; -1 made from "created_at", -2 from "completed_at"
    qint64 order = 0; // sequence number, else position + 1

    friend bool operator==(const TaskEvent&, const TaskEvent&) = default;

    //! Node id (empty for the main task), "/", index.
    QString id() const;

    //! The one reader of controller time values: positive milliseconds, or an ISO 8601 internet
    //! time after 1970 with or without fractional seconds.
    static std::optional<qint64> readDate(const std::optional<JSONValue>& value);
    //! The events of the main task and of every node, newest first.
    static QList<TaskEvent> timeline(const JSONObject& root,
                                     const QMap<QString, JSONObject>& nodes);

private:
    static QList<TaskEvent> events(const JSONObject& metadata, const std::optional<QString>& node);
};
