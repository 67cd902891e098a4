/*
 * Turns an agent's chat message into an approval request, works out from the room's messages how
 * that request stands, and writes the person's answer. Approval::from() admits only well-formed
 * pending requests; status() then rescans the messages, using matches() for the agent's word and
 * submittedAnswer() for the person's. answerContent() writes the fields that submittedAnswer() and
 * status() read back, so these must change together. No decision is stored here: it follows from
 * the messages, the caller's clock and the `submitted` flag.
 */
#include "Conversation/Approval.h"

#include "Wire/AgentRuntimes.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the enumerator's value, so the order must follow DecisionStatus; a new status also
// needs the bound in decisionStatusFromRawValue() raised.
const QString kRawStatuses[] = {u"pending"_s,  u"submitted"_s, u"approved"_s, u"rejected"_s,
                                u"answered"_s, u"expired"_s,   u"cancelled"_s};

bool isSettlingApproval(const std::optional<QString>& status) {
    return status == u"approved"_s || status == u"rejected"_s || status == u"expired"_s ||
           status == u"cancelled"_s;
}

// An empty text counts as missing, so callers need to test only the optional.
std::optional<QString> nonEmpty(const JSONObject& object, const QString& key) {
    auto text = content::string(object, key);
    return text && !text->isEmpty() ? text : std::nullopt;
}

//! The event a message answers: its reply target, else an "m.reference" relation.
std::optional<QString> answeredEvent(const ChatMessage& message) {
    if (auto reply = message.replyID())
        return reply;
    const auto* relation = content::object(message.content, wire::key::relatesTo);
    if (!relation || content::string(*relation, u"rel_type"_s) != wire::rel::reference)
        return std::nullopt;
    return content::string(*relation, u"event_id"_s);
}

// A missing key passes, so an answer may leave out its actor or agent, but one that names somebody
// else is refused.
bool absentOrEqual(const JSONObject& object, const QString& key, const QString& expected) {
    return !object.contains(key) || content::string(object, key) == expected;
}

} // namespace

QString rawValue(DecisionStatus status) {
    return kRawStatuses[int(status)];
}

std::optional<DecisionStatus> decisionStatusFromRawValue(const QString& raw) {
    for (int i = 0; i < 7; ++i) {
        if (kRawStatuses[i] == raw)
            return DecisionStatus(i);
    }
    return std::nullopt;
}

// The anchored pattern has to cover the whole text: "a:b" passes only when `colon` is true, and
// "a/b" passes in neither case.
bool isValidIdentifier(const QString& text, bool colon) {
    static const QRegularExpression withColon(
        QRegularExpression::anchoredPattern(u"[A-Za-z0-9_.:-]+"_s));
    static const QRegularExpression withoutColon(
        QRegularExpression::anchoredPattern(u"[A-Za-z0-9_.-]+"_s));
    return !text.isEmpty() && (colon ? withColon : withoutColon).match(text).hasMatch();
}

JSONObject answerMessageContent(const JSONObject& answer, const QString& requestEvent) {
    return {{wire::key::answer, answer},
            {wire::key::relatesTo,
             JSONObject{{wire::key::inReplyTo, JSONObject{{"event_id", requestEvent}}}}}};
}

std::optional<Approval> Approval::from(const ChatMessage& message, const QString& roomID,
                                       const QSet<QString>& agents) {
    const auto* request = content::object(message.content, wire::key::approval);
    if (!agents.contains(message.sender) || !content::isNonEmptyObject(request) ||
        !content::isVersionOne(*request) || content::string(*request, u"status"_s) != u"pending"_s)
        return std::nullopt;
    const auto runtime = nonEmpty(*request, u"runtime"_s);
    const bool structured = content::string(*request, u"reply_format"_s) == wire::key::answer;
    const auto requestID = content::string(*request, u"request_id"_s);
    const auto tool = nonEmpty(*request, u"tool_name"_s);
    // A structured request is answered by a message, so any runtime will do; otherwise the runtime
    // must be one that takes approval commands.
    if (!runtime || (!structured && !agentRuntime::answersApprovals(*runtime)) || !requestID ||
        !isValidIdentifier(*requestID, true) || !tool)
        return std::nullopt;
    const QString context = content::string(*request, u"context_id"_s).value_or(QString());
    // A structured request must have a valid context, because the answer is matched on it.
    // Otherwise the context is checked only for runtimes that need one, and the runtime decides
    // whether colons may occur.
    if (structured ? !isValidIdentifier(context, true)
                   : agentRuntime::approvalNeedsContext(*runtime) &&
                         !isValidIdentifier(context, agentRuntime::contextMayHoldColons(*runtime)))
        return std::nullopt;
    Approval result;
    result.sourceVersion = message.latestID;
    // An empty context still keeps its place: room "r", sender "a", runtime "x" and request "7"
    // give "r/a/x//7".
    result.id = QStringList{roomID, message.sender, *runtime, context, *requestID}.join(u'/');
    result.eventID = message.id;
    result.roomID = roomID;
    result.sender = message.sender;
    result.tool = *tool;
    result.parameters = content::string(*request, u"parameters"_s).value_or(QString());
    result.severity = content::string(*request, u"severity"_s);
    result.riskDetails = content::string(*request, u"risk_details"_s);
    result.runtime = *runtime;
    result.requestID = *requestID;
    result.contextID = context;
    result.expiresAt = request->value(u"expires_at"_s).number();
    result.structuredReply = structured;
    return result;
}

