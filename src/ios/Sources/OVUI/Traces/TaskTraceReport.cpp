/*
 * Reads a task trace response into a report and derives what is shown from it: entries with
 * nested, sorted steps, usage totals, and agents with their runs. The constructor checks the
 * document's ids, builds the task table and reads each trace; usage, span and grouping come last
 * because they work on the finished entries. A malformed document or trace throws, so no half-read
 * report comes about, while an unusable date or count just becomes nullopt. Ids are matched in
 * composed Unicode form, and the step readings go back to the raw fields at each call.
 */
#include "Traces/TaskTraceReport.h"

#include "Tasks/TaskEvent.h"
#include "JSON/APIError.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The largest qint64, 2^63 - 1, has no exact double, so range checks compare against this bound
// with a strict less-than.
constexpr double kInt64Limit = 9223372036854775808.0; // 2^63

// Callers go on to dereference what they have just tested, so they rely on this never returning.
[[noreturn]] void reject() {
    throw APIError::invalidResponse();
}

//! Canonically equivalent texts compare equal through their composed form.
QString canonical(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

// The plain comparison comes first and spares equal texts the normalising.
bool sameText(const QString& a, const QString& b) {
    return a == b || canonical(a) == canonical(b);
}

//! Unicode code point order, which UTF-16 unit order is not above the surrogates.
bool codePointLess(const QString& a, const QString& b) {
    // U+FF5E sorts before U+1F600 here; by UTF-16 units 0xFF5E would come after the lead surrogate
    // 0xD83D.
    return canonical(a).toUcs4() < canonical(b).toUcs4();
}

// A missing key and a value that holds no text both give nullopt, so callers cannot tell them
// apart.
std::optional<QString> text(const JSONObject& object, const QString& key) {
    const auto found = object.constFind(key);
    return found == object.cend() ? std::nullopt : found->string();
}

const JSONObject* member(const JSONObject& object, const QString& key) {
    const auto found = object.constFind(key);
    return found == object.cend() ? nullptr : found->object();
}

std::optional<qint64> date(const JSONObject& object, const QString& key) {
    const auto found = object.constFind(key);
    return found == object.cend() ? std::nullopt : TaskEvent::readDate(*found);
}

// Casting a double outside the qint64 range is undefined, so the range is tested first. 3.0 gives
// 3, while 3.5, 2^63 and NaN give nullopt.
std::optional<qint64> wholeInt64(double value) {
    if (!std::isfinite(value) || value != std::floor(value) || value < -kInt64Limit ||
        value >= kInt64Limit)
        return std::nullopt;
    return qint64(value);
}

//! Absent dates count as later than every date.
bool earlier(const std::optional<qint64>& a, const std::optional<qint64>& b) {
    if (a.has_value() != b.has_value())
        return a.has_value();
    // Two absent dates give false both ways, which keeps this the strict weak order that sorting
    // requires.
    return a && *a < *b;
}

std::optional<qint64> minimum(std::optional<qint64> a, std::optional<qint64> b) {
    // One absent side yields the other, so an unknown date never hides a known one; only two
    // absent sides give nullopt.
    if (!a || !b)
        return a ? a : b;
    return std::min(*a, *b);
}

std::optional<qint64> maximum(std::optional<qint64> a, std::optional<qint64> b) {
    if (!a || !b)
        return a ? a : b;
    return std::max(*a, *b);
}

std::optional<qint64> difference(qint64 end, qint64 start) {
    qint64 result = 0;
    // Signed overflow is undefined, so dates too far apart are caught by the builtin and end as
    // nullopt.
    if (__builtin_sub_overflow(end, start, &result))
        return std::nullopt;
    return result;
}

//! Each step's ancestors within its trace, walked without recursion and stopped at a repeat.
void setDepths(QList<TaskTraceReport::Step>& steps) {
    QHash<QString, qsizetype> byID;
    // The positions stay valid because the loop below changes only depths and reorders nothing.
    for (qsizetype at = 0; at < steps.size(); ++at)
        byID.insert(canonical(steps.at(at).id), at);
    for (TaskTraceReport::Step& step : steps) {
        // Starting with the step's own id keeps a step that names itself as parent at depth 0. If
        // a and b name each other, each climbs once and gets depth 1.
        QSet<QString> visited{canonical(step.id)};
        const TaskTraceReport::Step* current = &step;
        while (true) {
            const std::optional<QString> parent = text(current->fields, u"parentObservationId"_s);
            if (!parent)
                break;
            const QString key = canonical(*parent);
            const auto found = byID.constFind(key);
            // A parent absent from this trace ends the walk without adding a level. With c under b
            // under a, c climbs twice and gets depth 2.
            if (found == byID.cend() || visited.contains(key))
                break;
            visited.insert(key);
            ++step.depth;
            current = &steps.at(*found);
        }
    }
}

TaskTraceReport::Step readObservation(const JSONValue& value, const QString& traceID) {
    const JSONObject* object = value.object();
    if (!object || object->isEmpty())
        reject();
    const std::optional<QString> id = text(*object, u"id"_s);
    if (!id || id->isEmpty())
        reject();
    // The owner may be left out, but one that is given has to be the enclosing trace; a value that
    // yields no text is rejected too.
    if (const auto owner = object->constFind(u"traceId"_s); owner != object->cend()) {
        const std::optional<QString> named = owner->string();
        if (!named || !sameText(*named, traceID))
            reject();
    }
    // The depth is a placeholder until setDepths runs, since a parent may come later in the list.
    return {*id, traceID, *object, date(*object, u"startTime"_s), date(*object, u"endTime"_s), 0};
}

QString agentName(const JSONObject& trace, const JSONObject* metadata,
                  const JSONObject* attributes) {
    // In order of priority. An empty text is passed over here and the next candidate is tried,
    // unlike the run id below.
    std::optional<QString> candidates[] = {
        text(trace, u"userId"_s),
        metadata ? text(*metadata, u"orvanta.worker.name"_s) : std::nullopt,
        attributes ? text(*attributes, u"orvanta.worker.name"_s) : std::nullopt,
        metadata ? text(*metadata, u"gen_ai.agent.id"_s) : std::nullopt,
        attributes ? text(*attributes, u"gen_ai.agent.id"_s) : std::nullopt,
    };
    for (const std::optional<QString>& candidate : candidates)
        if (candidate && !candidate->isEmpty())
            return *candidate;
    return u"未识别 Agent"_s;
}

QString runID(const QString& traceID, const JSONObject* metadata, const JSONObject* attributes) {
    // A text in the metadata wins even when empty; the attributes are then not asked.
    std::optional<QString> run = metadata ? text(*metadata, u"orvanta.run.id"_s) : std::nullopt;
    if (!run && attributes)
        run = text(*attributes, u"orvanta.run.id"_s);
    // Without a usable run id the trace forms a run under its own id.
    return run && !run->isEmpty() ? *run : traceID;
}

TaskTraceReport::Entry readEntry(const JSONValue& value, const QHash<QString, QString>& tasks,
                                 QSet<QString>& seenTraces) {
    const JSONObject* element = value.object();
    if (!element || element->isEmpty())
        reject();
    const JSONObject* trace = member(*element, u"trace"_s);
    if (!trace || trace->isEmpty())
        reject();
    const std::optional<QString> id = text(*trace, u"id"_s);
    if (!id || id->isEmpty())
        reject();
    const QString key = canonical(*id);
    // A repeated trace rejects the whole report, while a repeated step is merely skipped. The
    // panel uses trace ids as row keys, so they have to be unique.
    if (seenTraces.contains(key))
        reject();
    seenTraces.insert(key);

    const JSONObject* metadata = member(*trace, u"metadata"_s);
    const JSONObject* attributes = metadata ? member(*metadata, u"attributes"_s) : nullptr;

    TaskTraceReport::Entry entry;
    entry.id = *id;
    entry.agent = agentName(*trace, metadata, attributes);
    entry.task = text(*element, u"task_id"_s);
    // The task is checked only when the table has entries: an unknown one then rejects the report.
    // With an empty table the id is kept and the title stays unset.
    if (entry.task && !tasks.isEmpty()) {
        const auto title = tasks.constFind(canonical(*entry.task));
        if (title == tasks.cend())
            reject();
        entry.taskTitle = *title;
    }
    entry.runID = runID(*id, metadata, attributes);

    const auto observations = element->constFind(u"observations"_s);
    // Missing or null observations mean a trace without steps; any other value that is not an
    // array is rejected.
    if (observations != element->cend() && !observations->isNull()) {
        const JSONArray* list = observations->array();
        if (!list)
            reject();
        QSet<QString> seen;
        for (const JSONValue& observation : *list) {
            TaskTraceReport::Step step = readObservation(observation, *id);
            // The first observation with an id wins. Ids are compared in composed form because
            // setDepths looks parents up the same way.
            if (seen.contains(canonical(step.id)))
                continue;
            seen.insert(canonical(step.id));
            entry.steps.append(std::move(step));
        }
    }
    // Depths come before the sort, which uses them to put a parent ahead of a child that starts in
    // the same millisecond.
    setDepths(entry.steps);
    std::stable_sort(entry.steps.begin(), entry.steps.end(),
                     [](const TaskTraceReport::Step& a, const TaskTraceReport::Step& b) {
                         // Undated steps go last, and steps equal in both start and depth keep the
                         // order received.
                         if (a.start != b.start)
                             return earlier(a.start, b.start);
                         return a.depth < b.depth;
                     });

    // After the sort the first step has the earliest date there is, so one look is enough. A
    // timestamp of 1000 and a first step at 900 start the entry at 900.
    entry.start = minimum(date(*trace, u"timestamp"_s),
                          entry.steps.isEmpty() ? std::nullopt : entry.steps.first().start);
    std::optional<qint64> end = entry.start;
    // A step without an end counts by its start. From a start of 1000, a step ending at 1500 and
    // an open one begun at 1800 give an end of 1800.
    for (const TaskTraceReport::Step& step : std::as_const(entry.steps))
        end = maximum(end, step.end ? step.end : step.start);
    entry.end = end;
    entry.name = text(*trace, u"name"_s).value_or(u"Trace"_s);
    entry.byRoom = text(*element, u"correlation"_s) == u"task_room"_s;
    // Keeps the trace object alone for the raw view; the observations sit beside it in the element
    // and are not part of it.
    entry.trace = JSONValue(*trace);
    return entry;
}

QHash<QString, QString> taskTable(const JSONObject& root) {
    QHash<QString, QString> tasks;
    const auto list = root.constFind(u"tasks"_s);
    // An absent or unusable list gives an empty table, which turns off the task check in
    // readEntry.
    if (list == root.cend() || !list->array())
        return tasks;
    for (const JSONValue& value : *list->array()) {
        const JSONObject* task = value.object();
        const std::optional<QString> id = task ? text(*task, u"task_id"_s) : std::nullopt;
        // A task without a title goes by its id, and a later row with the same id replaces the
        // earlier one.
        if (id)
            tasks.insert(canonical(*id), text(*task, u"title"_s).value_or(*id));
    }
    return tasks;
}

bool entryBefore(const TaskTraceReport::Entry& a, const TaskTraceReport::Entry& b) {
    if (a.start != b.start)
        return earlier(a.start, b.start);
    // Trace ids are unique in a report, so this settles ties the same way whatever order the
    // traces arrive in.
    return codePointLess(a.id, b.id);
}

// Sorts entries into agents and runs in one pass, then works out usage, spans and order once the
// lists are full. The hashes hold positions and not pointers, because appending can move the
// items. Runs are looked up per agent, so run `r1` under two agents makes two runs.
QList<TaskTraceReport::Agent> group(const QList<TaskTraceReport::Entry>& entries) {
    QList<TaskTraceReport::Agent> agents;
    QHash<QString, qsizetype> agentAt;
    QList<QHash<QString, qsizetype>> runAt;
    QList<QList<TaskTraceReport::Entry>> agentEntries;
    for (const TaskTraceReport::Entry& entry : entries) {
        const QString name = canonical(entry.agent);
        auto found = agentAt.constFind(name);
        if (found == agentAt.cend()) {
            // The size before the append is the new agent's position. The three lists below grow
            // together, so this one index serves them all.
            found = agentAt.insert(name, agents.size());
            agents.append({entry.agent, {}, {}});
            runAt.append(QHash<QString, qsizetype>());
            agentEntries.append(QList<TaskTraceReport::Entry>());
        }
        TaskTraceReport::Agent& agent = agents[*found];
        agentEntries[*found].append(entry);
        QHash<QString, qsizetype>& runs = runAt[*found];
        const QString run = canonical(entry.runID);
        auto known = runs.constFind(run);
        if (known == runs.cend()) {
            known = runs.insert(run, agent.runs.size());
            agent.runs.append({entry.runID, {}, std::nullopt});
        }
        agent.runs[*known].entries.append(entry);
    }
    // Agents may be reordered only after this loop, because agentEntries is matched to them by
    // position.
    for (qsizetype at = 0; at < agents.size(); ++at) {
        TaskTraceReport::Agent& agent = agents[at];
        agent.usage = TaskTraceReport::Usage(agentEntries.at(at));
        for (TaskTraceReport::Run& run : agent.runs) {
            // Entries are sorted before the runs, since both the run order below and Run::interval
            // read the first entry's start.
            std::stable_sort(run.entries.begin(), run.entries.end(), entryBefore);
            run.durationMS = TaskTraceReport::span(run.entries);
        }
        std::stable_sort(agent.runs.begin(), agent.runs.end(),
                         [](const TaskTraceReport::Run& a, const TaskTraceReport::Run& b) {
                             // A run is created only together with its first entry, so the list is
                             // never empty here.
                             const auto startA = a.entries.first().start;
                             const auto startB = b.entries.first().start;
                             if (startA != startB)
                                 return earlier(startA, startB);
                             return codePointLess(a.id, b.id);
                         });
    }
    std::stable_sort(agents.begin(), agents.end(),
                     [](const TaskTraceReport::Agent& a, const TaskTraceReport::Agent& b) {
                         // Most tokens first. An agent without a total counts as -1 and so comes
                         // after one that reported 0.
                         const qint64 tokensA = a.usage.tokens.value_or(-1);
                         const qint64 tokensB = b.usage.tokens.value_or(-1);
                         if (tokensA != tokensB)
                             return tokensA > tokensB;
                         return codePointLess(a.name, b.name);
                     });
    return agents;
}

} // namespace

