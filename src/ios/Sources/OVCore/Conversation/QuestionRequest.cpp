/*
 * Reads ask-user requests out of agent messages, tells whether each one is still open and builds
 * the answer to it. parse hands each run block to requestFrom, which collects the questions and
 * drops the whole request if one of them is malformed. The ids stored there are what settlement,
 * status and response later match against, so a request should come from parse, which also fills
 * in the room. Time is passed in as `now` in milliseconds, and no state changes after parsing.
 */
#include "Conversation/QuestionRequest.h"

#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double kDefaultWindow = 1800000; // 30 minutes

std::optional<QString> nonEmpty(const JSONObject& object, const QString& key) {
    auto text = content::string(object, key);
    return text && !text->isEmpty() ? text : std::nullopt;
}

// A repeated id collapses in the set: ids a, b, a give 2 against 3 items. An empty list passes.
template <class T> bool distinctIDs(const QList<T>& items) {
    QSet<QString> ids;
    for (const auto& item : items)
        ids.insert(item.id);
    return ids.size() == items.size();
}

std::optional<HumanQuestion::Option> optionFrom(const JSONValue& value) {
    const auto* object = value.object();
    const auto id = object ? nonEmpty(*object, u"id"_s) : std::nullopt;
    const auto label = object ? nonEmpty(*object, u"label"_s) : std::nullopt;
    if (!id || !label)
        return std::nullopt;
    return HumanQuestion::Option{*id, *label, content::string(*object, u"description"_s),
                                 content::isTrue(*object, u"recommended"_s)};
}

std::optional<HumanQuestion> questionFrom(const JSONValue& value, qsizetype position) {
    const auto* object = value.object();
    if (!content::isNonEmptyObject(object))
        return std::nullopt;
    const auto text = nonEmpty(*object, u"question"_s);
    if (!text)
        return std::nullopt;
    HumanQuestion question;
    if (const auto* options = content::array(*object, u"options"_s)) {
        for (const auto& element : *options) {
            // An unreadable option is left out and the question survives, whereas a repeated
            // option id below rejects the question.
            if (auto option = optionFrom(element))
                question.options.append(*option);
        }
    }
    if (!distinctIDs(question.options))
        return std::nullopt;
    // Without an id the question takes its position, "0" for the first. If another question names
    // that same id itself, the distinctness check in questionsOf refuses the request.
    question.id = content::string(*object, u"id"_s).value_or(QString::number(position));
    question.text = *text;
    question.multiSelect = content::isTrue(*object, u"multi_select"_s);
    return question;
}

std::optional<QList<HumanQuestion>> questionsOf(const JSONObject& block) {
    const auto* list = content::array(block, u"questions"_s);
    // A block without a "questions" list is read as a single question itself, with "question" and
    // "options" directly on the block.
    const JSONArray values = list ? *list : JSONArray{JSONValue(block)};
    QList<HumanQuestion> questions;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto question = questionFrom(values[i], i);
        if (!question)
            return std::nullopt;
        questions.append(*question);
    }
    // Answers are looked up by question id, so two questions sharing an id would receive the same
    // choice.
    if (questions.isEmpty() || !distinctIDs(questions))
        return std::nullopt;
    return questions;
}

QMap<QString, QSet<QString>> preselection(const JSONObject& block,
                                          const QList<HumanQuestion>& questions) {
    QMap<QString, QSet<QString>> choices;
    // Requests of this tool open with nothing chosen, even when an option is marked as
    // recommended.
    if (content::string(block, u"tool_name"_s) == u"select_team_admin"_s)
        return choices;
    for (const auto& question : questions) {
        for (const auto& option : question.options) {
            // Takes just the first recommended option, for multi-select questions too, so the
            // preselection is valid for both kinds.
            if (option.recommended) {
                choices.insert(question.id, {option.id});
                break;
            }
        }
    }
    return choices;
}

std::optional<QuestionRequest> requestFrom(const ChatMessage& message, const JSONObject& block,
                                           int index) {
    // A missing status counts as pending; a status that is present must be exactly "pending".
    // Settled blocks therefore yield no request and are found by settlement instead.
    if (content::string(block, u"type"_s) != u"confirmation"_s ||
        (block.contains(u"status"_s) && content::string(block, u"status"_s) != u"pending"_s))
        return std::nullopt;
    const auto requestID = nonEmpty(block, u"confirmation_id"_s);
    const auto questions = requestID ? questionsOf(block) : std::nullopt;
    if (!questions)
        return std::nullopt;
    QuestionRequest request;
    request.sourceVersion = message.latestID;
    request.blockIndex = index;
    const auto expires = block.value(u"expires_at"_s).number();
    // Zero or a negative number means no expiry. The deadline below then falls back to the message
    // time plus the window: a timestamp of 1000000 gives 2800000. expired() looks at `expiresAt`
    // alone, so that fallback never makes a request expire.
    if (expires && *expires > 0)
        request.expiresAt = expires;
    request.responseDeadline =
        request.expiresAt.value_or(double(message.timestamp) + kDefaultWindow);
    request.initialChoices = preselection(block, *questions);
    request.requestID = *requestID;
    request.eventID = message.id;
    request.sender = message.sender;
    request.questions = *questions;
    request.requestedOf = content::string(block, u"requested_of"_s);
    return request;
}

