#pragma once

#include "JSON/JSONValue.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

//! A task's execution traces, read from the controller's document only when all of it is well
//! formed and belongs to the task asked for; grouped by agent and run with their usage. Times are
//! milliseconds since 1970. Texts that are canonically equivalent count as equal.
struct TaskTraceReport {
    //! One observation of a trace: a model call, a tool execution or another step.
    struct Step {
        QString id;
        QString traceID;
        //! The observation as received, also the members no reading uses.
        JSONObject fields;
        std::optional<qint64> start;
        std::optional<qint64> end;
        //! Ancestors in the same trace; a cycle ends the count where an id repeats.
        qint64 depth = 0;

        //! A "metadata" member, else one of "metadata"."attributes".
        std::optional<JSONValue> attribute(const QString& key) const;
        //! A whole count of at least 0 under "usageDetails", else under "usage".
        std::optional<double> usage(const QString& key) const;
        bool isGeneration() const;
        //! A model call's total, else input plus output.
        std::optional<qint64> tokens() const;
        bool isTool() const;
        std::optional<qint64> httpFailure() const;
        //! "已取消", "失败", "未结束" or "已结束".
        QString status() const;
        bool failed() const { return status() == QStringLiteral("失败"); }
        std::optional<qint64> milliseconds() const;
        QString name() const;
        std::optional<QString> detail() const;
        //! The note for "input" or "output" content that is not there.
        std::optional<QString> missingContent(const QString& member) const;
        //! Neither a total nor both an input and an output count.
        bool partiallyReported() const;

        friend bool operator==(const Step&, const Step&) = default;
    };

    //! One trace.
    struct Entry {
        QString id;
        QString name;
        QString agent;
        std::optional<QString> task;
        std::optional<QString> taskTitle;
        QString runID;
        std::optional<qint64> start;
        std::optional<qint64> end;
        //! Matched to the task through its room, not by a task id.
        bool byRoom = false;
        QList<Step> steps;
        JSONValue trace;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    //! Counts over a list of entries.
    struct Usage {
        qint64 calls = 0;
        qint64 reported = 0;
        qint64 fullyReported = 0;
        qint64 tools = 0;
        qint64 failedTools = 0;
        std::optional<qint64> tokens;
        bool complete = false;

        Usage() = default;
        explicit Usage(const QList<Entry>& entries);
        //! "完整上报 n 次 · 部分上报 n 次 · 未上报 n 次", the parts that apply.
        QString breakdown() const;

        friend bool operator==(const Usage&, const Usage&) = default;
    };

    struct Run {
        QString id;
        QList<Entry> entries;
        std::optional<qint64> durationMS;

        //! Where a step lies on the run's time line, as a part of 0 to 1.
        std::optional<std::pair<double, double>> interval(const Step& step) const;

        friend bool operator==(const Run&, const Run&) = default;
    };

    struct Agent {
        QString name;
        Usage usage;
        QList<Run> runs;

        friend bool operator==(const Agent&, const Agent&) = default;
    };

    bool complete = false;
    QStringList gaps;
    //! In document order.
    QList<Entry> entries;
    QList<Agent> agents;
    Usage usage;
    std::optional<qint64> durationMS;

    //! An empty report, as values in variants need one.
    TaskTraceReport() = default;
    //! Throws `APIError::invalidResponse()` for any document it rejects, as a whole.
    TaskTraceReport(const JSONValue& document, const QString& taskID,
                    const std::optional<QString>& teamID, const std::optional<QString>& projectID);

    //! Gaps that name a task node without any trace.
    qint64 missingTasks() const;
    qint64 roomMatches() const;
    //! From the earliest start to the latest end; negative when an end precedes every start.
    static std::optional<qint64> span(const QList<Entry>& entries);

    friend bool operator==(const TaskTraceReport&, const TaskTraceReport&) = default;
};

Q_DECLARE_METATYPE(TaskTraceReport)

//! "未上报", "n ms", "n.n 秒" or "m 分 s 秒".
QString elapsed(const std::optional<qint64>& milliseconds);
