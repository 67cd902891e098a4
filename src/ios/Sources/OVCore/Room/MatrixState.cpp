/*
 * Folds sync replies into the account's rooms, pending invitations, direct rooms and next batch
 * token. Both public entry points run the same steps and differ in who owns the reply and whether
 * each joined room's part is freed at once. Direct rooms come first, then invitations, joined
 * rooms and left rooms, so a room named in several sections ends in the state of the last one. The
 * batch token is stored at the end, once the reply has been folded in.
 */
#include "Room/MatrixState.h"

#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

QStringList roomList(const JSONValue& value) {
    return value.array() ? value.strings() : QStringList();
}

// The last name event in the list decides, even when its name is missing or blank: then the room
// id is shown, not an older name.
QString inviteName(const QString& room, const QList<MatrixEvent>& state) {
    for (auto it = state.crbegin(); it != state.crend(); ++it) {
        if (it->type != wire::event::name)
            continue;
        const QString name = content::string(it->content, u"name"_s).value_or(QString()).trimmed();
        return name.isEmpty() ? room : name;
    }
    return room;
}

//! The inviter of a room; absent with a skip flag when the invitations name only other users.
struct Inviter {
    bool skip = false;
    std::optional<QString> user;
};

// Prefers the last listed invitation addressed to this user. `invited` points into `state`, which
// must stay unchanged until the sender is copied out.
Inviter inviterOf(const QList<MatrixEvent>& state, const std::optional<QString>& userID) {
    QList<const MatrixEvent*> invited;
    for (const auto& event : state) {
        if (event.type == wire::event::member &&
            content::string(event.content, u"membership"_s) == QStringLiteral("invite"))
            invited.append(&event);
    }
    for (auto it = invited.crbegin(); it != invited.crend(); ++it) {
        if ((*it)->state_key == userID)
            return {false, (*it)->sender};
    }
    // The loop has found no invitation for this user, so with a known user a state key here names
    // somebody else. Without such a key, or without a known user, the first invitation's sender is
    // used.
    const bool namesOthers = std::any_of(invited.cbegin(), invited.cend(),
                                         [](const MatrixEvent* event) { return event->state_key; });
    if (userID && namesOthers)
        return {true, std::nullopt};
    return {false, invited.isEmpty() ? std::nullopt : invited.first()->sender};
}

QSet<QString> editedIDs(const QList<MatrixEvent>& timeline) {
    QSet<QString> ids;
    for (const auto& event : timeline) {
        if (const auto id = event.replacementID())
            ids.insert(*id);
    }
    return ids;
}

// "prev_batch" leads to the history before the batch, so it is stored under the batch's first
// message that is not an edit. The search ends there even if that message has no id.
void recordBatchCursor(ChatRoom& room, const std::optional<QString>& prevBatch,
                       const QList<MatrixEvent>& events) {
    if (!prevBatch)
        return;
    for (const auto& event : events) {
        if (event.type != wire::event::message || event.replacementID())
            continue;
        if (event.event_id)
            room.historyCursors.insert(*event.event_id, *prevBatch);
        return;
    }
}

//! The events of a batch, taken into `room` from it.
void ingestTaking(ChatRoom& room, std::optional<EventBatch>& batch) {
    if (batch && batch->events)
        room.ingestTaking(*batch->events);
    else
        room.ingest({});
}

} // namespace

void MatrixState::apply(SyncResponse response, const std::optional<QString>& userID) {
    applyReply(response, userID, true);
}

void MatrixState::applyTaking(SyncResponse& response, const std::optional<QString>& userID) {
    applyReply(response, userID, false);
}

void MatrixState::applyReply(SyncResponse& response, const std::optional<QString>& userID,
                             bool freeRooms) {
    if (response.account_data)
        applyDirectRooms(*response.account_data);
    if (auto& rooms = response.rooms) {
        // Invitations go before joins because joining removes the pending invitation: a room
        // listed in both ends up joined only.
        if (rooms->invite) {
            for (auto it = rooms->invite->cbegin(); it != rooms->invite->cend(); ++it)
                applyInvite(it.key(), it.value(), userID);
        }
        if (rooms->join) {
            // Iterates mutably, since applying a room moves its events out of the reply.
            for (auto it = rooms->join->begin(); it != rooms->join->end(); ++it) {
                applyJoined(it.key(), it.value());
                if (freeRooms)
                    it.value() = {};
            }
        }
        if (rooms->leave) {
            // Leaving drops the room and its invitation but not its entry in `directRooms`, which
            // follows the account data alone.
            for (const auto& room : rooms->leave->keys()) {
                this->rooms.remove(room);
                invites.remove(room);
                inviters.remove(room);
            }
        }
    }
    nextBatch = response.next_batch;
}

