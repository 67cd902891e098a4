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

std::optional<QString> lowerToolName(const JSONObject& data) {
    const auto tool = content::string(data, u"tool_name"_s);
    return tool ? std::optional<QString>(tool->toLower()) : std::nullopt;
}

//! An object taken as it is, or JSON text of an object.
std::optional<JSONObject> receiptFrom(const JSONValue& value) {
    if (const auto* object = value.object())
        return *object;
    if (const auto text = value.string()) {
        try {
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
    for (const auto& element : *content::array(working, u"content"_s)) {
        const auto* item = element.object();
        if (!item || content::string(*item, u"type"_s) != QStringLiteral("text"))
            continue;
        if (auto receipt = receiptUnder(*item, u"text"_s))
            return receipt;
        return working;
    }
    return working;
}

std::optional<QString> nonEmptyString(const JSONValue& value) {
    const auto text = value.string();
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

bool RunProcess::Step::thinking() const {
    return content::string(data, u"type"_s) == QStringLiteral("thinking");
}

bool RunProcess::Step::running() const {
    return isRunningStatus(content::string(data, u"status"_s));
}

bool RunProcess::Step::failed() const {
    const auto status = content::string(data, u"status"_s);
    if (status == QStringLiteral("error") || status == QStringLiteral("failed"))
        return true;
    const auto* result = content::object(data, u"result"_s);
    if (result && content::isTrue(*result, u"isError"_s))
        return true;
    const auto receipt = tarnwickReceipt();
    if (receipt && receipt->contains(u"ok"_s))
        return receipt->value(u"ok"_s).boolean() == false;
    return false;
}

std::optional<JSONObject> RunProcess::Step::tarnwickReceipt() const {
    const auto tool = lowerToolName(data);
    if (!tool || !isCoordinationTool(*tool))
        return std::nullopt;
    const auto receipt = receiptUnder(data, u"result"_s);
    if (!receipt)
        return std::nullopt;
    JSONObject working = *receipt;
    if (receipt->value(u"truncated"_s).boolean() == false) {
        if (auto preview = receiptUnder(*receipt, u"preview"_s))
            working = *preview;
    }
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

std::optional<JSONObject> RunProcess::Step::taskReceipt() const {
    const auto tool = lowerToolName(data);
    return tool && isTaskTool(*tool) ? tarnwickReceipt() : std::nullopt;
}

std::optional<QString> RunProcess::Step::failureReason() const {
    if (!failed())
        return std::nullopt;
    JSONObject result = tarnwickReceipt().value_or(JSONObject());
    if (result.isEmpty()) {
        if (const auto* object = content::object(data, u"result"_s))
            result = *object;
    }
    const JSONValue error =
        data.contains(u"error"_s) ? data.value(u"error"_s) : result.value(u"error"_s);
    const JSONObject errorObject = error.object() ? *error.object() : JSONObject();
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

JSONObject RunProcess::current() const {
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        if (it->running())
            return it->data;
    }
    return steps.isEmpty() ? JSONObject() : steps.last().data;
}

void RunProcess::append(const Step& step) {
    const auto known = indices.constFind(step.id);
    if (known == indices.cend()) {
        indices.insert(step.id, int(steps.size()));
        steps.append(step);
        return;
    }
    Step& existing = steps[*known];
    if (step.running() && !existing.running() && existing.data.contains(u"status"_s))
        return;
    // A report that repeats every known field is the merge itself: its data is shared, not copied.
    bool repeatsAll = true;
    for (auto it = existing.data.cbegin(); repeatsAll && it != existing.data.cend(); ++it)
        repeatsAll = step.data.contains(it.key());
    if (repeatsAll) {
        existing.data = step.data;
        return;
    }
    for (auto it = step.data.cbegin(); it != step.data.cend(); ++it)
        existing.data.insert(it.key(), it.value());
}

std::optional<JSONValue> RunProcess::thoughtInterval(const QList<JSONObject>& steps, double time) {
    if (steps.isEmpty())
        return std::nullopt;
    const JSONObject& last = steps.last();
    const auto start = last.value(u"started_at"_s).number();
    const auto finish = last.value(u"finished_at"_s).number();
    if (content::string(last, u"type"_s) != QStringLiteral("tool_call") || !start || !finish ||
        *start <= 0 || *finish <= *start || time <= *finish)
        return std::nullopt;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        const JSONObject& earlier = steps[i];
        if (content::string(earlier, u"type"_s) != QStringLiteral("tool_call"))
            continue;
        const auto earlierFinish = earlier.value(u"finished_at"_s).number();
        if ((earlierFinish && *earlierFinish > *start) ||
            isOpenStatus(content::string(earlier, u"status"_s)))
            return std::nullopt;
    }
    return JSONValue(time - *finish);
}