TaskTraceReport::TaskTraceReport(const JSONValue& document, const QString& taskID,
                                 const std::optional<QString>& teamID,
                                 const std::optional<QString>& projectID) {
    const JSONObject* root = document.object();
    if (!root)
        reject();
    const std::optional<QString> task = text(*root, u"task_id"_s);
    if (!task || !sameText(*task, taskID))
        reject();
    // Team and project are checked only when the caller passes them.
    if (teamID) {
        const std::optional<QString> team = text(*root, u"team_id"_s);
        if (!team || !sameText(*team, *teamID))
            reject();
    }
    // A missing project id is read as an empty text, so it matches a caller that passes an empty
    // one; a missing team id is always rejected.
    if (projectID && !sameText(text(*root, u"project_id"_s).value_or(QString()), *projectID))
        reject();
    const auto traces = root->constFind(u"traces"_s);
    if (traces == root->cend() || !traces->array())
        reject();
    // Only an explicit true counts; a missing flag leaves the report incomplete.
    complete = root->value(u"retrieval_complete"_s).boolean() == true;
    gaps = root->value(u"gaps"_s).strings();
    const QHash<QString, QString> tasks = taskTable(*root);
    QSet<QString> seenTraces;
    for (const JSONValue& element : *traces->array())
        entries.append(readEntry(element, tasks, seenTraces));
    usage = Usage(entries);
    durationMS = span(entries);
    agents = group(entries);
}

