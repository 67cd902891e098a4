#pragma once

#include "State.h"

namespace ots {

struct RoomMember {
    std::string user;
    std::string membership = "join";
    bool isDirect = false;
};

//! What a new room starts with; the fixture and createRoom both build rooms from it.
struct RoomSpec {
    std::string id;
    std::string creator;
    std::string preset = "private_chat";
    std::string name;
    std::string topic;
    std::string alias;
    bool encrypted = false;
    json powerLevels = json::object();
    json initialState = json::array();
    std::vector<RoomMember> members;
    int64_t ts = 0;
};

Room& createRoom(Data& data, const RoomSpec& spec);

//! Events larger than this, encoded, are refused with 413 M_TOO_LARGE.
inline constexpr size_t kMaxEventBytes = 65536;
//! Appends an event sent by a member, after the membership, power-level and size checks.
const StoredEvent& sendChecked(Data& data, Room& room, const std::string& sender, json event,
                               const std::string& token = {}, const std::string& txn = {});

//! Changes the sender's own or another user's membership with the permission checks.
void changeMembership(Data& data, Room& room, const std::string& sender, const std::string& target,
                      const std::string& membership, json extra = json::object());

Room& roomOrThrow(Data& data, const std::string& id);
const Room& roomOrThrow(const Data& data, const std::string& id);

//! The number of events the user may see in the room: all of them while joined, up to the
//! leave while left; 403 M_FORBIDDEN when never joined.
size_t visibleEnd(const Room& room, const std::string& user);

} // namespace ots
