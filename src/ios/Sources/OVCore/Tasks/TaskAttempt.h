#pragma once

#include "Tasks/Models.h"
#include "JSON/JSONValue.h"

#include <QList>
#include <QSet>
#include <QString>

//! An earlier, rejected execution of a node, kept in the main task's "task_attempts".
struct TaskAttempt {
    QString id;
    QString title;
    QString assignee;
    QString status; // "blocked" or "revision"
    QString submission;
    QString review;
    QString previous; // the attempt this one redid; empty when none
    QString parent;   // empty when none

    friend bool operator==(const TaskAttempt&, const TaskAttempt&) = default;

    //! The attempts the current nodes redid, each chain newest first, each attempt listed once.
    static QList<TaskAttempt> history(const JSONObject& root, const QSet<QString>& current);
    //! Whether a fetched metadata object is this very attempt of this board task, its review
    //! a failing one.
    bool matches(const JSONObject& metadata, const BoardTask& task) const;
};
