/*
 * Holds the rules of the composer: how drafts are keyed, which mentions survive a text change, and
 * when an edit may begin or a retry has a new target. Sending itself is not done here.
 */
#include "Store/Draft.h"

#include "Conversation/Execution.h"
#include "Network/AccountSession.h"

#include <QRegularExpression>

QString newTransactionID() {
    return uuidText(QUuid::createUuid());
}

// Room "!a" gives "!a|" and its thread "$t" gives "!a|$t".
QString draftKey(const QString& room, const std::optional<QString>& thread) {
    return room + u'|' + thread.value_or(QString());
}

// Checking the separator keeps "!a" from claiming "!ab|"; the size test comes first so that at()
// stays in range.
bool isDraftOf(const QString& key, const QString& room) {
    return key.size() > room.size() && key.at(room.size()) == u'|' && key.startsWith(room);
}

Draft::Draft() : transaction(newTransactionID()) {}

// "@ann" stands in "hi @ann, ok" but not in "@anna". Escaping makes pattern characters in the
// token literal.
bool standsAsWord(const QString& text, const QString& token) {
    const QRegularExpression pattern(QStringLiteral("(?<!\\S)") +
                                         QRegularExpression::escape(token) +
                                         QStringLiteral("(?![\\w.:=+/\\-])"),
                                     QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

// A dropped mention does not return when its token is typed again.
void Draft::setText(QString text) {
    m_text = std::move(text);
    QList<ChatMention> kept;
    for (const ChatMention& mention : std::as_const(inlineMentions))
        if (standsAsWord(m_text, mention.token))
            kept.append(mention);
    inlineMentions = kept;
}

QStringList Draft::targets() const {
    QStringList ids;
    for (const ChatMention& inline_ : inlineMentions)
        ids.append(inline_.id);
    if (mention && !ids.contains(*mention))
        ids.append(*mention);
    return ids;
}

bool Draft::canBeginEditing() const {
    return !edit && !attachment && references.isEmpty() && !busy() && !failed && !failedRoute;
}

// A failed queue entry takes precedence: then only the selection is compared, and having none
// counts as changed.
bool Draft::changedTarget(const SendRoute& route, const std::optional<Execution>& selected) const {
    if (failedQueue)
        return !selected || *selected != *failedQueue;
    if (!failedRoute)
        return false;
    return *failedRoute != route;
}

// The new Draft brings a fresh transaction id and no failure state.
std::optional<Draft> Draft::restoredDraft() const {
    if (!beforeEdit)
        return std::nullopt;
    Draft restored;
    restored.m_text = beforeEdit->text;
    restored.inlineMentions = beforeEdit->inlineMentions;
    restored.mention = beforeEdit->mention;
    restored.reply = beforeEdit->reply;
    return restored;
}
