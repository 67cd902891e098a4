/*
 * Folds successive reports on thinking blocks and tool calls into one step per id, and reads from
 * each step what the run views show. A step points to an immutable block whose typed fields are
 * worked out once, in the Block constructor. Every change builds or adopts another block, so
 * copies of a step that share the old one are not affected. RunProcess::append looks up the id and
 * then either adds the step at the end or merges it in place, which keeps the positions stored in
 * indices valid.
 */
#include "Room/RunProcess.h"

#include "JSON/JSONContent.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

//! From this many steps on, a run finds its steps by a hash of their ids.
constexpr qsizetype kIndexedSteps = 16;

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
    // Text that does not decode, or decodes to something other than an object, gives no receipt
    // instead of an error.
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

// Needs an array under "content", which receiptOf checks before calling; it is dereferenced here
// without a test. The first text item decides: its text is the receipt if it decodes to an object,
// otherwise the whole working object is. Later text items are not tried.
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

//! The coordination tool's receipt inside a block's "result".
std::optional<JSONObject> receiptOf(const JSONObject& data, const std::optional<QString>& tool) {
    if (!tool || !isCoordinationTool(tool->toLower()))
        return std::nullopt;
    const auto receipt = receiptUnder(data, u"result"_s);
    if (!receipt)
        return std::nullopt;
    JSONObject working = *receipt;
    if (receipt->value(u"truncated"_s).boolean() == false) {
        if (auto preview = receiptUnder(*receipt, u"preview"_s))
            working = *preview;
    }
    // Checked on both the wrapper and the preview, and before going deeper, because the inner
    // layers need not repeat the error flag. {"isError": true, "structuredContent": {"ok": true}}
    // therefore still ends with "ok" false.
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

// One sign of failure is enough. A call with status "succeeded" still counts as failed when its
// receipt has "ok" false.
bool failedBy(const std::optional<QString>& status, const JSONObject* result,
              const std::optional<JSONObject>& receipt) {
    if (status == QStringLiteral("error") || status == QStringLiteral("failed"))
        return true;
    if (result && content::isTrue(*result, u"isError"_s))
        return true;
    if (receipt && receipt->contains(u"ok"_s))
        return receipt->value(u"ok"_s).boolean() == false;
    return false;
}

// "arguments" hides "args" even when its value is neither an object nor text; the answer is then
// empty.
JSONObject argumentsOf(const JSONObject& block) {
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
    // Blank text and text such as "ls -la" are kept whole under "value". Text that opens with a
    // brace but does not decode ends the same way, below.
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

RunProcess::Step::Step(QString id, JSONObject data)
    : id(std::move(id)), m_block(std::make_shared<const Block>(std::move(data))) {}

// Builds a new block, which reads all typed fields again, so fields such as failed cannot lag
// behind the data.
void RunProcess::Step::insert(const QString& key, const JSONValue& value) {
    JSONObject data = m_block->data;
    data.insert(key, value);
    m_block = std::make_shared<const Block>(std::move(data));
}

void RunProcess::Step::remove(const QString& key) {
    // Without the key there is nothing to change, and the block stays shared.
    if (!m_block->data.contains(key))
        return;
    JSONObject data = m_block->data;
    data.remove(key);
    m_block = std::make_shared<const Block>(std::move(data));
}

// Later members win and members the report leaves out survive. {status: running, tool_name: x}
// merged with {status: succeeded} keeps the tool name and takes the new status. The step's id is
// not touched.
void RunProcess::Step::merge(const Step& report) {
    const JSONObject& known = m_block->data;
    const JSONObject& later = report.m_block->data;
    // A report that repeats every known field is the merge itself: it is shared, not copied.
    bool repeatsAll = true;
    for (auto it = known.cbegin(); repeatsAll && it != known.cend(); ++it)
        repeatsAll = later.contains(it.key());
    if (repeatsAll) {
        m_block = report.m_block;
        return;
    }
    // Copied before m_block is replaced, because `known` refers into the block that may be freed
    // then.
    JSONObject data = known;
    for (auto it = later.cbegin(); it != later.cend(); ++it)
        data.insert(it.key(), it.value());
    m_block = std::make_shared<const Block>(std::move(data));
}

// The order matters: the receipt depends on toolName, and failed depends on status and receipt.
// The parameter has its own name so that `data` means the filled member here, not the argument it
// was moved from.
RunProcess::Step::Block::Block(JSONObject members) : data(std::move(members)) {
    status = content::string(data, u"status"_s);
    toolName = content::string(data, u"tool_name"_s);
    subagentAction = content::string(data, u"subagent_action"_s);
    thinking = content::string(data, u"type"_s) == QStringLiteral("thinking");
    running = isRunningStatus(status);
    thinkingText = content::string(data, u"content"_s);
    if (!thinkingText)
        thinkingText = content::string(data, u"text"_s);
    arguments = argumentsOf(data);
    const JSONObject* object = content::object(data, u"result"_s);
    result = object ? std::optional<JSONObject>(*object) : std::nullopt;
    receipt = receiptOf(data, toolName);
    failed = failedBy(status, object, receipt);
}

// Narrower than tarnwickReceipt: receipts of the artifact and message tools are left out.
std::optional<JSONObject> RunProcess::Step::taskReceipt() const {
    const auto& tool = m_block->toolName;
    return tool && isTaskTool(tool->toLower()) ? m_block->receipt : std::nullopt;
}

std::optional<QString> RunProcess::Step::failureReason() const {
    if (!failed())
        return std::nullopt;
    JSONObject result = m_block->receipt.value_or(JSONObject());
    // A receipt without members explains nothing, so the plain result is used in its place.
    if (result.isEmpty() && m_block->result)
        result = *m_block->result;
    const JSONObject& data = m_block->data;
    const JSONValue error =
        data.contains(u"error"_s) ? data.value(u"error"_s) : result.value(u"error"_s);
    const JSONObject errorObject = error.object() ? *error.object() : JSONObject();
    // The first text that is not empty wins. An error {"message": "denied", "code": "E1"} gives
    // "denied", and "E1" only if no message or reason is found. An error that is plain text is
    // returned as it stands.
    const JSONValue candidates[] = {result.value(u"message"_s), errorObject.value(u"message"_s),
                                    error, result.value(u"reason"_s), errorObject.value(u"code"_s)};
    for (const auto& candidate : candidates) {
        if (auto reason = nonEmptyString(candidate))
            return reason;
    }
    return std::nullopt;
}

// Every step that is not thinking counts as a call.
int RunProcess::calls() const {
    return int(std::count_if(steps.cbegin(), steps.cend(),
                             [](const Step& step) { return !step.thinking(); }));
}

int RunProcess::failures() const {
    return int(std::count_if(steps.cbegin(), steps.cend(),
                             [](const Step& step) { return step.failed(); }));
}

const RunProcess::Step* RunProcess::current() const {
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        if (it->running())
            return &*it;
    }
    return steps.isEmpty() ? nullptr : &steps.last();
}

// Once the hash has entries it alone answers, so it must hold every step; append sees to that.
std::optional<qsizetype> RunProcess::indexOf(const QString& id) const {
    if (!indices.isEmpty()) {
        const auto known = indices.constFind(id);
        return known == indices.cend() ? std::nullopt : std::optional<qsizetype>(*known);
    }
    const auto found =
        std::find_if(steps.cbegin(), steps.cend(), [&](const Step& step) { return step.id == id; });
    return found == steps.cend() ? std::nullopt : std::optional<qsizetype>(found - steps.cbegin());
}

void RunProcess::append(const Step& step) {
    const std::optional<qsizetype> known = indexOf(step.id);
    if (!known) {
        steps.append(step);
        // The sixteenth step triggers hashing of all sixteen. From the seventeenth on, each new
        // step enters by itself.
        if (!indices.isEmpty())
            indices.insert(step.id, int(steps.size() - 1));
        else if (steps.size() == kIndexedSteps)
            for (qsizetype at = 0; at < steps.size(); ++at)
                indices.insert(steps[at].id, int(at));
        return;
    }
    Step& existing = steps[*known];
    // A known step without any status may still become running.
    if (step.running() && !existing.running() && existing.data().contains(u"status"_s))
        return;
    existing.merge(step);
}

// The last block must be a call with 0 < start < finish < time. A call from 10 to 14 gives 6 at
// time 20, but none if an earlier call finished at 12, as the two overlapped. Blocks other than
// tool calls are ignored among the earlier ones.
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
