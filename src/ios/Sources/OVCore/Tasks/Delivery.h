#pragma once

#include "Tasks/Models.h"
#include "Tasks/TaskRecord.h"
#include "JSON/JSONValue.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

//! A file an agent delivered as a task output, marked by "org.orvanta.task_artifact".
struct TaskDelivery {
    QString taskID;
    QString path; // the artifact's path in the task's area, the file's name last

    friend bool operator==(const TaskDelivery&, const TaskDelivery&) = default;

    //! The board task the delivery belongs to, with the node for a node's execution; none unless
    //! exactly one record of this room and then exactly one board task match.
    std::optional<std::pair<BoardTask, std::optional<QString>>>
    resolve(const QString& room, const QList<TaskRecord>& index,
            const QList<BoardTask>& tasks) const;
};

//! A reviewing agent's report with its issues.
struct ReviewReport {
    struct Issue {
        QString id;
        QString severity; // "阻断" or "建议"
        QString anchor;
        std::optional<QString> repro;
        std::optional<QString> owner;
        friend bool operator==(const Issue&, const Issue&) = default;
    };

    double round = 1;
    QString verdict; // "审查通过", "需修订" or "阻塞"
    QString title;
    std::optional<QString> summary;
    std::optional<QString> projectID;
    QList<Issue> issues;

    //! None unless the round, verdict and at least one issue are valid.
    static std::optional<ReviewReport> read(const JSONObject& report);

    int blockers() const;
    QString roundLabel() const;
    //! The repair dispatch of the selected issues, in report order; none when none is selected.
    std::optional<QString> repairText(const QSet<QString>& selected, const QString& event) const;
};

struct ChatMessage;

//! The task output an "m.file" message delivers.
std::optional<TaskDelivery> messageDelivery(const ChatMessage& message);
//! The text shown with a message's file: empty when it only repeats the file's name or delivery
//! path.
QString captionOrText(const ChatMessage& message);
