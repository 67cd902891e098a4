#include "Room/ChatRoom.h"

#include "Room/RunContent.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isValidTarget(const JSONValue& element, const QString& sender, const QSet<QString>& seen) {
    const auto* target = element.object();
    if (!target)
        return false;
    const auto agent = content::string(*target, u"agent_id"_s);
    const auto run = content::string(*target, u"run_id"_s);
    return agent && agent->startsWith('@') && agent->contains(':') && *agent != sender &&
           !seen.contains(*agent) && run && content::hasText(*run);
}

//! How many audience members a leading address word names, and the last of them.
QList<QString> namedMembers(const QString& word, const QList<JSONObject>& audience) {
    QList<QString> named;
    for (const auto& member : audience) {
        const auto user = content::string(member, u"user_id"_s);
        if (!user)
            continue;
        const auto display = content::string(member, u"display_name"_s);
        if (word == *user || word == user->section(':', 0, 0) ||
            (display && word.mid(1) == *display))
            named.append(*user);
    }
    return named;
}

} // namespace

QList<ChatRoom::Target> ChatRoom::supplementTargets(const ChatMessage& message) const {
    const auto it = m_events.constFind(message.id);
    if (it == m_events.cend() || it->type != wire::event::groupControl || it->state_key ||
        (it->room_id && *it->room_id != id) || it->sender != message.sender || !it->sender ||
        it->isRedacted())
        return {};
    if (message.latestID != message.id || messageReceipts.removed.contains(message.id))
        return {};
    const JSONObject& content = it->content;
    const auto* targets = content::array(content, u"targets"_s);
    if (!content::isVersionOne(content) ||
        content::string(content, u"action"_s) != QStringLiteral("steer") ||
        !content::hasText(content::string(content, u"body"_s).value_or(QString())) || !targets ||
        targets->isEmpty())
        return {};
    QList<Target> result;
    QSet<QString> seen;
    for (const auto& element : *targets) {
        if (!isValidTarget(element, message.sender, seen))
            return {};
        const auto& target = *element.object();
        const QString agent = *content::string(target, u"agent_id"_s);
        seen.insert(agent);
        result.append({agent, *content::string(target, u"run_id"_s)});
    }
    return result;
}

QList<SupplementReceipt> ChatRoom::supplementReceipts(const ChatMessage& message) const {
    using Kind = SupplementReceipt::Status::Kind;
    const auto& removed = messageReceipts.removed;
    const auto rejections = messageReceipts.rejections.value(message.id);
    const auto evidence = messageReceipts.evidence.value(message.id);
    QList<SupplementReceipt> result;
    for (const auto& target : supplementTargets(message)) {
        SupplementReceipt receipt{target.agent, {Kind::unconfirmed, std::nullopt}, std::nullopt};
        for (auto it = evidence.cbegin(); it != evidence.cend(); ++it) {
            if (!removed.contains(it.key()) && it->run == target.run && it->sender == target.agent)
                receipt = {target.agent, {Kind::accepted, std::nullopt}, it.key()};
        }
        for (auto it = rejections.cbegin(); it != rejections.cend(); ++it) {
            if (!removed.contains(it.key()) && it->agent == target.agent && it->run == target.run)
                receipt = {target.agent, {Kind::rejected, it->reason}, it.key()};
        }
        result.append(receipt);
    }
    return result;
}

QSet<QString> ChatRoom::addressedUsers(const JSONObject& content,
                                       const QList<JSONObject>& audience) {
    if (const auto* mentions = content::object(content, wire::key::mentions)) {
        if (!mentions->isEmpty() && content::isTrue(*mentions, u"room"_s))
            return {};
        const auto users = mentions->value("user_ids").strings();
        return QSet<QString>(users.cbegin(), users.cend());
    }
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString body = content::string(content, u"body"_s).value_or(QString());
    QSet<QString> addressed;
    for (const auto& word : body.split(space, Qt::SkipEmptyParts)) {
        if (!word.startsWith('@'))
            return addressed;
        if (word == QStringLiteral("@room"))
            return {};
        const auto named = namedMembers(word, audience);
        if (named.size() != 1)
            return {};
        addressed.insert(named.first());
    }
    return addressed;
}

std::optional<QString> ChatRoom::readPosition(const QString& user,
                                              const ChatMessage& message) const {
    const auto userPositions = messageReceipts.positions.constFind(user);
    if (userPositions == messageReceipts.positions.cend())
        return std::nullopt;
    const QString thread = message.threadID().value_or(QStringLiteral("main"));
    for (const auto& key : {thread, QString()}) {
        const auto it = userPositions->constFind(key);
        if (it != userPositions->cend())
            return *it;
    }
    return std::nullopt;
}

namespace {

QList<JSONObject> audienceMembers(const JSONArray& members) {
    QList<JSONObject> result;
    for (const auto& element : members) {
        if (const auto* member = element.object())
            result.append(*member);
    }
    return result;
}

} // namespace