bool Approval::matches(const ChatMessage& message) const {
    const auto* other = content::object(message.content, wire::key::approval);
    return message.sender == sender && content::isNonEmptyObject(other) &&
           content::isVersionOne(*other) && content::string(*other, u"request_id"_s) == requestID &&
           content::string(*other, u"runtime"_s) == runtime &&
           content::string(*other, u"context_id"_s).value_or(QString()) == contextID;
}

bool Approval::expired(qint64 now) const {
    // The deadline itself is already too late: with expiresAt 1000, a `now` of 1000 is expired and
    // 999 is not. A request without a deadline does not expire.
    return expiresAt && *expiresAt <= double(now);
}

DecisionStatus Approval::status(const QList<ChatMessage>& messages, const QString& user,
                                bool submitted, qint64 now) const {
    // Walked from the end of the list, so the last settling word of the agent wins. Copies that
    // still say "pending" are passed over, and a settled status outranks the deadline, the flag
    // and the person's answer below.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (!matches(*it))
            continue;
        const auto word =
            content::string(*content::object(it->content, wire::key::approval), u"status"_s);
        if (isSettlingApproval(word))
            return *decisionStatusFromRawValue(*word);
    }
    if (expired(now))
        return DecisionStatus::Expired;
    if (submitted)
        return DecisionStatus::Submitted;
    // Without the caller's flag, an answer already among the messages still counts as submitted,
    // for example one sent earlier or from another device.
    for (const auto& message : messages) {
        const auto answer = submittedAnswer(message, user, requestID, eventID, sender);
        if (!answer)
            continue;
        const auto word = content::string(*answer, u"answer"_s);
        if (word != u"approved"_s && word != u"rejected"_s)
            continue;
        // submittedAnswer() lets a missing agent_id pass, but a structured request needs kind,
        // context and agent all present and equal.
        if (!structuredReply || (content::string(*answer, u"kind"_s) == u"tool_approval"_s &&
                                 content::string(*answer, u"context_id"_s) == contextID &&
                                 content::string(*answer, u"agent_id"_s) == sender))
            return DecisionStatus::Submitted;
    }
    return DecisionStatus::Pending;
}

QString Approval::command(bool approve) const {
    if (structuredReply)
        return (approve ? u"批准"_s : u"拒绝"_s) + u"请求 "_s + requestID;
    return agentRuntime::approvalCommand(runtime, approve, requestID, contextID);
}

JSONObject Approval::answerContent(bool approve, const QString& actor) const {
    JSONObject answer{{"confirmation_id", requestID},
                      {"answer", approve ? "approved" : "rejected"},
                      {"actor", actor},
                      {"tool_name", tool}};
    // These are the fields status() demands of a structured answer; without them the request would
    // stay Pending after the person has answered.
    if (structuredReply) {
        answer.insert(u"kind"_s, "tool_approval");
        answer.insert(u"context_id"_s, contextID);
        answer.insert(u"agent_id"_s, sender);
    }
    return answerMessageContent(answer, eventID);
}

std::optional<JSONObject> submittedAnswer(const ChatMessage& message, const QString& user,
                                          const QString& request, const QString& event,
                                          const QString& agent) {
    // The sender and the answered event are compared first, so a matching confirmation_id in
    // another person's message, or in a reply to another event, does not count.
    if (message.sender != user || answeredEvent(message) != event)
        return std::nullopt;
    const auto* answer = content::object(message.content, wire::key::answer);
    if (!content::isNonEmptyObject(answer) ||
        content::string(*answer, u"confirmation_id"_s) != request ||
        !absentOrEqual(*answer, u"actor"_s, user) || !absentOrEqual(*answer, u"agent_id"_s, agent))
        return std::nullopt;
    return *answer;
}
