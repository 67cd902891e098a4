#pragma once

#include "Room/ChatMessage.h"
#include "Store/ChatMention.h"
#include "JSON/JSONValue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ChatRoom;
class Draft;

//! Mentions as the composer writes them: tokens, candidates, the query at the caret, addressing
//! and the taking back of a sent message for editing. Cursor offsets count user-perceived
//! characters.
namespace Mentions {

//! "@" and the localpart; the full id when another member shares that localpart.
QString token(const ChatRoom& room, const QString& user);
//! Valid member ids other than `excluding`, ascending, filtered by id or name.
QList<ChatMention> candidates(const ChatRoom& room, const QString& excluding, const QString& query);
//! The text typed after an "@" that begins a word and runs to the caret (the end when none).
std::optional<QString> query(const Draft& draft, std::optional<qsizetype> cursor);
//! Writes the member's token at the caret, replacing a typed query; the caret after it.
qsizetype insert(Draft& draft, const ChatMention& mention, std::optional<qsizetype> cursor);

struct Addressed {
    QString text;
    QStringList ids;
};
//! The text with the default and reply addressees' tokens put in front, and every id addressed.
Addressed addressed(const Draft& draft, const QString& text, const ChatRoom& room,
                    const QString& user, const std::optional<QString>& leader);
//! Final text and content: "m.mentions" for a new message; for an edit the replacement content
//! and the "* " fallback.
void address(const Draft& draft, QString& text, JSONObject& extra, const ChatRoom& room,
             const QString& user, const std::optional<QString>& leader);
//! Takes a sent message into the draft, saving what the draft held before.
void beginEditing(Draft& draft, const ChatMessage& message, const ChatRoom& room,
                  const QString& user);
//! Ids of "m.mentions" whose token and id both are absent from the body, first occurrences.
QStringList missing(const ChatMessage& message, const ChatRoom& room);

//! The caret offset in characters of a UTF-16 position; none off the text or inside a character.
std::optional<qsizetype> characterOffset(const QString& text, qsizetype utf16);
//! The UTF-16 position of a character offset.
qsizetype utf16Offset(const QString& text, qsizetype characters);

} // namespace Mentions
