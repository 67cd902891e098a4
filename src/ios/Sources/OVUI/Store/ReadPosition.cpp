#include "Store/ReadPosition.h"
#include "Conversation/ConversationRow.h"

namespace {

std::optional<ReadPosition> withMarker(const ChatRoom& room, const QString& marker,
                                       const QSet<QString>& agents) {
    const auto found = room.events().constFind(marker);
    if (found == room.events().constEnd())
        return std::nullopt;
    if (const auto original = found->replacementID();
        original && !room.events().contains(*original))
        return std::nullopt;
    if (const auto row = firstUnreadRow(room, agents))
        return ReadPosition::divider(*row);
    if (room.latestEventID() == marker)
        return ReadPosition::latest();
    if (room.unread == 0 && room.highlights == 0)
        return ReadPosition::latest();
    const double markedAt = found->timestamp();
    QSet<QString> later;
    for (const ChatMessage& message : room.messages())
        if (double(message.updatedAt) > markedAt)
            later.insert(message.id);
    for (const ConversationRow& row : conversationRows(room, agents))
        if (row.eventIDs.intersects(later))
            return ReadPosition::unmarked(row.id());
    return ReadPosition::unavailable();
}

} // namespace

std::optional<ReadPosition> ReadPosition::decide(const ChatRoom& room,
                                                 const QSet<QString>& agents) {
    if (room.fullyRead && !room.fullyRead->isEmpty())
        return withMarker(room, *room.fullyRead, agents);
    if (room.unread <= 0 && room.highlights < 1)
        return latest();
    const QList<ConversationRow> rows = conversationRows(room, agents);
    if (rows.isEmpty())
        return std::nullopt;
    return unmarked(rows.first().id());
}