//! The chosen options of one question in its option order; none when the choice is invalid.
std::optional<QList<HumanQuestion::Option>>
chosenOptions(const HumanQuestion& question, const QSet<QString>& chosen, const QString& text) {
    QList<HumanQuestion::Option> result;
    for (const auto& option : question.options) {
        if (chosen.contains(option.id))
            result.append(option);
    }
    // Option ids are distinct, so each chosen id matches at most one option, and a smaller result
    // means an unknown id: choosing a and x from options a and b gives 1 against 2. More than one
    // choice needs multi-select, and an empty choice needs custom text.
    if (result.size() != chosen.size() || (!question.multiSelect && chosen.size() > 1) ||
        (chosen.isEmpty() && text.isEmpty()))
        return std::nullopt;
    return result;
}

} // namespace

QList<QuestionRequest> QuestionRequest::parse(const ChatMessage& message, const QString& roomID,
                                              const QSet<QString>& agents) {
    QList<QuestionRequest> result;
    // Confirmation blocks from senders outside `agents` are ignored, whatever they contain.
    if (!agents.contains(message.sender))
        return result;
    const auto blocks = message.blocks();
    for (int i = 0; i < blocks.size(); ++i) {
        if (auto request = requestFrom(message, blocks[i], i)) {
            request->roomID = roomID;
            result.append(*request);
        }
    }
    return result;
}

bool QuestionRequest::expired(qint64 now) const {
    // The deadline itself already counts as expired. Without `expiresAt` the request stays open
    // until something settles it.
    return expiresAt && *expiresAt <= double(now);
}

bool QuestionRequest::canAnswer(const QString& user, bool admin) const {
    // The asking agent cannot answer its own request. A request addressed to someone else is left
    // to admins, and an unaddressed one is open to every other user.
    if (user.isEmpty() || user == sender)
        return false;
    if (requestedOf && !requestedOf->isEmpty() && *requestedOf != user)
        return admin;
    return true;
}

std::optional<DecisionStatus>
QuestionRequest::settlement(const QList<ChatMessage>& messages) const {
    // Walks from the end of the list, so the last message that settles the request wins. Only the
    // asking agent's own blocks count, because another agent could use the same confirmation id.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->sender != sender)
            continue;
        for (const auto& block : it->blocks()) {
            const QString status = content::string(block, u"status"_s).value_or(QString());
            if (content::string(block, u"type"_s) == u"confirmation"_s &&
                content::string(block, u"confirmation_id"_s) == requestID &&
                (status == u"answered"_s || status == u"expired"_s || status == u"cancelled"_s))
                return decisionStatusFromRawValue(status);
        }
    }
    return std::nullopt;
}

DecisionStatus QuestionRequest::status(const QList<ChatMessage>& messages, const QString& user,
                                       bool submitted, qint64 now) const {
    // The order sets the precedence: the agent's settlement beats expiry, and expiry beats an
    // answer that was submitted but not yet settled.
    if (const auto settled = settlement(messages))
        return *settled;
    if (expired(now))
        return DecisionStatus::Expired;
    if (submitted)
        return DecisionStatus::Submitted;
    // Finds an answer already among the messages when the caller's `submitted` flag is not set. An
    // answer without a kind still counts if it carries an answer text.
    for (const auto& message : messages) {
        const auto answer = submittedAnswer(message, user, requestID, eventID, sender);
        if (answer && (content::string(*answer, u"kind"_s) == u"ask_user"_s ||
                       (!answer->contains(u"kind"_s) && content::string(*answer, u"answer"_s))))
            return DecisionStatus::Submitted;
    }
    return DecisionStatus::Pending;
}

std::optional<QuestionRequest::Response>
QuestionRequest::response(const QHash<QString, QSet<QString>>& selected,
                          const QHash<QString, QString>& custom, const QString& actor,
                          qint64 now) const {
    if (expired(now))
        return std::nullopt;
    QStringList lines;
    JSONArray responses;
    for (const auto& question : questions) {
        const QString text = custom.value(question.id).trimmed();
        const auto options = chosenOptions(question, selected.value(question.id), text);
        // One unacceptable choice refuses the whole answer, so a partial reply is never built.
        if (!options)
            return std::nullopt;
        QStringList parts;
        JSONArray ids;
        for (const auto& option : *options) {
            parts.append(option.label);
            ids.append(option.id);
        }
        if (!text.isEmpty())
            parts.append(text);
        // Each question gives one line: options A and B with the custom text c become "A；B；c". The
        // same choice goes into `responses` as option ids, so labels are for reading and ids for
        // matching.
        lines.append(parts.join(u"；"_s));
        responses.append(JSONObject{{"id", question.id}, {"selected", ids}, {"custom", text}});
    }
    const QString body = u"【干预答复】\n"_s + lines.join(u'\n');
    const JSONObject answer{{"kind", "ask_user"}, {"confirmation_id", requestID},
                            {"agent_id", sender}, {"actor", actor},
                            {"answer", body},     {"responses", responses}};
    return Response{body, answerMessageContent(answer, eventID)};
}
