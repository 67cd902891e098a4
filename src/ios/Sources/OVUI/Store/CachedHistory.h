#pragma once

#include "Room/ChatRoom.h"
#include "Room/MatrixEvent.h"
#include "JSON/JSONDecoding.h"

#include <QHash>
#include <QString>

#include <optional>

//! The recent history of one room as the message cache keeps it on disk: enough for a cold start
//! to show the room before paging, and small enough to bound file size and memory.
struct CachedHistory {
    //! How many of the newest messages a room keeps on disk, and in memory when not on screen.
    static constexpr qsizetype kMessageLimit = 1000;

    QString roomID;
    //! The newest displayed message when written; restoring needs the synced room to hold it.
    QString latest;
    //! The kept messages, their edits and every redaction, by event id.
    QHash<QString, MatrixEvent> events;
    //! History cursors of kept messages.
    QHash<QString, QString> cursors;
    //! Token for paging back beyond the kept messages.
    std::optional<QString> previous;
    bool exhausted = false;
    //! Only ever written; reading ignores it.
    bool requiresDirectory = false;
    //! `events` as a room with its messages derived: the cache's reading fills it off the main
    //! thread, so that restoring only adds the synced events.
    std::optional<ChatRoom> prepared = std::nullopt;

    static CachedHistory decode(const JSONReader& reader);
    //! A cache file's history, read straight from its text: the result and the files refused are
    //! those of `decodeJSON<CachedHistory>`, at a fraction of its allocations. Throws
    //! DecodingError.
    static CachedHistory read(const QByteArray& json);
    JSONObject encode() const;
};

//! A file's events are the members of its "events".
template <> struct JSONEventSlots<CachedHistory> {
    static bool rule(std::span<const std::string_view> keys, bool array) {
        return !array && keys.size() == 2 && keys[1] == "events";
    }
};

//! The part of `room` that the cache keeps; none for an encrypted room, a room without messages,
//! or one whose kept messages give no way to page further back.
std::optional<CachedHistory> cachedHistory(const ChatRoom& room);
//! Cuts a room of more than the kept number of messages down to its cached part.
void trimHistory(ChatRoom& room);
//! Fills `history.prepared` from its events.
void prepareHistory(CachedHistory& history);
//! Merges a cached history into a freshly synced room when the two overlap without a gap;
//! where both hold an event or cursor, the synced one stays.
void restoreHistory(ChatRoom& room, CachedHistory history);
