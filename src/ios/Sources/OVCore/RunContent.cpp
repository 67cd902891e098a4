/*
 * Reads agent run data out of a message content and fills in tool call times that the content
 * lacks. The free readers take a plain content, and the `ChatMessage` accessors pass their own
 * `content` to them. `recoverToolTiming` compares the message's blocks with those of an earlier
 * event of the same run and stores what it finds in `recoveredTiming`, leaving `content` itself
 * unchanged.
 */
#include "RunContent.h"

#include "ChatMessage.h"
#include "JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

const QString kRun = QStringLiteral("org.orvanta.run");

//! Both "started_at" and "finished_at" numbers, start before finish.
bool hasValidTiming(const JSONObject& block) {
    const auto start = block.value(u"started_at"_s).number();
    const auto finish = block.value(u"finished_at"_s).number();
    return start && finish && *start < *finish;
}

bool isToolCall(const JSONObject& block) {
    return content::string(block, u"type"_s) == QStringLiteral("tool_call");
}

// The result points into `blocks`, so the array must outlive it. When several blocks share a call
// id, the first one wins.
const JSONObject* firstToolCall(const JSONArray& blocks, const QString& callID) {
    for (const auto& element : blocks) {
        const auto* block = element.object();
        if (block && isToolCall(*block) && content::string(*block, u"tool_call_id"_s) == callID)
            return block;
    }
    return nullptr;
}

// Prefers the times the earlier block recorded itself. Failing that, a call that was still running
// or pending is taken to span the message from `sent` to `edited`, and the result is flagged as
// estimated. An earlier block in another state without valid times yields nothing.
std::optional<JSONObject> timingFrom(const JSONObject& earlier, qint64 sent, qint64 edited) {
    if (hasValidTiming(earlier)) {
        JSONObject timing;
        for (const char* key : {"started_at", "finished_at", "timing_estimated"}) {
            // "timing_estimated" may be absent, and copying it when present keeps an earlier
            // estimate marked as one.
            if (earlier.contains(key))
                timing.insert(key, earlier.value(key));
        }
        return timing;
    }
    const auto status = content::string(earlier, u"status"_s);
    if (status == QStringLiteral("running") || status == QStringLiteral("pending"))
        return JSONObject{
            {"started_at", sent}, {"finished_at", edited}, {"timing_estimated", true}};
    return std::nullopt;
}

} // namespace

std::optional<QString> runIDOf(const JSONObject& content) {
    if (const auto* run = content::object(content, kRun)) {
        // A run content without a readable "run_id" falls through to the flat marker instead of
        // ending the search.
        if (auto id = content::string(*run, u"run_id"_s))
            return id;
    }
    return content::string(content, u"org.orvanta.run_id"_s);
}

QList<JSONObject> runBlocksOf(const JSONObject& content) {
    QList<JSONObject> result;
    const auto* run = content::object(content, kRun);
    if (!run || content::string(*run, u"version"_s) != QStringLiteral("1"))
        return result;
    if (const auto* blocks = content::array(*run, u"blocks"_s)) {
        // Elements that are not objects are dropped, so positions in the result can be lower than
        // those in the JSON array.
        for (const auto& element : *blocks) {
            if (const auto* block = element.object())
                result.append(*block);
        }
    }
    return result;
}

std::optional<QString> ChatMessage::runID() const {
    return runIDOf(content);
}

QList<JSONObject> ChatMessage::blocks() const {
    return runBlocksOf(content);
}

// `stopped` overrides every marker in the content. After it come the boolean flags, then the live
// marker, then the status word, and the first sign of streaming decides.
bool ChatMessage::streaming() const {
    if (stopped)
        return false;
    for (const char* key : {"org.orvanta.streaming", "m.streaming", "streaming"}) {
        if (content::isTrue(content, key))
            return true;
    }
    const auto live = content.constFind(u"org.matrix.msc4357.live"_s);
    // Presence is what counts here: any value other than null, even false, marks the message as
    // live.
    if (live != content.cend() && !live->isNull())
        return true;
    // The namespaced key hides the plain one whenever it exists. With "org.orvanta.status" set to
    // "done" and "status" set to "streaming", the message is not streaming.
    const char* statusKey =
        content.contains(u"org.orvanta.status"_s) ? "org.orvanta.status" : "status";
    const QString status = content::string(content, statusKey).value_or(QString());
    return status == QStringLiteral("streaming") || status == QStringLiteral("in_progress");
}

void ChatMessage::recoverToolTiming(const MatrixEvent& first) {
    const auto run = runID();
    // An estimate runs from `timestamp` to `updatedAt`, so without a later edit there is no span
    // to give. The strict order also makes each estimate pass `hasValidTiming`.
    if (timestamp <= 0 || timestamp >= updatedAt || !run || run->isEmpty())
        return;
    const auto* earlierRun = content::object(first.content, kRun);
    // Call ids are matched within one run, so an earlier event of another run or another version
    // contributes nothing.
    if (!content::isNonEmptyObject(earlierRun) ||
        content::string(*earlierRun, u"version"_s) != QStringLiteral("1") ||
        content::string(*earlierRun, u"run_id"_s) != run)
        return;
    const auto* earlierBlocks = content::array(*earlierRun, u"blocks"_s);
    if (!earlierBlocks)
        return;
    const auto current = blocks();
    for (int i = 0; i < current.size(); ++i) {
        const auto& block = current[i];
        const auto status = content::string(block, u"status"_s);
        const auto callID = content::string(block, u"tool_call_id"_s);
        // Only finished calls with a usable id and no valid times of their own are filled in; a
        // call still in progress has no end to recover.
        if (!isToolCall(block) || hasValidTiming(block) || !callID || callID->isEmpty() ||
            (status != QStringLiteral("succeeded") && status != QStringLiteral("failed")))
            continue;
        const auto* earlier = firstToolCall(*earlierBlocks, *callID);
        if (!earlier)
            continue;
        if (auto timing = timingFrom(*earlier, timestamp, updatedAt))
            recoveredTiming.insert(i, *timing);
    }
}
