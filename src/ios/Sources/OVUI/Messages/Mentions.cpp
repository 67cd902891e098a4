#include "Messages/Mentions.h"

#include "Messages/MessageHeader.h"
#include "Room/ChatRoom.h"
#include "Store/Draft.h"
#include "Text/Graphemes.h"
#include "Wire/WireNames.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

//! The id up to its first ":"; the whole id without one.
QString prefixOf(const QString& user) {
    const qsizetype colon = user.indexOf(u':');
    return colon < 0 ? user : user.left(colon);
}

std::optional<ChatMessage> findMessage(const ChatRoom& room, const QString& id) {
    const QList<ChatMessage> messages = room.messages();
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const ChatMessage& message) { return message.id == id; });
    return found == messages.end() ? std::nullopt : std::optional(*found);
}

JSONObject userIDs(const QStringList& ids) {
    JSONArray array;
    for (const QString& id : ids)
        array.append(id);
    return JSONObject{{QStringLiteral("user_ids"), array}};
}

} // namespace

namespace Mentions {

QString token(const ChatRoom& room, const QString& user) {
    const QString prefix = prefixOf(user);
    for (auto member = room.members.keyBegin(); member != room.members.keyEnd(); ++member)
        if (*member != user && member->startsWith(prefix + u':'))
            return user;
    return prefix;
}

QList<ChatMention> candidates(const ChatRoom& room, const QString& excluding,
                              const QString& query) {
    static const QRegularExpression valid(QStringLiteral("^@[^:\\s]+:[^\\s]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QHash<QString, int> groups;
    for (auto member = room.members.keyBegin(); member != room.members.keyEnd(); ++member)
        ++groups[prefixOf(*member)];
    QList<ChatMention> found;
    // The members map is ordered by user id already.
    for (auto member = room.members.cbegin(); member != room.members.cend(); ++member) {
        const QString& id = member.key();
        if (id == excluding || !valid.match(id).hasMatch())
            continue;
        const QString prefix = prefixOf(id);
        const QString name =
            member.value().isEmpty() || member.value() == id ? prefix.mid(1) : member.value();
        if (!query.isEmpty() && !id.contains(query, Qt::CaseInsensitive) &&
            !name.contains(query, Qt::CaseInsensitive))
            continue;
        found.append(ChatMention{id, name, groups.value(prefix) == 1 ? prefix : id});
    }
    return found;
}

std::optional<QString> query(const Draft& draft, std::optional<qsizetype> cursor) {
    const QString prefix = cursor ? graphemePrefix(draft.text(), *cursor) : draft.text();
    const qsizetype at = prefix.lastIndexOf(u'@');
    if (at < 0 || (at > 0 && !prefix.at(at - 1).isSpace()))
        return std::nullopt;
    const QString typed = prefix.mid(at + 1);
    if (std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    return typed;
}

qsizetype insert(Draft& draft, const ChatMention& mention, std::optional<qsizetype> cursor) {
    const QString text = draft.text();
    QString before = cursor ? graphemePrefix(text, *cursor) : text;
    const QString after = text.mid(before.size());
    if (query(draft, cursor))
        before.truncate(before.lastIndexOf(u'@'));
    if (!before.isEmpty() && !before.back().isSpace())
        before += u' ';
    before += mention.token + u' ';
    const qsizetype offset = graphemeCount(before);
    draft.setText(before + after);
    if (std::none_of(draft.inlineMentions.begin(), draft.inlineMentions.end(),
                     [&](const ChatMention& known) { return known.id == mention.id; }))
        draft.inlineMentions.append(mention);
    return offset;
}

Addressed addressed(const Draft& draft, const QString& text, const ChatRoom& room,
                    const QString& user, const std::optional<QString>& leader) {
    Addressed result{text, {}};
    for (const ChatMention& mention : draft.inlineMentions)
        result.ids.append(mention.id);
    std::optional<QString> fallback = draft.mention;
    if (!fallback && draft.inlineMentions.isEmpty() && !draft.reply)
        fallback = leader;
    std::optional<QString> replied;
    if (draft.reply)
        if (const auto message = findMessage(room, *draft.reply))
            replied = message->sender;
    const auto add = [&](const std::optional<QString>& id, bool isDefault) {
        if (!id || *id == user || result.ids.contains(*id))
            return;
        if (!isDefault && !room.members.contains(*id))
            return;
        result.text = token(room, *id) + u' ' + result.text;
        result.ids.append(*id);
    };
    add(fallback, true);
    add(replied, false);
    return result;
}

void address(const Draft& draft, QString& text, JSONObject& extra, const ChatRoom& room,
             const QString& user, const std::optional<QString>& leader) {
    if (!draft.edit) {
        const Addressed result = addressed(draft, text, room, user, leader);
        text = result.text;
        if (!result.ids.isEmpty())
            extra.insert(wire::key::mentions, userIDs(result.ids));
        return;
    }
    extra = ChatMessage::editContent(*draft.edit, text);
    const auto edited = findMessage(room, *draft.edit);
    const QStringList previous = edited ? mentionedUsers(*edited) : QStringList();
    const QStringList targets = draft.targets();
    if (!targets.isEmpty() || !previous.isEmpty()) {
        JSONObject content = *extra.value(wire::key::newContent).object();
        content.insert(wire::key::mentions, userIDs(targets));
        extra.insert(wire::key::newContent, content);
        QStringList added;
        for (const QString& id : targets)
            if (!previous.contains(id))
                added.append(id);
        extra.insert(wire::key::mentions, userIDs(added));
    }
    text = QStringLiteral("* ") + text;
}

void beginEditing(Draft& draft, const ChatMessage& message, const ChatRoom& room,
                  const QString& user) {
    if (!draft.canBeginEditing())
        return;
    if (!draft.text().isEmpty() || draft.mention || draft.reply)
        draft.beforeEdit =
            Draft::BeforeEdit{draft.text(), draft.inlineMentions, draft.mention, draft.reply};
    QStringList parts{message.body};
    for (const QString& id : missing(message, room))
        if (room.members.contains(id) && id != user)
            parts.append(id);
    draft.setText(parts.join(u' '));
    draft.edit = message.id;
    draft.reply.reset();
    draft.mention.reset();
    const QStringList mentioned = mentionedUsers(message);
    QList<ChatMention> rebuilt;
    for (ChatMention candidate : candidates(room, user, QString())) {
        if (!mentioned.contains(candidate.id))
            continue;
        if (!standsAsWord(draft.text(), candidate.token)) {
            if (!standsAsWord(draft.text(), candidate.id))
                continue;
            candidate.token = candidate.id;
        }
        rebuilt.append(candidate);
    }
    draft.inlineMentions = rebuilt;
}

QStringList missing(const ChatMessage& message, const ChatRoom& room) {
    QStringList result;
    QStringList seen;
    for (const QString& id : mentionedUsers(message)) {
        if (seen.contains(id))
            continue;
        seen.append(id);
        if (!standsAsWord(message.body, token(room, id)) && !standsAsWord(message.body, id))
            result.append(id);
    }
    return result;
}

std::optional<qsizetype> characterOffset(const QString& text, qsizetype utf16) {
    if (utf16 < 0 || utf16 > text.size())
        return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(utf16);
    if (!finder.isAtBoundary())
        return std::nullopt;
    return graphemeCount(text.left(utf16));
}

qsizetype utf16Offset(const QString& text, qsizetype characters) {
    return graphemePrefix(text, characters).size();
}

} // namespace Mentions