qint64 TaskTraceReport::missingTasks() const {
    return std::count_if(gaps.cbegin(), gaps.cend(), [](const QString& gap) {
        return gap.startsWith(u"no_trace_for_task:"_s);
    });
}

qint64 TaskTraceReport::roomMatches() const {
    return std::count_if(entries.cbegin(), entries.cend(),
                         [](const Entry& entry) { return entry.byRoom; });
}

std::optional<qint64> TaskTraceReport::span(const QList<Entry>& entries) {
    std::optional<qint64> start;
    std::optional<qint64> end;
    // Runs from the earliest start to the latest end, with pauses in between included: 1000 to
    // 1500 and 1800 to 2000 give 1000. Undated entries are passed over.
    for (const Entry& entry : entries) {
        start = minimum(start, entry.start);
        end = maximum(end, entry.end);
    }
    if (!start || !end)
        return std::nullopt;
    return difference(*end, *start);
}

// ---- Usage ----

TaskTraceReport::Usage::Usage(const QList<Entry>& entries) {
    // Summing as double cannot overflow the way qint64 would, at the price of rounding above 2^53.
    // A sum beyond the qint64 range is refused by wholeInt64 and leaves the total unset.
    double sum = 0;
    bool any = false;
    for (const Entry& entry : entries)
        for (const Step& step : entry.steps) {
            // The two tests are independent: a generation whose operation name is `execute_tool`
            // counts both as a tool and as a model call.
            if (step.isTool()) {
                ++tools;
                if (step.failed())
                    ++failedTools;
            }
            if (!step.isGeneration())
                continue;
            ++calls;
            // Counts calls with some token count, while fullyReported needs a total or both
            // halves. A call with input alone raises only the first.
            if (const std::optional<qint64> count = step.tokens()) {
                ++reported;
                sum += double(*count);
                any = true;
            }
            if (!step.partiallyReported())
                ++fullyReported;
        }
    if (any)
        tokens = wholeInt64(sum);
    // Needs a usable total too, so a report without model calls is not complete.
    complete = tokens.has_value() && fullyReported == calls;
}

