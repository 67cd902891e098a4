/*
 * Builds the message a room shows from its first event and newest edit, and handles what is
 * dropped from its text for display. `shown` settles the content first, because the body and the
 * relations are both derived from it; the id accessors then read those kept relations. Separately,
 * `redundantAssistantRecipient` finds the other party of a two-party chat, and
 * `hidingAssistantAddress` takes a recipient and cuts a leading address to it from the text.
 */
#include "Room/ChatMessage.h"

#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

//! An edit never moves a message into or out of a reply or thread.
void keepRelation(JSONObject& content, const JSONObject& first) {
    const auto relation = first.constFind(wire::key::relatesTo);
    if (relation != first.cend())
        content.insert(wire::key::relatesTo, *relation);
    else if (content.contains(wire::key::relatesTo))
        content.remove(wire::key::relatesTo);
}

} // namespace

ChatMessage ChatMessage::shown(const MatrixEvent& first, const MatrixEvent* edit) {
    // Callers must pass a first event that has an id and an edit whose new content is an object,
    // since both are dereferenced here.
    JSONObject content =
        edit ? *content::object(edit->content, wire::key::newContent) : first.content;
    // Must precede building the message: `replyDisplayBody` strips the quote only if the content
    // carries the explicit reply relation.
    if (edit)
        keepRelation(content, first.content);
    // Braced initialisers run in order, so the body is read from `content` before `content` is
    // moved into its member. Reordering the fields could break that.
    ChatMessage message{*first.event_id,
                        first.sender.value_or(QString()),
                        toMilliseconds(first.timestamp()),
                        replyDisplayBody(content),
                        edit ? edit->id() : *first.event_id,
                        toMilliseconds(edit ? edit->timestamp() : first.timestamp()),
                        false,
                        {},
                        std::move(content),
                        // Unedited, the message shows the first event's very content.
                        first.relations};
    // The relations copied above belong to the first event's content; with an edit they may not
    // match and are then read again.
    message.keepRelations();
    if (edit)
        message.recoverToolTiming(first);
    return message;
}

std::optional<QString> ChatMessage::replyID() const {
    return relations.read(content, [](const Relations& r) { return r.reply(); });
}

std::optional<QString> ChatMessage::threadID() const {
    return relations.read(content, [](const Relations& r) { return r.thread(); });
}

std::optional<QString> ChatMessage::explicitReplyID() const {
    return relations.read(content, [](const Relations& r) { return r.explicitReply(); });
}

JSONObject ChatMessage::editContent(const QString& event, const QString& text) {
    return {
        {wire::key::relatesTo, JSONObject{{"rel_type", wire::rel::replace}, {"event_id", event}}},
        {wire::key::newContent, JSONObject{{"msgtype", wire::msgtype::text}, {"body", text}}}};
}

std::optional<QString> explicitReply(const JSONObject& content) {
    return Relations(content).explicitReply();
}

QString replyDisplayBody(const JSONObject& content) {
    QString body = content::string(content, u"body"_s).value_or(QString());
    // Most bodies are no quote: their first character tells, without a call.
    if (body.isEmpty() || body.at(0) != u'>' || !body.startsWith(QStringLiteral("> <@")) ||
        !explicitReply(content))
        return body;
    // Removes the leading run of "> " lines only together with the blank line after it: "> <@a:h>
    // hi", a blank line and "ok" become "ok". Without that blank line the body stays whole.
    static const QRegularExpression fallback(QStringLiteral("^(?:> [^\\r\\n]*\\r?\\n)+\\r?\\n"));
    return body.remove(fallback);
}

// The recipient is whichever of the two did not send the message; a third sender gives none.
std::optional<QString>
ChatMessage::redundantAssistantRecipient(const std::optional<QString>& user,
                                         const std::optional<QString>& peer) const {
    if (!user || !peer || peer->isEmpty() || *peer == *user)
        return std::nullopt;
    if (sender == *user)
        return peer;
    if (sender == *peer)
        return user;
    return std::nullopt;
}

namespace {

QString localForm(const QString& user) {
    return user.section(QLatin1Char(':'), 0, 0);
}

bool addresses(const QString& word, const QString& recipient, const QStringList& mentioned) {
    if (word == recipient)
        return true;
    const QString local = localForm(recipient);
    if (word != local)
        return false;
    // A short address must be unambiguous: with "@ann:a" and "@ann:b" both mentioned, "@ann"
    // counts two and is not taken as either.
    qsizetype sharing = 0;
    for (const auto& user : mentioned)
        sharing += localForm(user) == local;
    return sharing == 1;
}

} // namespace

QString ChatMessage::hidingAssistantAddress(const QString& text,
                                            const std::optional<QString>& recipient) const {
    if (!recipient || text.isEmpty())
        return text;
    // Only a space or tab ends the first word, so an address followed directly by a line break is
    // left in place.
    static const QRegularExpression separator(QStringLiteral("[ \\t]"));
    const qsizetype end = text.indexOf(separator);
    if (end < 0)
        return text;
    const auto* mentions = content::object(content, wire::key::mentions);
    if (!content::isNonEmptyObject(mentions))
        return text;
    // The text alone is not enough: the recipient must also be among the mentioned users.
    const QStringList mentioned = mentions->value("user_ids").strings();
    if (!mentioned.contains(*recipient) || !addresses(text.left(end), *recipient, mentioned))
        return text;
    qsizetype start = end;
    while (start < text.size() && (text[start] == QLatin1Char(' ') || text[start] == '\t'))
        ++start;
    // If only blanks follow the address, the text is returned whole, so the message never shows as
    // empty.
    return start < text.size() ? text.mid(start) : text;
}
