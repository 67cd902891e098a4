#pragma once

#include "Tasks/Models.h"
#include "Tasks/TaskRecord.h"
#include "Tasks/TaskSnapshot.h"
#include "JSON/JSONValue.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

//! What the task screen has loaded of one task; the overview and the header read it.
struct TaskDetailState {
    BoardTask task;
    std::optional<TaskSnapshot::Detail> snapshot;
    JSONObject meta;
    std::optional<TaskRecord> record;

    QList<TaskNode> nodes() const;
    //! The snapshot's value, else the board task's.
    QString status() const;
    QString assignee() const;
    QString title() const;
};

//! The overview tab's items, each empty when it has nothing to show.
struct TaskOverview {
    Q_GADGET
    QML_VALUE_TYPE(taskOverview)
    Q_PROPERTY(bool progress MEMBER progress)
    Q_PROPERTY(QString progressTitle MEMBER progressTitle)
    Q_PROPERTY(QString progressStep MEMBER progressStep)
    Q_PROPERTY(double completed MEMBER completed)
    Q_PROPERTY(double total MEMBER total)
    Q_PROPERTY(QString assignee MEMBER assignee)
    Q_PROPERTY(QString assigneeName MEMBER assigneeName)
    Q_PROPERTY(QString assigneeLabel MEMBER assigneeLabel)
    Q_PROPERTY(QString avatarUser MEMBER avatarUser)
    Q_PROPERTY(QString avatarAgent MEMBER avatarAgent)
    Q_PROPERTY(QString group MEMBER group)
    Q_PROPERTY(QString groupSymbol MEMBER groupSymbol)
    Q_PROPERTY(QString dependencies MEMBER dependencies)
    Q_PROPERTY(QString result MEMBER result)
    Q_PROPERTY(QString duration MEMBER duration)
    Q_PROPERTY(QString descriptionLabel MEMBER descriptionLabel)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString taskID MEMBER taskID)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(bool roomNotice MEMBER roomNotice)

public:
    bool progress = false;
    QString progressTitle; // "子任务 · 1 / 5"
    QString progressStep;
    double completed = 0;
    double total = 0;
    QString assignee; // whole, as sent
    QString assigneeName;
    QString assigneeLabel; // "负责人 " and the assignee
    //! The assignee's avatar as the topology draws it: an agent named by its id or its name is
    //! drawn as that agent, so it has one picture on every screen.
    QString avatarUser;
    QString avatarAgent;
    QString group;
    QString groupSymbol;
    QString dependencies;
    QString result;
    QString duration;
    QString descriptionLabel;
    QString description;
    QString taskID;
    QString summary;
    bool roomNotice = false;

    static TaskOverview make(const TaskDetailState& state, const QList<TaskRecord>& index,
                             const QList<Assistant>& agents = {});
    //! The controller's result word in Chinese; an unknown word as it came.
    static QString resultLabel(const QString& status);
    //! Hours, then two-digit minutes and seconds: 307 seconds are "0:05:07".
    static QString hoursMinutesSeconds(qint64 seconds);
    //! The run time from "created_at" to "completed_at"; none when either is unreadable or the
    //! completion comes first.
    static std::optional<QString> runTime(const JSONObject& meta);
    //! The titles of the task's dependencies from records of its own team and project, else
    //! their ids.
    static QString dependencyNames(const QStringList& ids, const BoardTask& task,
                                   const QList<TaskRecord>& index);
};
