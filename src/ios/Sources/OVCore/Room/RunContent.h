#pragma once

#include "Room/RunProcess.h"
#include "JSON/JSONValue.h"

#include <optional>

//! Agent run content: "org.orvanta.run" (version, run_id, blocks) and the flat row markers beside
//! it. The `ChatMessage` run accessors are defined in RunContent.cpp over these readers.

//! The object blocks of a run content of version "1"; empty for any other content.
QList<JSONObject> runBlocksOf(const JSONObject& content);

//! How an agent run ended, read from an "end" or "error" block.
enum class RunEnd { Completed, Quiet, Cancelled, Failed };

struct ChatMessage;

//! A message's run content and the row markers beside it, read once into typed fields for the
//! passes over many messages that consult them repeatedly. The room keeps them with its
//! visible messages, under the message revision.
struct RunFacts {
    std::optional<QString> runID;
    QList<JSONObject> blocks;
    bool streaming = false;
    std::optional<QString> threadID;
    //! "supplement_event_id" of a non-empty run content object, any string.
    std::optional<QString> supplement;
    //! The name of the file the message carries.
    std::optional<QString> attachment;
    //! "com.orvanta.execution" when it is an object.
    std::optional<JSONObject> execution;
    bool progressOnly = false;
    bool hasApproval = false;
    QString msgtype;
    //! The end the last end block reports; read only for a message with a run id.
    std::optional<RunEnd> end;
    //! The message's run segments; filled only for a message with a run id and blocks.
    QList<RunSegment> segments;

    explicit RunFacts(const ChatMessage& message);
    //! The run id when it is not empty.
    std::optional<QString> run() const { return runID && !runID->isEmpty() ? runID : std::nullopt; }
};

QString rawValue(RunEnd end);
std::optional<RunEnd> runEndFromRawValue(const QString& raw);
//! "completed" for completed and quiet ends, "stopped" for cancelled, "failed" for failed.
QString runEndStatus(RunEnd end);
//! The end a block reports; none for every block that is no end.
std::optional<RunEnd> runEndOf(const JSONObject& block);
//! Phase rank of an execution state's status: running 0, stopping 1, the final statuses 2,
//! anything else -1. A later state replaces an earlier one only with a strictly higher rank.
int executionPhaseRank(const std::optional<QString>& status);
//! A completed or quiet end: the run finished normally.
inline bool endsCompleted(RunEnd end) {
    return end == RunEnd::Completed || end == RunEnd::Quiet;
}
