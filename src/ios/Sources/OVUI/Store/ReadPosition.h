#pragma once

#include "Conversation/ConversationRow.h"
#include "Room/ChatRoom.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

//! Where a room opens: before the unread divider, at a row without one, at the newest message,
//! or nowhere in particular.
struct ReadPosition {
    enum class Kind { Divider, Unmarked, Latest, Unavailable };
    Kind kind = Kind::Latest;
    //! The row of `Divider` and `Unmarked`; empty otherwise.
    QString event;

    static ReadPosition divider(QString event) { return {Kind::Divider, std::move(event)}; }
    static ReadPosition unmarked(QString event) { return {Kind::Unmarked, std::move(event)}; }
    static ReadPosition latest() { return {Kind::Latest, {}}; }
    static ReadPosition unavailable() { return {Kind::Unavailable, {}}; }

    bool operator==(const ReadPosition&) const = default;

    //! One pass over what the room has loaded: the position, or none while the marker's event,
    //! the original it edits or any row at all still lies in older history.
    static std::optional<ReadPosition> decide(const ChatRoom& room, const QSet<QString>& agents);
    //! The room's conversation rows, asked for only when the position needs them.
    using Rows = std::function<QList<ConversationRow>()>;
    //! The same over rows the caller has derived already.
    static std::optional<ReadPosition> decide(const ChatRoom& room, const Rows& rows);
};
