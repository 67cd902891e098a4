/*
 * Turns a run process into the flat list of rows that its timeline draws. `processRows` takes the
 * display steps, lets `SubagentGroup::rows` gather them, and emits a header for a named group and
 * step rows while the group is open. `stepRow` settles the visual choices of a step, from its
 * `stepState` mark to the spoken label, and builds `toolDetails` only for an open tool row.
 * `searchReveal` walks display steps and groups in the same way to tell what must be open for a
 * search target to be seen. Nothing is kept between calls.
 */
#include "Runs/ProcessRows.h"

#include "Conversation/SubagentGroup.h"
#include "JSON/JSONContent.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

QString toolName(const RunProcess::Step& step) {
    return step.toolName().value_or(u"工具"_s);
}

// A thinking step is titled here directly and is not looked up as a tool action; `stepRow` makes
// the same split.
QString actionTitleOf(const RunProcess::Step& step) {
    return step.thinking() ? u"思考摘要"_s : run::toolAction(step).title;
}

QVariantMap child(const QString& kind, const QString& text, const QString& color = {}) {
    return {{u"kind"_s, kind}, {u"text"_s, text}, {u"color"_s, color}};
}

QVariantMap valueChild(const QString& text, const QString& color, bool code, bool preview) {
    QVariantMap value = child(u"value"_s, text, color);
    value.insert(u"code"_s, code);
    value.insert(u"preview"_s, preview);
    return value;
}

//! The value under the first present key; a present null still hides its fallback.
std::optional<JSONValue> sectionValue(const JSONObject& object, const QString& key,
                                      const QString& fallback) {
    if (object.contains(key))
        return object.value(key);
    if (!fallback.isEmpty() && object.contains(fallback))
        return object.value(fallback);
    return std::nullopt;
}

// Appends two children in order: a heading that carries the copy button's title and text, then the
// value. The copied text is the very string shown, so for a preview the button's title says that
// it copies the preview. The "reason" key alone gets a danger heading and a value not marked as
// code.
void addSection(QVariantList& children, const QString& key, const QString& heading,
                const JSONValue& value) {
    const bool preview = run::isToolPreview(value);
    const QString text = run::toolText(value);
    QVariantMap head = child(u"heading"_s, heading, key == u"reason"_s ? u"danger"_s : u"ink"_s);
    head.insert(u"previewNote"_s, preview);
    head.insert(u"copyTitle"_s, preview ? u"复制预览"_s : u"复制"_s + heading);
    head.insert(u"copyText"_s, text);
    children.append(head);
    children.append(valueChild(text, u"ink"_s, key != u"reason"_s, preview));
}

QString elapsedLabelOrEmpty(const RunProcess::Step& step) {
    return run::elapsedLabel(step).value_or(QString());
}

//! The parts of a row's spoken label, each read once from the step.
struct Spoken {
    QString narration;
    QString action;
    QString title;
    QString state;
    std::optional<QString> exit;
    QString elapsed;
};

// Joins the parts in reading order and leaves out what is empty or would be said twice. With no
// narration, action and title both "A", state "成功", no exit and elapsed "3s", the result is
// "A，成功，3s".
QString accessibleName(const Spoken& spoken) {
    QStringList parts;
    parts.reserve(6);
    if (!spoken.narration.isEmpty())
        parts.append(spoken.narration);
    parts.append(spoken.action);
    if (spoken.title != spoken.action)
        parts.append(spoken.title);
    parts.append(spoken.state);
    if (spoken.exit)
        parts.append(*spoken.exit);
    if (!spoken.elapsed.isEmpty())
        parts.append(spoken.elapsed);
    return parts.join(u"，"_s);
}

// The order of the checks decides: an open thinking summary has no limit, and the accessibility
// size beats nesting, so a nested row gets 4 lines there and 1 otherwise.
int titleLines(const RunProcess::Step& step, bool fullSummary, bool accessibility, bool nested) {
    if (fullSummary)
        return 0;
    if (accessibility)
        return 4;
    if (nested)
        return 1;
    return run::subagentToolName(step) ? 2 : 1;
}

// Where a row stands in the timeline. `first` and `last` refer to the whole list of display steps,
// not to the row's group, and `timed` is the same for all rows of one call.
struct RowPlace {
    bool nested = false;
    bool timed = false;
    bool first = false;
    bool last = false;
};