QString TaskTraceReport::Usage::breakdown() const {
    // With 5 calls, 4 of them reported and 3 in full, the parts read 3 full, 1 partial and 1
    // unreported; a part of zero is left out.
    QStringList parts;
    if (fullyReported >= 1)
        parts.append(u"完整上报 "_s + QString::number(fullyReported) + u" 次"_s);
    if (reported > fullyReported)
        parts.append(u"部分上报 "_s + QString::number(reported - fullyReported) + u" 次"_s);
    if (calls > reported)
        parts.append(u"未上报 "_s + QString::number(calls - reported) + u" 次"_s);
    return parts.join(u" · "_s);
}

// ---- Run ----

std::optional<std::pair<double, double>> TaskTraceReport::Run::interval(const Step& step) const {
    // A span of at least 1 ms is required because it is the divisor below.
    if (entries.isEmpty() || !entries.first().start || !durationMS || *durationMS < 1 ||
        !step.start)
        return std::nullopt;
    const std::optional<qint64> length = step.milliseconds();
    if (!length)
        return std::nullopt;
    // Measured from the first entry, the earliest one after the sort in group. A step that starts
    // outside the run's span gets no bar.
    const std::optional<qint64> offset = difference(*step.start, *entries.first().start);
    if (!offset || *offset < 0 || *offset > *durationMS)
        return std::nullopt;
    // In a run of 1000 ms, offset 250 and length 500 give 0.25 to 0.75; a length of 900 would
    // reach 1.15 and is cut to 1. Adding as doubles avoids an integer overflow.
    const double duration = double(*durationMS);
    return std::pair(double(*offset) / duration,
                     std::min((double(*offset) + double(*length)) / duration, 1.0));
}

