#include "Room/ChatRoom.h"

#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

//! The newest message by time of last change, the first in order on ties.
const ChatMessage* newest(const QList<const ChatMessage*>& candidates) {
    const ChatMessage* best = nullptr;
    for (const auto* message : candidates) {
        if (!best || message->updatedAt > best->updatedAt)
            best = message;
    }
    return best;
}

QList<const ChatMessage*> pointers(const QList<ChatMessage>& messages) {
    QList<const ChatMessage*> result;
    result.reserve(messages.size());
    for (const auto& message : messages)
        result.append(&message);
    return result;
}

//! A thread reply whose latest event is its own (no edit applies).
bool isUneditedThreadReply(const ChatMessage& message) {
    return message.threadID() && message.latestID == message.id;
}

bool isReminderFor(const ChatMessage& message, const QString& user) {
    const auto* reminder = content::object(message.content, wire::key::assistantReminder);
    return content::isNonEmptyObject(reminder) &&
           content::string(*reminder, u"recipient"_s) == user &&
           content::string(*reminder, u"title"_s) && content::string(message.content, u"body"_s);
}

bool mentions(const ChatMessage& message, const QString& user) {
    const auto* mentions = content::object(message.content, wire::key::mentions);
    return content::isNonEmptyObject(mentions) &&
           mentions->value("user_ids").strings().contains(user);
}

} // namespace

std::optional<QString> ChatRoom::latestEventID() const {
    if (!m_cachedMessages) {
        const auto list = messages();
        const auto* message = newest(pointers(list));
        return message ? std::optional<QString>(message->latestID) : std::nullopt;
    }
    const QList<ChatMessage>& list = m_cachedMessages->messages;
    auto& index = m_cachedMessages->newest;
    if (!index) {
        const auto* message = newest(pointers(list));
        index = message ? message - list.constData() : -1;
    }
    return *index < 0 ? std::nullopt : std::optional<QString>(list.at(*index).latestID);
}

std::optional<QString> ChatRoom::receiptEventID() const {
    const auto list = messages();
    auto candidates = pointers(list);
    candidates.removeIf([](const ChatMessage* message) { return isUneditedThreadReply(*message); });
    if (const auto* message = newest(candidates))
        return message->latestID;
    return latestEventID();
}

bool ChatRoom::isUnread(const ChatMessage& message, const QString& user) const {
    if (user.isEmpty() || message.sender == user || message.sender.isEmpty())
        return false;
    if (!fullyRead)
        return true;
    const auto marker = m_events.constFind(*fullyRead);
    if (marker == m_events.cend())
        return true;
    return marker->timestamp() < double(message.updatedAt);
}

QList<ChatMessage> ChatRoom::reminders(const QString& user) const {
    QList<ChatMessage> result;
    if (unread < 1 || user.isEmpty())
        return result;
    for (const auto& message : messages()) {
        if (isReminderFor(message, user) && isUnread(message, user))
            result.append(message);
    }
    return result;
}

std::optional<QString> ChatRoom::latestMention(const QString& user) const {
    const auto list = messages();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (mentions(*it, user) && isUnread(*it, user))
            return it->id;
    }
    return std::nullopt;
}

qint64 ChatRoom::lastActivity() const {
    const auto list = messages();
    const auto* message = newest(pointers(list));
    return message ? message->updatedAt : 0;
}
