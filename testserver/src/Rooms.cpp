#include "Rooms.h"

namespace ots {

static json defaultPowerLevels(const RoomSpec& spec) {
    json users{{spec.creator, 100}};
    if (spec.preset == "trusted_private_chat")
        for (const auto& m : spec.members)
            if (m.membership == "invite" || m.membership == "join")
                users[m.user] = 100;
    json levels{{"users", users},
                {"users_default", 0},
                {"events", json::object()},
                {"events_default", 0},
                {"state_default", 50},
                {"ban", 50},
                {"kick", 50},
                {"redact", 50},
                {"invite", 0},
                {"notifications", {{"room", 50}}}};
    for (auto& [key, value] : spec.powerLevels.items()) {
        if (key == "users" && value.is_object())
            for (auto& [user, level] : value.items())
                levels["users"][user] = level;
        else
            levels[key] = value;
    }
    return levels;
}

static json stateEvent(const std::string& type, const std::string& key, const std::string& sender,
                       json content, int64_t ts) {
    return {{"type", type},
            {"state_key", key},
            {"sender", sender},
            {"content", std::move(content)},
            {"origin_server_ts", ts}};
}

Room& createRoom(Data& data, const RoomSpec& spec) {
    Room& room = data.rooms[spec.id];
    room.id = spec.id;
    int64_t ts = spec.ts ? spec.ts : nowMs();
    auto add = [&](const std::string& type, const std::string& key, json content,
                   const std::string& sender) {
        data.append(room, stateEvent(type, key, sender, std::move(content), ts));
    };
    const std::string& c = spec.creator;
    add("m.room.create", "", {{"creator", c}, {"room_version", "10"}}, c);
    add("m.room.member", c, data.memberContent(c, "join"), c);
    add("m.room.power_levels", "", defaultPowerLevels(spec), c);
    add("m.room.join_rules", "",
        {{"join_rule", spec.preset == "public_chat" ? "public" : "invite"}}, c);
    add("m.room.history_visibility", "", {{"history_visibility", "shared"}}, c);
    if (spec.preset != "public_chat")
        add("m.room.guest_access", "", {{"guest_access", "can_join"}}, c);
    if (!spec.alias.empty()) {
        add("m.room.canonical_alias", "", {{"alias", spec.alias}}, c);
        data.aliases[spec.alias] = spec.id;
    }
    if (!spec.name.empty())
        add("m.room.name", "", {{"name", spec.name}}, c);
    if (!spec.topic.empty())
        add("m.room.topic", "", {{"topic", spec.topic}}, c);
    if (spec.encrypted)
        add("m.room.encryption", "", {{"algorithm", "m.megolm.v1.aes-sha2"}}, c);
    for (const auto& e : spec.initialState)
        add(e.value("type", ""), e.value("state_key", ""), e.value("content", json::object()), c);
    for (const auto& m : spec.members) {
        if (m.user == c)
            continue;
        json content = data.memberContent(m.user, "invite");
        if (m.isDirect)
            content["is_direct"] = true;
        add("m.room.member", m.user, content, c);
        if (m.membership == "join" || m.membership == "leave")
            add("m.room.member", m.user, data.memberContent(m.user, "join"), m.user);
        if (m.membership == "leave")
            add("m.room.member", m.user, data.memberContent(m.user, "leave"), m.user);
    }
    return room;
}

const StoredEvent& sendChecked(Data& data, Room& room, const std::string& sender, json event,
                               const std::string& token, const std::string& txn) {
    if (room.membership(sender) != "join")
        matrixError(403, "M_FORBIDDEN", "User " + sender + " not in room " + room.id);
    bool isState = event.contains("state_key");
    std::string type = event.value("type", "");
    if (room.powerLevel(sender) < room.requiredLevel(type, isState))
        matrixError(403, "M_FORBIDDEN", "You don't have permission to post that to the room.");
    if (isState && type == "m.room.member")
        matrixError(403, "M_FORBIDDEN", "Use the membership endpoints.");
    // As a homeserver does: a message without its text is refused, not stored.
    if (!isState && type == "m.room.message" &&
        !(event["content"].is_object() && event["content"].contains("body") &&
          event["content"]["body"].is_string()))
        matrixError(400, "M_BAD_JSON", "'body' not in content or not a string.");
    event["sender"] = sender;
    // Measured as the event is served, with its room: `,"room_id":"…"`.
    if (event.dump().size() + room.id.size() + 13 > kMaxEventBytes)
        matrixError(413, "M_TOO_LARGE", "Event is too large.");
    return data.append(room, std::move(event), token, txn);
}

void changeMembership(Data& data, Room& room, const std::string& sender, const std::string& target,
                      const std::string& membership, json extra) {
    std::string current = room.membership(target);
    if (membership == "join") {
        const json* rules = room.stateContent("m.room.join_rules", "");
        bool open = rules && rules->value("join_rule", "") == "public";
        if (current == "join")
            return;
        if (current != "invite" && !open)
            matrixError(403, "M_FORBIDDEN", "You are not invited to this room.");
        if (current == "ban")
            matrixError(403, "M_FORBIDDEN", "You are banned from this room.");
    } else if (membership == "leave" && sender == target) {
        if (current != "join" && current != "invite")
            matrixError(403, "M_FORBIDDEN", "You are not a member of this room.");
    } else if (membership == "invite") {
        if (room.membership(sender) != "join")
            matrixError(403, "M_FORBIDDEN", "You are not in this room.");
        if (room.powerLevel(sender) < room.actionLevel("invite", 0))
            matrixError(403, "M_FORBIDDEN", "You don't have permission to invite users.");
        if (current == "join" || current == "ban")
            matrixError(403, "M_FORBIDDEN", target + " is already in the room.");
    } else {
        if (room.powerLevel(sender) < room.actionLevel("kick", 50))
            matrixError(403, "M_FORBIDDEN", "You don't have permission to kick users.");
    }
    json content = data.memberContent(target, membership);
    for (auto& [key, value] : extra.items())
        content[key] = value;
    data.append(room, stateEvent("m.room.member", target, sender, content, nowMs()));
}

Room& roomOrThrow(Data& data, const std::string& id) {
    auto it = data.rooms.find(id);
    if (it == data.rooms.end())
        matrixError(404, "M_NOT_FOUND", "Unknown room " + id);
    return it->second;
}

const Room& roomOrThrow(const Data& data, const std::string& id) {
    auto it = data.rooms.find(id);
    if (it == data.rooms.end())
        matrixError(404, "M_NOT_FOUND", "Unknown room " + id);
    return it->second;
}

size_t visibleEnd(const Room& room, const std::string& user) {
    std::string membership = room.membership(user);
    if (membership == "join")
        return room.events.size();
    auto it = room.state.find({"m.room.member", user});
    if (membership == "leave" && it != room.state.end() && it->second > 0) {
        for (size_t i = 0; i < it->second; ++i) {
            const auto& e = room.events[i];
            if (e.type() == "m.room.member" && e.stateKey() == user &&
                e.event["content"].value("membership", "") == "join")
                return it->second + 1;
        }
    }
    matrixError(403, "M_FORBIDDEN", "User " + user + " not in room " + room.id);
}

} // namespace ots
