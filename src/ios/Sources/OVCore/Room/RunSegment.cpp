/*
 * Cuts a message's blocks into segments for display. Neighbouring thinking and tool blocks fold
 * into one RunProcess, and any other block stands alone and closes the process before it. A call
 * reported again after such a block therefore starts a step in a new process.
 */
#include "Room/ChatMessage.h"
#include "Room/RunContent.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

bool isProcessBlock(const JSONObject& block) {
    const auto type = content::string(block, u"type"_s);
    if (type == QStringLiteral("thinking") || type == QStringLiteral("tool_call"))
        return true;
    if (type != QStringLiteral("card"))
        return false;
    const auto* payload = content::object(block, u"payload"_s);
    return content::isNonEmptyObject(payload) &&
           (content::string(*payload, u"type"_s) == QStringLiteral("tool_call") ||
            content::string(*payload, u"tool_name"_s));
}

void overlay(JSONObject& data, const JSONObject& keys) {
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        data.insert(it.key(), it.value());
}

// Reports sharing a call id get the same step id and merge. Thinking blocks, and calls without an
// id, are told apart by message and position, as in "event:m1:3".
QString stepID(const JSONObject& block, const JSONObject& data, const QString& message, int index) {
    const auto call = content::string(data, u"tool_call_id"_s);
    if (call && !call->isEmpty() && content::string(block, u"type"_s) != QStringLiteral("thinking"))
        return u"call:"_s + *call;
    return u"event:%1:%2"_s.arg(message).arg(index);
}

} // namespace

QList<RunSegment> ChatMessage::segments() const {
    return segments(blocks());
}

QList<RunSegment> ChatMessage::segments(const QList<JSONObject>& list) const {
    QList<RunSegment> result;
    for (int i = 0; i < list.size(); ++i) {
        const JSONObject& block = list[i];
        // An end sets the status of every process so far, not just the last. Normal ends then
        // vanish, while a cancelled or failed end goes on to become a segment of its own.
        if (const auto end = runEndOf(block)) {
            for (auto& segment : result) {
                if (segment.process)
                    segment.process->status = runEndStatus(*end);
            }
            if (endsCompleted(*end))
                continue;
        }
        if (!isProcessBlock(block)) {
            result.append({i, block, std::nullopt});
            continue;
        }
        // The payload is laid over the block and the recovered timing over both, so the timing has
        // the last word. Its index fits only if `list` is what blocks() returns.
        JSONObject data = block;
        if (const auto* payload = content::object(block, u"payload"_s))
            overlay(data, *payload);
        if (const auto timing = recoveredTiming.constFind(i); timing != recoveredTiming.cend())
            overlay(data, *timing);
        const RunProcess::Step step{stepID(block, data, id, i), data};
        if (!result.isEmpty() && result.last().process) {
            result.last().process->append(step);
        } else {
            RunProcess process;
            process.append(step);
            result.append({i, data, process});
        }
    }
    return result;
}