void MatrixState::applyDirectRooms(const EventBatch& accountData) {
    for (const auto& event : accountData.list()) {
        if (event.type != wire::event::direct)
            continue;
        // Each such event carries the whole map, so the old one is dropped and users no longer
        // listed disappear. Without such an event the map stays as it was.
        directRooms.clear();
        for (auto it = event.content.cbegin(); it != event.content.cend(); ++it)
            directRooms.insert(it.key(), roomList(it.value()));
    }
}

void MatrixState::applyInvite(const QString& room, const SyncResponse::Invite& invite,
                              const std::optional<QString>& userID) {
    const auto state = invite.invite_state ? invite.invite_state->list() : QList<MatrixEvent>();
    const auto inviter = inviterOf(state, userID);
    // An invitation for others changes nothing, so an entry already stored for this room stays.
    if (inviter.skip)
        return;
    // Without a known sender an earlier inviter is removed, so that the new invitation is not
    // shown under the old name.
    if (inviter.user)
        inviters.insert(room, *inviter.user);
    else
        inviters.remove(room);
    invites.insert(room, inviteName(room, state));
}

void MatrixState::applyJoined(const QString& roomID, SyncResponse::JoinedRoom& joined) {
    auto it = rooms.find(roomID);
    if (it == rooms.end())
        it = rooms.emplace(roomID, roomID);
    // This reference points into the hash, so nothing below may insert into `rooms` while it is in
    // use.
    ChatRoom& room = *it;
    auto& timeline = joined.timeline;
    QList<MatrixEvent> none;
    // Refers to the reply's own list, not a copy. The edited ids and the cursor must be read from
    // it before the timeline is ingested, which takes the events out.
    QList<MatrixEvent>& events = timeline && timeline->events ? *timeline->events : none;
    // A limited timeline hands this token to the reset. Otherwise it is stored only if the room
    // has no token yet and its history is not exhausted, so later batches do not move the point
    // from which older history is fetched.
    const std::optional<QString> prevBatch = timeline ? timeline->prev_batch : std::nullopt;
    // A room without stored events keeps nothing through a gap, whatever the batch edits.
    if (timeline && timeline->limited == true)
        room.resetForGap(room.events().isEmpty() ? QSet<QString>() : editedIDs(events), prevBatch);
    else if (!room.historyExhausted && !room.previousBatch)
        room.previousBatch = prevBatch;
    // State goes in before the timeline, because a sync reply's state describes the room as it was
    // when that timeline starts.
    ingestTaking(room, joined.state);
    // Ingestion never touches the history cursors, so the batch's cursor may go in first.
    recordBatchCursor(room, prevBatch, events);
    room.ingestTaking(events);
    ingestTaking(room, joined.ephemeral);
    ingestTaking(room, joined.account_data);
    if (const auto& counts = joined.unread_notifications) {
        // A missing count keeps the old value: with 3 unread and 1 highlight, a reply giving only
        // 5 notifications leaves 5 and 1.
        room.unread = counts->notification_count.value_or(room.unread);
        room.highlights = counts->highlight_count.value_or(room.highlights);
    }
    invites.remove(roomID);
    inviters.remove(roomID);
}

// The member count outranks the direct list: three members give the group form even if the room is
// listed as direct. With two members, a listed room gives false and an unlisted one true. An
// unknown room is judged by the list alone.
bool MatrixState::usesGroupReadStatus(const QString& room, bool assistant) const {
    if (assistant)
        return false;
    const auto it = rooms.constFind(room);
    if (it != rooms.cend() && it->members.size() > 2)
        return true;
    for (const auto& list : directRooms) {
        if (list.contains(room))
            return false;
    }
    return true;
}