ProcessRow stepRow(const run::DisplayStep& display, const ProcessRowInputs& inputs,
                   const RowPlace& place) {
    const RunProcess::Step& step = display.step;
    const auto& narration = display.narration;
    ProcessRow row;
    row.key = u"step:"_s + step.id;
    row.stepID = step.id;
    row.nested = place.nested;
    row.thinking = step.thinking();
    row.failed = step.failed();
    row.match = inputs.searchSummary == step.id;
    row.expanded = inputs.rowOpen(step.id);
    const bool large = inputs.searchSummary.has_value();
    // The first match wins: a narrated step is 22 high even during a search, while one without
    // narration grows from 26 to 44. The accessibility size gives 44 in both cases.
    row.height = inputs.accessibilitySize ? 44 : narration ? 22 : large ? 44 : 26;
    const StepState state = stepState(step, inputs.ended);
    // The same condition under which `stepState` picks its running mark, so the spinner and the
    // mark agree.
    row.spinner = step.running() && !inputs.ended && !row.failed;
    row.stateSymbol = state.symbol;
    row.stateColor = state.color;
    if (narration) {
        row.narrationID = narration->id;
        row.narrationTitle = run::lineTitle(*narration);
        row.narrationElapsed = elapsedLabelOrEmpty(*narration);
        row.narrationLineTop = !place.first;
    }
    row.elapsed = elapsedLabelOrEmpty(step);
    row.elapsedSpacer = place.timed && !inputs.accessibilitySize;
    const run::ToolAction action =
        row.thinking ? run::ToolAction{u"思考摘要"_s, {}} : run::toolAction(step);
    if (!row.thinking) {
        row.wand = toolName(step) == u"context_compaction"_s;
        // The compaction's own wand stands before its title.
        row.symbol = row.wand ? u"wand.and.rays"_s : action.symbol;
    }
    const QString line = row.thinking ? run::lineTitle(step) : run::lineTitle(step, action);
    // Only an open thinking row shows its whole summary as the title; if it has no summary text,
    // the one-line title stays.
    const bool fullSummary = row.thinking && row.expanded;
    row.title = fullSummary ? run::summaryText(step).value_or(line) : line;
    row.titleLines = titleLines(step, fullSummary, inputs.accessibilitySize, place.nested);
    row.mutedTitle = row.thinking || place.nested;
    // A narration is drawn above its step, so the first step still gets a line up to its
    // narration, and it is the narration that has none above it. Without a narration the first
    // step has no line above.
    row.lineTop = !(place.first && !narration);
    row.lineBottom = !place.last;
    row.detailsLine = !place.last;
    row.accessibleID = row.thinking ? u"chat.thinking."_s + step.id
                       : row.match  ? u"chat.tool.match"_s
                                    : u"chat.tool"_s;
    row.accessibleName = accessibleName({row.narrationTitle, action.title, row.title, state.title,
                                         run::exitLabel(step), row.elapsed});
    row.sheetTitle = run::toolLabel(action.title).operation;
    // Details are built just for open tool rows, which spares closed rows the cost of formatting
    // their values. An open thinking row already shows its text in the title.
    if (row.expanded && !row.thinking)
        row.details = toolDetails(step, narration);
    return row;
}

// Header of a named group. `processRows` leaves a group without a name headerless, so `name` is
// not empty here.
ProcessRow groupRow(const SubagentGroup& group, const ProcessRowInputs& inputs, bool open) {
    ProcessRow row;
    row.key = u"group:"_s + group.id;
    row.group = true;
    row.expanded = open;
    row.height = inputs.accessibilitySize || inputs.searchSummary ? 44 : 22;
    row.name = group.name;
    row.task = group.task;
    row.status = group.status;
    // The colour is matched against the displayed status text, so these literals must stay equal
    // to the ones `SubagentGroup` produces; another text falls back to muted.
    row.statusColor = group.status == u"失败"_s     ? u"danger"_s
                      : group.status == u"已完成"_s ? u"success"_s
                                                    : u"muted"_s;
    row.portrait = u"childbot-"_s + QString::number(group.avatar);
    row.accessibleName = group.name;
    return row;
}

} // namespace

// The order of the checks matters: failure wins over running, and a running step counts as such
// only until the process has ended. After that a thinking step reads as success, while a tool step
// is judged by its status and, with none of the known values, is marked as unconfirmed.
StepState stepState(const RunProcess::Step& step, bool ended) {
    if (step.failed())
        return {u"exclamationmark.circle.fill"_s, u"失败"_s, u"danger"_s};
    if (step.running() && !ended)
        return {u"circle.dotted"_s, u"执行中"_s, u"running"_s};
    const auto& status = step.status();
    if (step.thinking() || status == u"success"_s || status == u"succeeded"_s ||
        status == u"completed"_s)
        return {u"checkmark.circle"_s, u"成功"_s, u"ink"_s};
    if (status == u"cancelled"_s)
        return {u"minus.circle"_s, u"已取消"_s, u"muted"_s};
    return {u"questionmark.circle"_s, u"结果未确认"_s, u"muted"_s};
}

