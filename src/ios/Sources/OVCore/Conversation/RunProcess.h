#pragma once

#include "JSON/JSONValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

//! The folded steps of an agent run: one step per thinking block or tool call, updated in place
//! when a later block reports on the same step.
struct RunProcess {
    struct Step {
        //! "call:" + tool call id, or "event:" + message id + ":" + block index.
        QString id;
        JSONObject data;

        bool thinking() const;
        bool running() const;
        bool failed() const;
        //! The coordination tool's receipt, with "ok" false when it reports an error.
        std::optional<JSONObject> tarnwickReceipt() const;
        std::optional<JSONObject> taskReceipt() const;
        std::optional<QString> failureReason() const;
    };

    QList<Step> steps;
    //! Set by execution states and run ends; absent while nothing has set it.
    std::optional<QString> status;
    QHash<QString, int> indices;

    int calls() const;
    int failures() const;
    //! The data of the last running step, else of the last step; empty without steps.
    JSONObject current() const;

    //! Adds a step or merges it into the known step with its id. A late "running" report never
    //! reopens a step that already has another status.
    void append(const Step& step);

    //! How long the agent thought after its last tool call finished, at `time`; none when the
    //! last step is no finished call or an earlier call was still open.
    static std::optional<JSONValue> thoughtInterval(const QList<JSONObject>& steps, double time);
};

//! One piece of a run message: a standalone block, or a run of thinking and tool blocks.
struct RunSegment {
    //! Index of the block that starts the segment.
    int id = 0;
    JSONObject block;
    std::optional<RunProcess> process;
};
