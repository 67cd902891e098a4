#include "Room/SyncResponse.h"

#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

EventBatch EventBatch::decode(const JSONReader& reader) {
    return {reader.lossyList<MatrixEvent>("events")};
}

SyncResponse::Invite SyncResponse::Invite::decode(const JSONReader& reader) {
    return {reader.optional<EventBatch>("invite_state")};
}

SyncResponse::Timeline SyncResponse::Timeline::decode(const JSONReader& reader) {
    return {reader.lossyList<MatrixEvent>("events"), reader.optional<QString>("prev_batch"),
            reader.optional<bool>("limited")};
}

SyncResponse::Unread SyncResponse::Unread::decode(const JSONReader& reader) {
    return {reader.optional<qint64>("notification_count"),
            reader.optional<qint64>("highlight_count")};
}

SyncResponse::JoinedRoom SyncResponse::JoinedRoom::decode(const JSONReader& reader) {
    return {reader.optional<EventBatch>("state"), reader.optional<Timeline>("timeline"),
            reader.optional<EventBatch>("ephemeral"), reader.optional<EventBatch>("account_data"),
            reader.optional<Unread>("unread_notifications")};
}

SyncResponse::Rooms SyncResponse::Rooms::decode(const JSONReader& reader) {
    return {reader.optional<QMap<QString, JoinedRoom>>("join"),
            reader.optional<QMap<QString, Invite>>("invite"),
            reader.optional<QMap<QString, JSONValue>>("leave")};
}

SyncResponse SyncResponse::decode(const JSONReader& reader) {
    return {reader.required<QString>("next_batch"), reader.optional<Rooms>("rooms"),
            reader.optional<EventBatch>("account_data")};
}

MessagePage MessagePage::decode(const JSONReader& reader) {
    return {reader.optional<QList<MatrixEvent>>("chunk"), reader.optional<QString>("end"),
            reader.optional<QList<MatrixEvent>>("state")};
}

namespace {

bool showsNewAvatar(const MatrixEvent& event, const QString& user,
                    const std::optional<QString>& current) {
    if (event.type != QStringLiteral("m.room.member") || event.state_key != user ||
        event.content.isEmpty())
        return false;
    if (content::string(event.content, u"membership"_s) != QStringLiteral("join"))
        return false;
    return content::string(event.content, u"avatar_url"_s) != current;
}

} // namespace

bool SyncResponse::avatarChanged(const QString& user, const std::optional<QString>& current) const {
    if (!rooms || !rooms->join)
        return false;
    for (const auto& room : *rooms->join) {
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
