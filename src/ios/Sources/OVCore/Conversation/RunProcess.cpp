/*
 * Folds the reports on thinking blocks and tool calls of an agent run into one list of steps.
 * append finds a step by id through `indices` and either adds it or merges the new report into it.
 * A step derives its status, arguments, receipt and failure flag from its raw data in read(), so
 * every change to that data must be followed by read() or the derived values go stale. The counts,
 * current() and failureReason() rely on those derived values. thoughtInterval stands apart and
 * works on raw step objects.
 */
#include "Conversation/RunProcess.h"

#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

bool isRunningStatus(const std::optional<QString>& status) {
    return status == QStringLiteral("running") || status == QStringLiteral("in_progress");
}

bool isOpenStatus(const std::optional<QString>& status) {
    return isRunningStatus(status) || status == QStringLiteral("pending");
}

bool isCoordinationTool(const QString& tool) {
    static const QStringList tools{u"teamtarnwick.task"_s,     u"mcp__teamtarnwick__task"_s,
                                   u"teamtarnwick.artifact"_s, u"mcp__teamtarnwick__artifact"_s,
                                   u"teamtarnwick.message"_s,  u"mcp__teamtarnwick__message"_s};
    return tools.contains(tool);
}

bool isTaskTool(const QString& tool) {
    return tool == QStringLiteral("teamtarnwick.task") ||
           tool == QStringLiteral("mcp__teamtarnwick__task");
}

//! An object taken as it is, or JSON text of an object.
std::optional<JSONObject> receiptFrom(const JSONValue& value) {
    if (const auto* object = value.object())
        return *object;
    if (const auto text = value.string()) {
        try {
            // Text that does not decode, or decodes to something other than an object, is no
            // receipt and not an error.
            const JSONValue parsed = JSONValue::decode(text->toUtf8());
            if (const auto* object = parsed.object())
                return *object;
        } catch (const DecodingError&) {
        }
    }
    return std::nullopt;
}

std::optional<JSONObject> receiptUnder(const JSONObject& object, const QString& key) {
    const auto it = object.constFind(key);
    return it == object.cend() ? std::nullopt : receiptFrom(*it);
}

std::optional<JSONObject> textContentReceipt(const JSONObject& working) {
    // The caller must have checked that "content" is an array, as the pointer is dereferenced
    // without a test.
    for (const auto& element : *content::array(working, u"content"_s)) {
        const auto* item = element.object();
        if (!item || content::string(*item, u"type"_s) != QStringLiteral("text"))
            continue;
        if (auto receipt = receiptUnder(*item, u"text"_s))
            return receipt;
        // Only the first text item is tried. If its text is not a JSON object, the surrounding
        // object serves as the receipt.
        return working;
    }
    return working;
}

std::optional<QString> nonEmptyString(const JSONValue& value) {
    const auto text = value.string();
    return text && !text->isEmpty() ? text : std::nullopt;
}

//! The coordination tool's receipt inside a block's "result".
std::optional<JSONObject> receiptOf(const JSONObject& data, const std::optional<QString>& tool) {
    // Tool names are compared in lower case. Other tools have no receipt, so their failures show
    // only through the status or the result's error flag.
    if (!tool || !isCoordinationTool(tool->toLower()))
        return std::nullopt;
    const auto receipt = receiptUnder(data, u"result"_s);
    if (!receipt)
        return std::nullopt;
    JSONObject working = *receipt;
    // The preview replaces its wrapper only when the wrapper is marked as not truncated.
    if (receipt->value(u"truncated"_s).boolean() == false) {
        if (auto preview = receiptUnder(*receipt, u"preview"_s))
            working = *preview;
    }
    // The error flag may sit on the wrapper or on the unpacked preview, so both are tested.
    // Setting "ok" to false gives failedBy one field to look at, and returning here keeps the
    // error fields that further unwrapping could lose.
    if (content::isTrue(*receipt, u"isError"_s) || content::isTrue(working, u"isError"_s)) {
        working.insert(u"ok"_s, false);
        return working;
    }
    if (auto structured = receiptUnder(working, u"structuredContent"_s))
        return structured;
    if (content::array(working, u"content"_s))
        return textContentReceipt(working);
    return working;
}

