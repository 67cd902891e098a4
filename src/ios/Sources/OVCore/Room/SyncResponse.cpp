/*
 * Decodes sync answers and message pages from JSON, and checks a sync answer for a changed avatar.
 * The decoders look up their keys with one find call and use the results by position. Each key's
 * place must therefore match both its found index and the order of members in the struct being
 * built.
 */
#include "Room/SyncResponse.h"

#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;
// Keys as views: a literal key would be measured again for every object read.
using namespace std::string_view_literals;

EventBatch EventBatch::decode(const JSONReader& reader) {
    return {reader.lossyList<MatrixEvent>("events")};
}

SyncResponse::Invite SyncResponse::Invite::decode(const JSONReader& reader) {
    return {reader.optional<EventBatch>("invite_state")};
}

SyncResponse::Timeline SyncResponse::Timeline::decode(const JSONReader& reader) {
    const auto found = reader.find("events"sv, "prev_batch"sv, "limited"sv);
    return {reader.lossyList<MatrixEvent>(found[0]), reader.optional<QString>(found[1]),
            reader.optional<bool>(found[2])};
}

SyncResponse::Unread SyncResponse::Unread::decode(const JSONReader& reader) {
    const auto found = reader.find("notification_count"sv, "highlight_count"sv);
    return {reader.optional<qint64>(found[0]), reader.optional<qint64>(found[1])};
}

// State, ephemeral and account data all decode to EventBatch, so swapping two of their keys would
// still compile and silently mix them up.
SyncResponse::JoinedRoom SyncResponse::JoinedRoom::decode(const JSONReader& reader) {
    const auto found = reader.find("state"sv, "timeline"sv, "ephemeral"sv, "account_data"sv,
                                   "unread_notifications"sv);
    return {reader.optional<EventBatch>(found[0]), reader.optional<Timeline>(found[1]),
            reader.optional<EventBatch>(found[2]), reader.optional<EventBatch>(found[3]),
            reader.optional<Unread>(found[4])};
}

// Left rooms stay undecoded JSON values, unlike joined and invited ones.
SyncResponse::Rooms SyncResponse::Rooms::decode(const JSONReader& reader) {
    const auto found = reader.find("join"sv, "invite"sv, "leave"sv);
    return {reader.optional<QMap<QString, JoinedRoom>>(found[0]),
            reader.optional<QMap<QString, Invite>>(found[1]),
            reader.optional<QMap<QString, JSONValue>>(found[2])};
}

// The batch token is the one member read as required; rooms and account data may be absent.
SyncResponse SyncResponse::decode(const JSONReader& reader) {
    const auto found = reader.find("next_batch"sv, "rooms"sv, "account_data"sv);
    return {reader.required<QString>(found[0]), reader.optional<Rooms>(found[1]),
            reader.optional<EventBatch>(found[2])};
}

MessagePage MessagePage::decode(const JSONReader& reader) {
    const auto found = reader.find("chunk"sv, "end"sv, "state"sv);
    return {reader.optional<QList<MatrixEvent>>(found[0]), reader.optional<QString>(found[1]),
            reader.optional<QList<MatrixEvent>>(found[2])};
}

namespace {

// Membership events of other users, and any membership but "join", are ignored. A join without an
// avatar differs from a known one, so removing the avatar counts as a change; with no avatar
// before or after, nothing changed.
bool showsNewAvatar(const MatrixEvent& event, const QString& user,
                    const std::optional<QString>& current) {
    if (event.type != wire::event::member || event.state_key != user || event.content.isEmpty())
        return false;
    if (content::string(event.content, u"membership"_s) != QStringLiteral("join"))
        return false;
    return content::string(event.content, u"avatar_url"_s) != current;
}

} // namespace

// Looks through joined rooms only, and a single differing event is enough for true.
bool SyncResponse::avatarChanged(const QString& user, const std::optional<QString>& current) const {
    if (!rooms || !rooms->join)
        return false;
    for (const auto& room : *rooms->join) {
        // State and timeline events are gathered in a local list, since a membership change can
        // arrive in either.
        QList<MatrixEvent> events = room.state ? room.state->list() : QList<MatrixEvent>();
        if (room.timeline && room.timeline->events)
            events += *room.timeline->events;
        for (const auto& event : events) {
            if (showsNewAvatar(event, user, current))
                return true;
        }
    }
    return false;
}