QList<MessageReader> ChatRoom::readers(const ChatMessage& message, const QSet<QString>& agents,
                                       const QSet<QString>& humans, bool includeUnconfirmed) const {
    const QString current = message.latestID.isEmpty() ? message.id : message.latestID;
    const auto event = m_events.constFind(message.id);
    const auto& removed = messageReceipts.removed;
    if (event == m_events.cend() || event->isRedacted() ||
        (event->room_id && *event->room_id != id) || removed.contains(message.id) ||
        removed.contains(current))
        return {};
    const auto nameOf = [&](const QString& user) { return members.value(user, user); };

    QMap<QString, MessageReader> confirmed;
    const auto targets = supplementTargets(message);
    const auto evidence = messageReceipts.evidence.value(current);
    for (auto it = evidence.cbegin(); it != evidence.cend(); ++it) {
        const auto& proof = *it;
        if (removed.contains(it.key()) || proof.sender == message.sender)
            continue;
        if (proof.run) {
            const bool addressed =
                std::any_of(targets.cbegin(), targets.cend(), [&](const Target& t) {
                    return t.agent == proof.sender && t.run == *proof.run;
                });
            if (!addressed)
                continue;
            if (targets.size() == 1) {
                confirmed.insert(proof.sender,
                                 {proof.sender, nameOf(proof.sender), proof.read, it.key(), true});
                continue;
            }
        }
        const auto known = confirmed.constFind(proof.sender);
        if (known == confirmed.cend() || !known->read)
            confirmed.insert(proof.sender,
                             {proof.sender, nameOf(proof.sender), proof.read, it.key(), false});
    }

    const auto audience = event->content.constFind(wire::key::readAudience);
    if (audience == event->content.cend()) {
        for (const auto& user : humans) {
            if (user == message.sender || agents.contains(user) || confirmed.contains(user))
                continue;
            if (readPosition(user, message) == current)
                confirmed.insert(user, {user, nameOf(user), true, std::nullopt, false});
        }
        return confirmed.values();
    }

    const auto* object = audience->object();
    const auto* list = object ? content::array(*object, u"members"_s) : nullptr;
    if (!content::isNonEmptyObject(object) || !content::isVersionOne(*object) || !list)
        return {};
    const auto memberObjects = audienceMembers(*list);
    const auto addressed = addressedUsers(event->content, memberObjects);
    QList<MessageReader> result;
    QSet<QString> seen;
    for (const auto& member : memberObjects) {
        const auto user = content::string(member, u"user_id"_s);
        if (!user || !user->startsWith('@') || *user == message.sender ||
            (!addressed.isEmpty() && !addressed.contains(*user)) || seen.contains(*user))
            continue;
        seen.insert(*user);
        const QString name = content::string(member, u"display_name"_s).value_or(nameOf(*user));
        if (const auto known = confirmed.constFind(*user); known != confirmed.cend()) {
            result.append({*user, name, known->read, known->receiptID, known->acceptedSupplement});
            continue;
        }
        const QString kind = content::string(member, u"kind"_s).value_or(QString());
        const bool person = kind != QStringLiteral("agent") && !agents.contains(*user) &&
                            (kind == QStringLiteral("human") || humans.contains(*user));
        if (!person) {
            if (includeUnconfirmed)
                result.append({*user, name, false, std::nullopt, false});
            continue;
        }
        result.append({*user, name, personHasRead(*user, message, current), std::nullopt, false});
    }
    return result;
}

bool ChatRoom::personHasRead(const QString& user, const ChatMessage& message,
                             const QString& current) const {
    const auto position = readPosition(user, message);
    if (position == current)
        return true;
    if (current != message.id)
        return false;
    const auto marker = position ? m_events.constFind(*position) : m_events.cend();
    const double seen = marker == m_events.cend() ? 0 : marker->timestamp();
    return double(message.timestamp) < seen;
}

namespace {

bool answers(const ChatMessage& reply, const ChatMessage& asked) {
    if (reply.threadID() != asked.threadID())
        return false;
    if (const auto target = reply.replyID(); target && *target != asked.id)
        return false;
    const auto& content = reply.content;
    return content.contains(wire::key::execution) || reply.stopped || reply.runID() ||
           content.contains(wire::key::run) ||
           (content::string(content, u"msgtype"_s) == wire::msgtype::text && !reply.body.isEmpty());
}

bool executes(const ChatMessage& message, const ChatMessage& asked) {
    const auto* execution = content::object(message.content, wire::key::execution);
    if (!content::isNonEmptyObject(execution))
        return false;
    const auto run = content::string(*execution, u"run_id"_s);
    return run && (*run == asked.id || *run == asked.latestID);
}

} // namespace

std::optional<ChatMessage> ChatRoom::awaitingAssistantReply(const QList<ChatMessage>& messages,
                                                            const QString& user,
                                                            const QSet<QString>& agents) const {
    const auto last = std::find_if(messages.crbegin(), messages.crend(),
                                   [&](const ChatMessage& m) { return m.sender == user; });
    if (last == messages.crend())
        return std::nullopt;
    const ChatMessage& asked = *last;
    if (content::string(asked.content, u"msgtype"_s) != wire::msgtype::text ||
        asked.content.contains(wire::key::answer))
        return std::nullopt;
    QSet<QString> confirming;
    for (const auto& reader : readers(asked, agents, {}, false)) {
        if (reader.read && agents.contains(reader.id))
            confirming.insert(reader.id);
    }
    if (confirming.isEmpty())
        return std::nullopt;
    for (auto it = last.base(); it != messages.cend(); ++it) {
        if (confirming.contains(it->sender) && answers(*it, asked))
            return std::nullopt;
    }
    for (const auto& message : this->messages()) {
        if (confirming.contains(message.sender) && executes(message, asked))
            return std::nullopt;
    }
    return asked;
}
