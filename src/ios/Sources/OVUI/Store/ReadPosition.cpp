/*
 * Decides where a room opens, from its read marker if it has a non-empty one and otherwise from
 * its unread counts. Rows are derived through a callback, called only after the cheaper answers
 * fail and at most once per decision.
 */
#include "Store/ReadPosition.h"
#include "Conversation/ConversationRow.h"

namespace {

std::optional<ReadPosition> withMarker(const ChatRoom& room, const QString& marker,
                                       const ReadPosition::Rows& conversation) {
    const auto found = room.events().constFind(marker);
    if (found == room.events().constEnd())
        return std::nullopt;
    if (const auto original = found->replacementID();
        original && !room.events().contains(*original))
        return std::nullopt;
    if (room.latestEventID() == marker)
        return ReadPosition::latest();
    const QList<ConversationRow> rows = conversation();
    if (const auto row = firstUnreadRow(room, rows))
        return ReadPosition::divider(*row);
    if (room.unread == 0 && room.highlights == 0)
        return ReadPosition::latest();
    // No divider row was found although the counts are not both zero, so the first row holding a
    // message updated after the marker is used. With the marker at 1000, a message updated at 1000
    // does not count, one at 1001 does.
    const double markedAt = found->timestamp();
    QSet<QString> later;
    for (const ChatMessage& message : room.messages())
        if (double(message.updatedAt) > markedAt)
            later.insert(message.id);
    for (const ConversationRow& row : rows)
        if (row.eventIDs.intersects(later))
            return ReadPosition::unmarked(row.id());
    return ReadPosition::unavailable();
}

} // namespace

std::optional<ReadPosition> ReadPosition::decide(const ChatRoom& room,
                                                 const QSet<QString>& agents) {
    return decide(room, [&] { return conversationRows(room, agents); });
}

std::optional<ReadPosition> ReadPosition::decide(const ChatRoom& room, const Rows& conversation) {
    if (room.fullyRead && !room.fullyRead->isEmpty())
        return withMarker(room, *room.fullyRead, conversation);
    // Without a marker, the counts alone tell whether anything is unread.
    if (room.unread <= 0 && room.highlights < 1)
        return latest();
    const QList<ConversationRow> rows = conversation();
    if (rows.isEmpty())
        return std::nullopt;
    return unmarked(rows.first().id());
}