// ---- Step readings ----

std::optional<JSONValue> TaskTraceReport::Step::attribute(const QString& key) const {
    const JSONObject* metadata = member(fields, u"metadata"_s);
    if (!metadata)
        return std::nullopt;
    // A key directly in the metadata wins over the nested attributes, whatever type its value has.
    if (const auto found = metadata->constFind(key); found != metadata->cend())
        return *found;
    const JSONObject* attributes = member(*metadata, u"attributes"_s);
    if (!attributes)
        return std::nullopt;
    if (const auto found = attributes->constFind(key); found != attributes->cend())
        return *found;
    return std::nullopt;
}

std::optional<double> TaskTraceReport::Step::usage(const QString& key) const {
    // Each key is looked up on its own, so the input may come from one container and the output
    // from the other. A negative, fractional or too large count is passed over and the next
    // container is tried.
    for (const QString& container : {u"usageDetails"_s, u"usage"_s}) {
        const JSONObject* counts = member(fields, container);
        const std::optional<double> value =
            counts ? counts->value(key).number() : std::optional<double>();
        if (value && *value >= 0 && *value < kInt64Limit && *value == std::floor(*value))
            return value;
    }
    return std::nullopt;
}

bool TaskTraceReport::Step::isGeneration() const {
    return text(fields, u"type"_s) == u"GENERATION"_s;
}