bool failedBy(const std::optional<QString>& status, const JSONObject* result,
              const std::optional<JSONObject>& receipt) {
    // A failing status or an error flag decides at once; the receipt's "ok" is consulted last. A
    // step with a successful status can therefore still count as failed.
    if (status == QStringLiteral("error") || status == QStringLiteral("failed"))
        return true;
    if (result && content::isTrue(*result, u"isError"_s))
        return true;
    if (receipt && receipt->contains(u"ok"_s))
        return receipt->value(u"ok"_s).boolean() == false;
    return false;
}

JSONObject argumentsOf(const JSONObject& block) {
    // "arguments" takes precedence over "args", even when its value turns out to be unusable.
    auto it = block.constFind(u"arguments"_s);
    if (it == block.cend())
        it = block.constFind(u"args"_s);
    if (it == block.cend())
        return {};
    if (const auto* object = it->object())
        return *object;
    const auto text = it->string();
    if (!text)
        return {};
    // Only text that opens an object can decode to one; a plain command line never pays for a
    // failed parse.
    const auto first =
        std::find_if(text->cbegin(), text->cend(), [](QChar c) { return !c.isSpace(); });
    // Plain text is wrapped so that callers always get an object: ls -la becomes an object with
    // "value" set to ls -la. Text that starts with a brace but does not decode to an object ends
    // up in the same form.
    if (first == text->cend() || *first != u'{')
        return {{u"value"_s, *text}};
    try {
        const JSONValue decoded = JSONValue::decode(text->toUtf8());
        if (const auto* object = decoded.object())
            return *object;
    } catch (const DecodingError&) {
    }
    return {{u"value"_s, *text}};
}

} // namespace

RunProcess::Step::Step(QString id, JSONObject data) : id(std::move(id)), m_data(std::move(data)) {
    read();
}

void RunProcess::Step::insert(const QString& key, const JSONValue& value) {
    m_data.insert(key, value);
    read();
}

void RunProcess::Step::remove(const QString& key) {
    if (m_data.remove(key))
        read();
}

void RunProcess::Step::merge(const Step& report) {
    // A report that repeats every known field is the merge itself: its data is shared, not copied.
    bool repeatsAll = true;
    for (auto it = m_data.cbegin(); repeatsAll && it != m_data.cend(); ++it)
        repeatsAll = report.m_data.contains(it.key());
    // Replacing the step also takes over the report's derived values, so read() is not needed
    // here. It copies the id as well, which is harmless through append because both ids are equal
    // there. Otherwise fields missing from the report survive: a report with only a status keeps
    // the known tool name.
    if (repeatsAll) {
        *this = report;
        return;
    }
    for (auto it = report.m_data.cbegin(); it != report.m_data.cend(); ++it)
        m_data.insert(it.key(), it.value());
    read();
}

void RunProcess::Step::read() {
    // The order matters further down: the receipt needs the tool name, and the failure flag needs
    // both status and receipt. `result` points into `m_data`, which must not change before
    // failedBy has used it.
    m_status = content::string(m_data, u"status"_s);
    m_toolName = content::string(m_data, u"tool_name"_s);
    m_subagentAction = content::string(m_data, u"subagent_action"_s);
    m_thinking = content::string(m_data, u"type"_s) == QStringLiteral("thinking");
    m_running = isRunningStatus(m_status);
    m_thinkingText = content::string(m_data, u"content"_s);
    if (!m_thinkingText)
        m_thinkingText = content::string(m_data, u"text"_s);
    m_arguments = argumentsOf(m_data);
    const JSONObject* result = content::object(m_data, u"result"_s);
    m_result = result ? std::optional<JSONObject>(*result) : std::nullopt;
    m_receipt = receiptOf(m_data, m_toolName);
    m_failed = failedBy(m_status, result, m_receipt);
}

