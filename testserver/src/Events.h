#pragma once

#include "State.h"

namespace ots {

//! How an event is written for one reader: sync timelines leave out room_id, and only the
//! sender's own access token sees the transaction id.
struct EventView {
    std::string token;
    bool withRoomId = true;
};

json clientEvent(const Room& room, const StoredEvent& stored, const EventView& view);
//! The content kept by redaction, per the redaction rules of current room versions.
json redactedContent(const std::string& type, const json& content);
//! Invite state: the few state events an invited user may see before joining.
json strippedState(const Room& room);
//! Whether an event passes a room event filter ("types", "not_types", "senders", "not_senders").
bool passes(const json& filter, const StoredEvent& stored);
//! The m.room.message body text of an event, empty for others.
std::string bodyOf(const StoredEvent& stored);

} // namespace ots
