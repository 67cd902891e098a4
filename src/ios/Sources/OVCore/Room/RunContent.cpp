/*
 * Reads an agent run out of message content and decides what the message is: still streaming,
 * ended and how, a final answer, a published reply, a task assignment. The blocks come through
 * runBlocksOf, which drops elements that are no objects, so block indices count in that filtered
 * list. RunFacts reads the blocks once and hands them to segments; the finalAnswer and
 * publishedRunReply overloads that take a list allow the same reuse. recoverToolTiming fills
 * recoveredTiming, which segments lays over the blocks, so it has to run before segments are
 * built.
 */
#include "Room/RunContent.h"

#include "Room/ChatMessage.h"
#include "Room/MessageAttachment.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

//! Both "started_at" and "finished_at" numbers, start before finish.
bool hasValidTiming(const JSONObject& block) {
    // A missing number fails, and so does a span of no length: 5 to 5 is invalid, 5 to 6 is valid.
    const auto start = block.value(u"started_at"_s).number();
    const auto finish = block.value(u"finished_at"_s).number();
    return start && finish && *start < *finish;
}

bool isToolCall(const JSONObject& block) {
    return content::string(block, u"type"_s) == QStringLiteral("tool_call");
}

// Elements that are no objects are passed over. When several calls share the id, the first in
// array order wins.
const JSONObject* firstToolCall(const JSONArray& blocks, const QString& callID) {
    for (const auto& element : blocks) {
        const auto* block = element.object();
        if (block && isToolCall(*block) && content::string(*block, u"tool_call_id"_s) == callID)
            return block;
    }
    return nullptr;
}