std::optional<JSONObject> RunProcess::Step::taskReceipt() const {
    // Narrower than the stored receipt, which also exists for the artifact and message tools.
    return m_toolName && isTaskTool(m_toolName->toLower()) ? m_receipt : std::nullopt;
}

std::optional<QString> RunProcess::Step::failureReason() const {
    if (!failed())
        return std::nullopt;
    JSONObject result = m_receipt.value_or(JSONObject());
    // The receipt is preferred for being already unwrapped; the raw result helps when there is no
    // receipt or an empty one.
    if (result.isEmpty() && m_result)
        result = *m_result;
    const JSONValue error =
        m_data.contains(u"error"_s) ? m_data.value(u"error"_s) : result.value(u"error"_s);
    const JSONObject errorObject = error.object() ? *error.object() : JSONObject();
    // Tried from the most readable to the least, with empty strings skipped. An error object
    // holding just the code "E1" gives "E1", and an error that is itself a string is used as it
    // is. An "error" on the step hides the one in the result.
    const JSONValue candidates[] = {result.value(u"message"_s), errorObject.value(u"message"_s),
                                    error, result.value(u"reason"_s), errorObject.value(u"code"_s)};
    for (const auto& candidate : candidates) {
        if (auto reason = nonEmptyString(candidate))
            return reason;
    }
    return std::nullopt;
}

int RunProcess::calls() const {
    return int(std::count_if(steps.cbegin(), steps.cend(),
                             [](const Step& step) { return !step.thinking(); }));
}

int RunProcess::failures() const {
    return int(std::count_if(steps.cbegin(), steps.cend(),
                             [](const Step& step) { return step.failed(); }));
}

// The pointer refers into `steps`, so it must not be kept across an append. It is null only when
// there are no steps.
const RunProcess::Step* RunProcess::current() const {
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        if (it->running())
            return &*it;
    }
    return steps.isEmpty() ? nullptr : &steps.last();
}

void RunProcess::append(const Step& step) {
    const auto known = indices.constFind(step.id);
    if (known == indices.cend()) {
        // Taken before the append, the size is the position the new step will get. Removing or
        // reordering steps without rebuilding `indices` would send later reports to the wrong
        // step.
        indices.insert(step.id, int(steps.size()));
        steps.append(step);
        return;
    }
    Step& existing = steps[*known];
    // Drops the whole late report, not just its status, so its older fields cannot overwrite newer
    // ones. A step without a status still accepts it.
    if (step.running() && !existing.running() && existing.data().contains(u"status"_s))
        return;
    existing.merge(step);
}

std::optional<JSONValue> RunProcess::thoughtInterval(const QList<JSONObject>& steps, double time) {
    if (steps.isEmpty())
        return std::nullopt;
    const JSONObject& last = steps.last();
    const auto start = last.value(u"started_at"_s).number();
    const auto finish = last.value(u"finished_at"_s).number();
    // The tests for missing times come before the comparisons that dereference them. The last step
    // must be a call with a positive start, a later finish, and a finish before `time`.
    if (content::string(last, u"type"_s) != QStringLiteral("tool_call") || !start || !finish ||
        *start <= 0 || *finish <= *start || time <= *finish)
        return std::nullopt;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        const JSONObject& earlier = steps[i];
        if (content::string(earlier, u"type"_s) != QStringLiteral("tool_call"))
            continue;
        const auto earlierFinish = earlier.value(u"finished_at"_s).number();
        // An earlier call that ended after the last one started, or that is still open, overlapped
        // it, so the gap is not pure thinking. With a last call from 100 to 130 and time 145 the
        // result is 15, but none if an earlier call finished at 110.
        if ((earlierFinish && *earlierFinish > *start) ||
            isOpenStatus(content::string(earlier, u"status"_s)))
            return std::nullopt;
    }
    return JSONValue(time - *finish);
}