// The order of the appends is the order on screen. A part without content adds no child, so the
// list can be short. An open row and `ProcessViewModel::details` both take their content from
// here.
QVariantList toolDetails(const RunProcess::Step& step,
                         const std::optional<RunProcess::Step>& narration) {
    QVariantList children;
    if (narration)
        if (const auto summary = run::summaryText(*narration))
            children.append(valueChild(*summary, u"muted"_s, false, false));
    const bool failed = step.failed();
    const auto exit = run::exitLabel(step);
    if (failed)
        children.append(child(u"status"_s, exit ? u"失败 · "_s + *exit : u"失败"_s, u"danger"_s));
    else if (exit)
        children.append(child(u"status"_s, *exit, u"muted"_s));
    const auto detail = run::detailSummary(step);
    // The result line is dropped when it would only repeat the command line or the target.
    if (detail && detail != run::commandLine(step) && detail != run::targetSummary(step))
        children.append(child(u"result"_s, *detail, u"muted"_s));
    const QString name = toolName(step);
    // The raw tool name is worth a line only when the label shown as the operation differs from
    // it.
    if (run::toolLabel(actionTitleOf(step)).operation != name)
        children.append(child(u"name"_s, name));
    if (const auto note = content::string(step.data(), u"note"_s); note && !note->isEmpty())
        children.append(valueChild(*note, {}, false, false));

    // Stays empty unless the step failed. The step's own failure reason comes first, and its
    // result text stands in when there is none.
    std::optional<JSONValue> reason;
    if (failed) {
        auto text = step.failureReason();
        if (!text)
            text = run::resultText(step);
        if (text)
            reason = JSONValue(*text);
    }
    if (reason)
        addSection(children, u"reason"_s, u"失败原因"_s, *reason);
    // With "arguments" null and "args" filled, `sectionValue` returns the null and no section is
    // added; "args" counts only when "arguments" is absent.
    const auto arguments = sectionValue(step.data(), u"arguments"_s, u"args"_s);
    if (arguments && !arguments->isNull())
        addSection(children, u"arguments"_s, u"参数"_s, *arguments);
    const auto result = sectionValue(step.data(), u"result"_s, {});
    if (result && !result->isNull())
        addSection(children, u"result"_s, u"结果"_s, *result);
    std::optional<JSONValue> error = sectionValue(step.data(), u"error"_s, {});
    // The result object is searched for an error only when the step has no "error" key of its own;
    // a null under that key ends the search.
    if (!error)
        if (const auto* object = step.result())
            error = sectionValue(*object, u"error"_s, {});
    // An error equal to the failure reason is skipped, as its text already stands in the reason
    // section.
    if (error && !error->isNull() && error != reason)
        addSection(children, u"error"_s, u"错误详情"_s, *error);
    return children;
}

QList<ProcessRow> processRows(const RunProcess& process, const ProcessRowInputs& inputs) {
    const QList<run::DisplayStep> steps = run::displaySteps(process, inputs.searchSummary);
    QList<ProcessRow> rows;
    if (steps.isEmpty())
        return rows;
    rows.reserve(steps.size());
    // One timed step or narration is enough to reserve the time column in all rows, so that their
    // titles line up.
    const bool timed = std::any_of(steps.cbegin(), steps.cend(), [](const run::DisplayStep& s) {
        return run::timing(s.step) || (s.narration && run::timing(*s.narration));
    });
    // One block per display step, in the same order: a group's indices point into `blocks` and are
    // used below on `steps`, so neither list may be filtered or sorted alone.
    QList<JSONObject> blocks;
    blocks.reserve(steps.size());
    for (const run::DisplayStep& display : steps)
        blocks.append(display.step.data());
    const QString firstID = steps.constFirst().step.id;
    const QString lastID = steps.constLast().step.id;
    for (const SubagentGroup& group : SubagentGroup::rows(blocks)) {
        // A group without a name has no header that could open it, so its steps are always shown,
        // and not as nested. For a closed named group only the header is appended.
        const bool named = !group.name.isEmpty();
        const bool open = !named || inputs.groupOpen(group.id);
        if (named)
            rows.append(groupRow(group, inputs, open));
        if (!open)
            continue;
        for (int at : group.indices) {
            const QString& id = steps.at(at).step.id;
            rows.append(stepRow(steps.at(at), inputs, {named, timed, id == firstID, id == lastID}));
        }
    }
    return rows;
}

// Looks the step up in the process first; an unknown id returns with nothing to open. A found step
// sets `timeline` even if no named group holds it, and `group` then stays empty.
SearchReveal searchReveal(const RunProcess& process, const QString& step) {
    SearchReveal reveal;
    const auto found = std::find_if(process.steps.cbegin(), process.steps.cend(),
                                    [&](const RunProcess::Step& s) { return s.id == step; });
    if (found == process.steps.cend())
        return reveal;
    reveal.timeline = true;
    reveal.thinking = found->thinking();
    // The step is passed as the search summary, as `processRows` does with its input, so the
    // groups found here match the rows that will be drawn during the search.
    const QList<run::DisplayStep> steps = run::displaySteps(process, step);
    QList<JSONObject> blocks;
    for (const run::DisplayStep& display : steps)
        blocks.append(display.step.data());
    for (const SubagentGroup& group : SubagentGroup::rows(blocks))
        if (!group.name.isEmpty() &&
            std::any_of(group.indices.cbegin(), group.indices.cend(),
                        [&](int at) { return steps.at(at).step.id == step; }))
            reveal.group = group.id;
    return reveal;
}
