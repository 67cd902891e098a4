/*
 * Turns a room's newest messages into a bounded, serialisable snapshot and merges such a snapshot
 * back into a live room. cachedHistory() selects the messages and gathers the events and cursors
 * that go with them. trimHistory() writes that selection over the room itself, while
 * restoreHistory() adds it to what the room already holds. Both set the cursors, previous batch
 * and exhausted flag before replaceEvents() swaps the events and rebuilds the message list.
 */
#include "CachedHistory.h"

#include <QMap>
#include <QSet>

namespace {

template <class T> QHash<QString, T> toHash(const QMap<QString, T>& map) {
    QHash<QString, T> hash;
    hash.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        hash.insert(it.key(), it.value());
    return hash;
}

//! Whether a stored event belongs with the kept messages: the message itself, an edit of one,
//! or a redaction, which must stay so that a redacted message never comes back.
bool keeps(const QSet<QString>& kept, const QString& id, const MatrixEvent& event) {
    if (event.type == QStringLiteral("m.room.redaction"))
        return true;
    // An edit is judged by the message it replaces: edit e2 of message m1 stays when m1 is kept,
    // even though e2 is not in the set.
    return kept.contains(event.replacementID().value_or(id));
}

QHash<QString, MatrixEvent> keptEvents(const ChatRoom& room, const QSet<QString>& kept) {
    QHash<QString, MatrixEvent> events;
    for (auto it = room.events().cbegin(); it != room.events().cend(); ++it) {
        if (keeps(kept, it.key(), it.value()))
            events.insert(it.key(), it.value());
    }
    return events;
}

//! The cursor of the oldest kept message that has one.
std::optional<QString> oldestCursor(const QList<ChatMessage>& kept,
                                    const QHash<QString, QString>& cursors) {
    // The list runs oldest first, so the first hit lies furthest back and paging from it skips as
    // little as possible.
    for (const auto& message : kept) {
        if (const auto it = cursors.constFind(message.id); it != cursors.cend())
            return *it;
    }
    return std::nullopt;
}

//! Adds the entries of `from` that `into` lacks.
template <class T> void addMissing(QHash<QString, T>& into, const QHash<QString, T>& from) {
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        // An entry already present wins, so a merge cannot replace the room's live data with an
        // older cached copy.
        if (!into.contains(it.key()))
            into.insert(it.key(), it.value());
    }
}

//! Replaces the room's events and rebuilds its message list under a new revision.
void replaceEvents(ChatRoom& room, QHash<QString, MatrixEvent> events) {
    room.setEvents(std::move(events));
    room.ingest({});
}

} // namespace

CachedHistory CachedHistory::decode(const JSONReader& reader) {
    return {reader.required<QString>("roomID"),
            reader.required<QString>("latest"),
            toHash(reader.required<QMap<QString, MatrixEvent>>("events")),
            toHash(reader.required<QMap<QString, QString>>("cursors")),
            reader.optional<QString>("previous"),
            reader.required<bool>("exhausted")};
}

JSONObject CachedHistory::encode() const {
    JSONObject encodedEvents;
    for (auto it = events.cbegin(); it != events.cend(); ++it)
        encodedEvents.insert(it.key(), it.value().encode());
    JSONObject encodedCursors;
    for (auto it = cursors.cbegin(); it != cursors.cend(); ++it)
        encodedCursors.insert(it.key(), it.value());
    JSONObject out{{"roomID", roomID},
                   {"latest", latest},
                   {"events", encodedEvents},
                   {"cursors", encodedCursors},
                   {"exhausted", exhausted}};
    // Written only when set, matching the optional read in decode().
    if (previous)
        out.insert("previous", *previous);
    if (requiresDirectory)
        out.insert("requiresDirectory", true);
    return out;
}

std::optional<CachedHistory> cachedHistory(const ChatRoom& room) {
    const auto latest = room.latestEventID();
    // Encrypted rooms are never cached. A latest event is required because restoreHistory() uses
    // its id to check that the snapshot still joins the room.
    if (room.encrypted || !latest)
        return std::nullopt;
    const QList<ChatMessage> messages = room.messages();
    // Five messages over the limit give dropped = 5, and the oldest five are cut; at or under the
    // limit it clamps to 0 and the slice is the whole list.
    const qsizetype dropped = qMax<qsizetype>(0, messages.size() - CachedHistory::kMessageLimit);
    const QList<ChatMessage> kept = messages.sliced(dropped);
    QSet<QString> keptIDs;
    keptIDs.reserve(kept.size());
    for (const auto& message : kept)
        keptIDs.insert(message.id);

    // The exhausted flag survives only when nothing was dropped, since otherwise older messages
    // exist beyond the snapshot.
    CachedHistory history{room.id,
                          *latest,
                          keptEvents(room, keptIDs),
                          {},
                          room.previousBatch,
                          dropped == 0 && room.historyExhausted};
    for (auto it = room.historyCursors.cbegin(); it != room.historyCursors.cend(); ++it) {
        if (keptIDs.contains(it.key()))
            history.cursors.insert(it.key(), it.value());
    }
    // The room's own previous batch lies before the dropped messages, so paging from it would
    // leave a gap. The oldest kept cursor takes its place.
    if (dropped > 0) {
        // Without a cursor among the kept messages, the dropped ones could never be paged back.
        history.previous = oldestCursor(kept, history.cursors);
        if (!history.previous)
            return std::nullopt;
    }
    return history;
}

void trimHistory(ChatRoom& room) {
    if (room.messages().size() <= CachedHistory::kMessageLimit)
        return;
    auto history = cachedHistory(room);
    // No snapshot means an encrypted room, no latest event or no usable cursor; the room then
    // stays whole, over the limit.
    if (!history)
        return;
    room.historyCursors = std::move(history->cursors);
    room.previousBatch = std::move(history->previous);
    // Getting here means messages were dropped, so there is history to page back in.
    room.historyExhausted = false;
    replaceEvents(room, std::move(history->events));
}

void restoreHistory(ChatRoom& room, const CachedHistory& history) {
    // The room must already hold the snapshot's latest event. Without that overlap there could be
    // a gap between the cached history and the live events that paging backwards from the snapshot
    // would never fill.
    if (room.encrypted || history.roomID != room.id || !room.events().contains(history.latest))
        return;
    QHash<QString, MatrixEvent> events = room.events();
    addMissing(events, history.events);
    addMissing(room.historyCursors, history.cursors);
    room.previousBatch = history.previous;
    room.historyExhausted = history.exhausted;
    replaceEvents(room, std::move(events));
}