std::optional<qint64> TaskTraceReport::Step::tokens() const {
    if (!isGeneration())
        return std::nullopt;
    // A total wins over the halves: total 120 with input 100 and output 10 gives 120. Without it
    // the halves are added, and a lone one counts by itself.
    if (const std::optional<double> total = usage(u"total"_s))
        return wholeInt64(*total);
    const std::optional<double> input = usage(u"input"_s);
    const std::optional<double> output = usage(u"output"_s);
    if (!input && !output)
        return std::nullopt;
    // Each half fits a qint64 but their sum may not, and then the result is nullopt.
    return wholeInt64(input.value_or(0) + output.value_or(0));
}

bool TaskTraceReport::Step::partiallyReported() const {
    // Also true when nothing was reported at all; Usage tells that case apart through tokens().
    return !usage(u"total"_s) && !(usage(u"input"_s) && usage(u"output"_s));
}

bool TaskTraceReport::Step::isTool() const {
    if (text(fields, u"type"_s) == u"TOOL"_s)
        return true;
    const std::optional<JSONValue> operation = attribute(u"gen_ai.operation.name"_s);
    return operation && operation->string() == u"execute_tool"_s;
}

std::optional<qint64> TaskTraceReport::Step::httpFailure() const {
    const std::optional<JSONValue> code = attribute(u"http.response.status_code"_s);
    if (!code)
        return std::nullopt;
    std::optional<qint64> status;
    // The code may come as a number or as decimal text, so both 404 and "404" are read.
    if (const std::optional<double> number = code->number())
        status = wholeInt64(*number);
    else if (const std::optional<QString> digits = code->string()) {
        static const QRegularExpression decimal(u"^[+-]?[0-9]+$"_s);
        bool ok = false;
        const qint64 parsed = digits->toLongLong(&ok);
        // Both tests are needed: the conversion alone would accept " 404 " with its spaces, and
        // the pattern alone would pass digits too long for a qint64.
        if (ok && decimal.match(*digits).hasMatch())
            status = parsed;
    }
    // 400 and up counts as failure; a lower or unreadable code gives nullopt, so the result also
    // serves as a yes or no.
    if (status && *status >= 400)
        return status;
    return std::nullopt;
}