// Finds timing for a call from its report in an earlier state of the message. Valid numbers there
// are copied; otherwise a call that was still running or pending is taken to span from sending to
// the last edit. With sent 1000 and edited 4000 it gets 1000 to 4000, marked as estimated. Any
// other status gives no ground for an estimate.
std::optional<JSONObject> timingFrom(const JSONObject& earlier, qint64 sent, qint64 edited) {
    if (hasValidTiming(earlier)) {
        JSONObject timing;
        // Copying only the keys that are present keeps an existing estimate mark and adds none to
        // measured times.
        for (const char* key : {"started_at", "finished_at", "timing_estimated"}) {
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

bool isTextBlock(const JSONObject& block) {
    return content::string(block, u"type"_s) == QStringLiteral("text");
}

//! A text block that is finished and holds more than white space.
bool isFinishedText(const JSONObject& block) {
    return isTextBlock(block) && !content::isTrue(block, u"isStreaming"_s) &&
           content::hasText(content::string(block, u"text"_s).value_or(QString()));
}

bool startsWithReplyTransaction(const JSONObject& content) {
    const auto txn = content::string(content, wire::key::replyTxn);
    return txn && (txn->startsWith(u"task-reply:"_s) || txn->startsWith(u"matrix-reply:"_s));
}

// Indexed by the numeric value of RunEnd, so the order must stay that of the enum: Completed 0,
// Quiet 1, Cancelled 2, Failed 3. A new end needs an entry here and a higher loop bound in
// runEndFromRawValue.
const QString kRawEnds[] = {u"completed"_s, u"quiet"_s, u"cancelled"_s, u"failed"_s};

} // namespace

QString rawValue(RunEnd end) {
    return kRawEnds[int(end)];
}

std::optional<RunEnd> runEndFromRawValue(const QString& raw) {
    for (int i = 0; i < 4; ++i) {
        if (kRawEnds[i] == raw)
            return RunEnd(i);
    }
    return std::nullopt;
}

QString runEndStatus(RunEnd end) {
    switch (end) {
    case RunEnd::Cancelled:
        return u"stopped"_s;
    case RunEnd::Failed:
        return u"failed"_s;
    default:
        return u"completed"_s;
    }
}

// A run going from running to stopping to stopped climbs 0, 1, 2. Stopped and completed both rank
// 2, so under the strictly higher rule the first final status stays.
int executionPhaseRank(const std::optional<QString>& status) {
    if (!status)
        return -1;
    if (*status == u"running"_s)
        return 0;
    if (*status == u"stopping"_s)
        return 1;
    static const QStringList final{u"stopped"_s, u"completed"_s, u"failed"_s, u"unavailable"_s};
    return final.contains(*status) ? 2 : -1;
}

std::optional<RunEnd> runEndOf(const JSONObject& block) {
    if (block.isEmpty())
        return std::nullopt;
    const auto type = content::string(block, u"type"_s);
    if (type != QStringLiteral("end") && type != QStringLiteral("error"))
        return std::nullopt;
    std::optional<QString> kind;
    // A "kind" on the block itself decides, even when it is no string; the payload is consulted
    // only when the block has no such key.
    if (block.contains(u"kind"_s)) {
        kind = content::string(block, u"kind"_s);
    } else if (const auto* payload = content::object(block, u"payload"_s)) {
        kind = content::string(*payload, u"kind"_s);
    }
    // An error block cannot report a completed run, so that pairing counts as no end. An unknown
    // kind also gives none, through runEndFromRawValue.
    if (!kind || (type == QStringLiteral("error") && *kind == QStringLiteral("completed")))
        return std::nullopt;
    return runEndFromRawValue(*kind);
}

QList<JSONObject> runBlocksOf(const JSONObject& content) {
    QList<JSONObject> result;
    const auto* run = content::object(content, wire::key::run);
    // Content without a run object, or of another version, gives an empty list, which callers see
    // just like a run without blocks.
    if (!run || content::string(*run, u"version"_s) != QStringLiteral("1"))
        return result;
    if (const auto* blocks = content::array(*run, u"blocks"_s)) {
        for (const auto& element : *blocks) {
            if (const auto* block = element.object())
                result.append(*block);
        }
    }
    return result;
}

std::optional<QString> ChatMessage::runID() const {
    return relations.read(content, [](const Relations& r) { return r.run(); });
}

QList<JSONObject> ChatMessage::blocks() const {
    return runBlocksOf(content);
}

RunFacts::RunFacts(const ChatMessage& message)
    : runID(message.runID()), blocks(message.blocks()), streaming(message.streaming()),
      threadID(message.threadID()), attachment(attachmentName(message)),
      execution(message.execution()),
      progressOnly(content::isTrue(message.content, wire::key::progressOnly)),
      hasApproval(message.content.contains(wire::key::approval)),
      msgtype(content::string(message.content, u"msgtype"_s).value_or(QString())) {
    // Read before the early return below, so a message without a run id still keeps its
    // supplement.
    if (const auto* run = content::object(message.content, wire::key::run);
        content::isNonEmptyObject(run))
        supplement = content::string(*run, u"supplement_event_id"_s);
    if (!this->run() || blocks.isEmpty())
        return;
    // Each end found overwrites the one before: a cancelled end followed by a completed one leaves
    // Completed.
    for (const auto& block : std::as_const(blocks)) {
        if (const auto found = runEndOf(block))
            end = found;
    }
    // Passes the blocks already read, which spares segments a second pass over the content.
    segments = message.segments(blocks);
}

// Signs of streaming are tried in turn, but a stopped message is never streaming, whatever its
// content still says. A live entry counts by its presence alone: any value but null will do.
bool ChatMessage::streaming() const {
    if (stopped)
        return false;
    // Literal keys, not C strings: this runs for every message of every conversation build.
    for (const QString& key : {wire::key::streaming, wire::key::matrixStreaming, u"streaming"_s}) {
        if (content::isTrue(content, key))
            return true;
    }
    const auto live = content.constFind(wire::key::live);
    if (live != content.cend() && !live->isNull())
        return true;
    // The namespaced status shadows the plain one. If it is present with some other value, a plain
    // "streaming" is not looked at.
    const QString statusKey = content.contains(wire::key::status) ? wire::key::status : u"status"_s;
    const QString status = content::string(content, statusKey).value_or(QString());
    return status == QStringLiteral("streaming") || status == QStringLiteral("in_progress");
}

// Fills in timing for finished tool calls that carry none, by matching them through their call id
// to the message's earlier event. Nothing is done unless both contents belong to the same run.
void ChatMessage::recoverToolTiming(const MatrixEvent& first) {
    const auto run = runID();
    // The estimate spans timestamp to updatedAt, so it needs a positive send time and a later
    // edit.
    if (timestamp <= 0 || timestamp >= updatedAt || !run || run->isEmpty())
        return;
    const auto* earlierRun = content::object(first.content, wire::key::run);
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
        // Only calls that succeeded or failed are filled in. Those with valid timing keep their
        // own, and a call without an id cannot be matched.
        if (!isToolCall(block) || hasValidTiming(block) || !callID || callID->isEmpty() ||
            (status != QStringLiteral("succeeded") && status != QStringLiteral("failed")))
            continue;
        const auto* earlier = firstToolCall(*earlierBlocks, *callID);
        if (!earlier)
            continue;
        // The key is the position in blocks(), the same index segments uses to look the timing up.
        if (auto timing = timingFrom(*earlier, timestamp, updatedAt))
            recoveredTiming.insert(i, *timing);
    }
}

std::optional<JSONObject> ChatMessage::execution() const {
    if (const auto* object = content::object(content, wire::key::execution))
        return *object;
    return std::nullopt;
}

bool ChatMessage::finalAnswer() const {
    return finalAnswer(blocks(), streaming());
}

// Streaming messages and previews are never final. Otherwise the progress-only mark chooses
// between two tests: marked messages are judged by their type, transaction and blocks, the others
// by their body and blocks.
bool ChatMessage::finalAnswer(const QList<JSONObject>& list, bool streaming) const {
    if (streaming || content::isTrue(content, wire::key::answerPreview))
        return false;
    if (content::isTrue(content, wire::key::progressOnly)) {
        if (content::string(content, u"msgtype"_s) != wire::msgtype::text)
            return false;
        const auto txn = content::string(content, wire::key::replyTxn);
        // A reply with this transaction prefix is an answer even if none of its blocks holds
        // finished text.
        if (replyID() && txn && txn->startsWith(u"matrix-reply:"_s))
            return true;
        return std::any_of(list.cbegin(), list.cend(), isFinishedText);
    }
    if (body.isEmpty())
        return false;
    // A body beside nothing but end blocks is no answer. Blocks [end] fail, while [text, end] and
    // an empty list pass.
    return list.isEmpty() || std::any_of(list.cbegin(), list.cend(),
                                         [](const JSONObject& block) { return !runEndOf(block); });
}

bool ChatMessage::publishedRunReply() const {
    return publishedRunReply(blocks(), streaming());
}

// Takes a plain text reply whose blocks are nothing but text and normal ends. [text, quiet end]
// passes; [text, tool call] and [text, failed end] do not. An empty list passes too, as all_of
// holds for no elements.
bool ChatMessage::publishedRunReply(const QList<JSONObject>& list, bool streaming) const {
    if (!startsWithReplyTransaction(content) || !finalAnswer(list, streaming) || stopped ||
        body.isEmpty() || attachmentName(*this) || execution() ||
        content::string(content, u"msgtype"_s) != wire::msgtype::text ||
        content.contains(wire::key::approval))
        return false;
    return std::all_of(list.cbegin(), list.cend(), [](const JSONObject& block) {
        const auto end = runEndOf(block);
        return isTextBlock(block) || (end && endsCompleted(*end));
    });
}

// The notice must name its own sender twice in the channel meta, as sender and as agent, before
// its coordination kind is read.
bool ChatMessage::assistantWake() const {
    if (content::string(content, u"msgtype"_s) != wire::msgtype::notice)
        return false;
    const auto* coordination = content::object(content, wire::key::coordination);
    const auto* meta = content::isNonEmptyObject(coordination)
                           ? content::object(*coordination, u"channel_meta"_s)
                           : nullptr;
    if (!meta || content::string(*meta, u"sender_id"_s) != sender ||
        content::string(*meta, u"agent_matrix_user_id"_s) != sender)
        return false;
    const auto* kind = content::object(*meta, u"teamtarnwick_coordination"_s);
    return kind && content::string(*kind, u"kind"_s) == QStringLiteral("assistant_digest");
}

// Takes the task id from either of two message forms, after dropping leading mentions. "@bot
// TASK_ASSIGNED: T-12 please start" gives "T-12". The match is case sensitive, and a status prefix
// with no word after it gives none.
std::optional<QString> ChatMessage::assignment() const {
    static const QRegularExpression mentions(u"^(?:@\\S+\\s+)+"_s,
                                             QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression status(
        u"^TASK_(COMPLETED|ASSIGNED|REVISION_NEEDED|BLOCKED|INTERRUPTED):\\s*"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression word(u"^\\S+"_s,
                                         QRegularExpression::UseUnicodePropertiesOption);
    // Works on a copy, since remove changes the string in place. Mentions go first because both
    // forms are matched from the start of the text.
    const QString text = QString(body).remove(mentions);
    if (const auto match = status.match(text); match.hasMatch()) {
        const auto id = word.match(text.mid(match.capturedEnd()));
        return id.hasMatch() ? std::optional<QString>(id.captured()) : std::nullopt;
    }
    // "You are assigned task **Login page**: begin" splits into the fixed opening, "Login page"
    // and ": begin". The colon must directly follow the closing marks.
    const QStringList pieces = text.split(u"**"_s);
    if (pieces.size() >= 3 && pieces[0] == QStringLiteral("You are assigned task ") &&
        pieces[2].startsWith(u':'))
        return pieces[1];
    return std::nullopt;
}
