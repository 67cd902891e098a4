#pragma once

#include "Room/RunProcess.h"
#include "JSON/JSONValue.h"

#include <QList>
#include <QString>

#include <optional>

//! The words and symbols the run views, the chat screen, the room search and the trace views
//! show for a run step. Every function reads the step only, keeps no state and never fails: an
//! absent key or a value of another JSON kind gives no value.
namespace run {

//! A tool name split into what it does and where it comes from ("github" of
//! "mcp__github__get_file_contents").
struct ToolLabel {
    QString operation;
    std::optional<QString> source;
    bool operator==(const ToolLabel&) const = default;
};

//! The action title of a tool call and the system symbol that stands for it.
struct ToolAction {
    QString title;
    QString symbol;
    bool operator==(const ToolAction&) const = default;
};

//! Start and end in milliseconds. A timing read from "step_interval_ms" starts at 0 and is
//! marked `interval`, so that its texts say what they measure.
struct StepTiming {
    double start = 0;
    double end = 0;
    bool estimated = false;
    bool interval = false;
    bool operator==(const StepTiming&) const = default;
};

//! A step with the finished thinking block before it folded in as its narration.
struct DisplayStep {
    RunProcess::Step step;
    std::optional<RunProcess::Step> narration;
};

//! Lower-cased, with "-" and " " turned into "_".
QString normalisedName(const QString& name);

ToolLabel toolLabel(const QString& name);
//! The sub-agent action a step performs, by "subagent_action" or its tool name.
std::optional<QString> subagentToolName(const RunProcess::Step& step);
ToolAction toolAction(const RunProcess::Step& step);

//! A value the server cut short: {"truncated": true, "preview": text}.
bool isToolPreview(const JSONValue& value);
//! The preview of a cut value, else the value's readable text.
QString toolText(const JSONValue& value);

// Step facts.
std::optional<QString> summaryText(const RunProcess::Step& step);
QString lineTitle(const RunProcess::Step& step);
//! The line title of a tool call whose action is already known.
QString lineTitle(const RunProcess::Step& step, const ToolAction& action);
std::optional<QString> targetSummary(const RunProcess::Step& step);
std::optional<QString> detailSummary(const RunProcess::Step& step);
bool isCommand(const RunProcess::Step& step);
std::optional<QString> commandLine(const RunProcess::Step& step);
std::optional<QString> exitLabel(const RunProcess::Step& step);
//! What the room search matches a command step by.
std::optional<QString> commandSearchHint(const RunProcess::Step& step);
std::optional<QString> resultText(const RunProcess::Step& step);
//! The decoded result object of a succeeded call whose result text is small JSON.
std::optional<JSONObject> completedObject(const RunProcess::Step& step);
std::optional<StepTiming> timing(const RunProcess::Step& step);
//! The short elapsed time of a step row ("12ms", "≈1.5s").
std::optional<QString> elapsedLabel(const RunProcess::Step& step);
//! The long form for the elapsed-time tip.
std::optional<QString> elapsedDetail(const RunProcess::Step& step);

// Process facts.
QString actionTitle(const RunProcess& process);
QString compactCounts(const RunProcess& process);
bool active(const RunProcess& process);
QString statusTitle(const RunProcess& process);
//! The rows of a timeline; the step `revealing` names always keeps a row of its own.
QList<DisplayStep> displaySteps(const RunProcess& process,
                                const std::optional<QString>& revealing = {});

} // namespace run