QString TaskTraceReport::Step::status() const {
    const std::optional<JSONValue> outcome = attribute(u"orvanta.outcome"_s);
    const std::optional<QString> outcomeText = outcome ? outcome->string() : std::nullopt;
    // Tested before the errors, so a cancelled step that also has level ERROR reads as cancelled.
    if (outcomeText == u"cancelled"_s)
        return u"已取消"_s;
    if (text(fields, u"level"_s) == u"ERROR"_s || outcomeText == u"error"_s || httpFailure())
        return u"失败"_s;
    return end ? u"已结束"_s : u"未结束"_s;
}

std::optional<qint64> TaskTraceReport::Step::milliseconds() const {
    // An end before the start gives no length instead of a negative one; equal dates give 0.
    if (!start || !end || *end < *start)
        return std::nullopt;
    return difference(*end, *start);
}

QString TaskTraceReport::Step::name() const {
    // The first key that holds a text wins, even an empty one.
    for (const QString& key : {u"name"_s, u"model"_s, u"type"_s})
        if (const std::optional<QString> value = text(fields, key))
            return *value;
    return u"执行步骤"_s;
}

std::optional<QString> TaskTraceReport::Step::detail() const {
    // The step's own message comes first; the HTTP code stands in only when that is missing or
    // empty.
    if (const std::optional<QString> message = text(fields, u"statusMessage"_s);
        message && !message->isEmpty())
        return message;
    if (const std::optional<qint64> code = httpFailure())
        return u"HTTP "_s + QString::number(*code);
    return std::nullopt;
}

std::optional<QString> TaskTraceReport::Step::missingContent(const QString& name) const {
    const auto found = fields.constFind(name);
    // A null QString equals an empty one, so this catches empty text. Any other content gives
    // nullopt, meaning that nothing is missing.
    if (found != fields.cend() && !found->isNull())
        return found->string() == QString() ? std::optional(u"空文本"_s) : std::nullopt;
    // The reasons go from specific to general: an error for this very field, then capture turned
    // off, then simply not collected. For `input` the key is
    // `orvanta.telemetry.input.capture_error`.
    const std::optional<JSONValue> failure =
        attribute(u"orvanta.telemetry."_s + name + u".capture_error"_s);
    if (const std::optional<QString> reason = failure ? failure->string() : std::nullopt;
        reason && !reason->isEmpty())
        return u"采集失败 · "_s + *reason;
    const std::optional<JSONValue> capture = attribute(u"orvanta.telemetry.capture_content"_s);
    // The switch may arrive as text or as a boolean, and either form of false counts.
    if (capture && (capture->string() == u"false"_s || capture->boolean() == false))
        return u"内容采集已关闭"_s;
    return u"未采集"_s;
}

QString elapsed(const std::optional<qint64>& milliseconds) {
    if (!milliseconds)
        return u"未上报"_s;
    const qint64 ms = *milliseconds;
    if (ms <= 999)
        return QString::number(ms) + u" ms"_s;
    // One decimal below a minute, so 1500 ms reads as 1.5 seconds; from a minute up only whole
    // seconds are shown.
    if (ms < 60000)
        return QString::asprintf("%.1f 秒", double(ms) / 1000.0);
    // Integer division drops the rest: 125900 ms gives 2 minutes 5 seconds, and 3725000 ms gives 1
    // hour 2 minutes 5 seconds.
    const QString seconds = QString::number((ms / 1000) % 60) + u" 秒"_s;
    if (ms < 3'600'000)
        return QString::number(ms / 60000) + u" 分 "_s + seconds;
    // Hours, as the other elapsed texts count them.
    return QString::number(ms / 3'600'000) + u" 小时 "_s + QString::number((ms / 60000) % 60) +
           u" 分 "_s + seconds;
}
