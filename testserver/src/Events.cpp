/*
 * Turns stored events into what a client gets to read and decides which events a filter lets
 * through. clientEvent edits a copy, so redaction is applied at read time and the stored event
 * stays as it was, with redactedBecause as the mark. bodyOf checks the same mark, so a redacted
 * message gives no text there either.
 */
#include "Events.h"

namespace ots {

json redactedContent(const std::string& type, const json& content) {
    static const std::map<std::string, std::vector<std::string>> kept = {
        {"m.room.member", {"membership", "join_authorised_via_users_server"}},
        {"m.room.join_rules", {"join_rule", "allow"}},
        {"m.room.history_visibility", {"history_visibility"}},
        {"m.room.redaction", {"redacts"}},
        {"m.room.power_levels",
         {"ban", "events", "events_default", "invite", "kick", "redact", "state_default", "users",
          "users_default"}}};
    if (type == "m.room.create")
        return content;
    json out = json::object();
    auto it = kept.find(type);
    // A type outside the table keeps nothing, so a redacted m.room.message is left with an empty
    // object.
    if (it == kept.end())
        return out;
    for (const auto& key : it->second) {
        if (content.contains(key))
            out[key] = content[key];
    }
    return out;
}

json clientEvent(const Room& room, const StoredEvent& stored, const EventView& view) {
    json event = stored.event;
    json unsignedData = json::object();
    // The clamp holds age at 0 when the timestamp lies ahead of the clock. Without an integer
    // timestamp no age is written.
    if (event.contains("origin_server_ts") && event["origin_server_ts"].is_number_integer())
        unsignedData["age"] =
            std::max<int64_t>(0, nowMs() - event["origin_server_ts"].get<int64_t>());
    if (stored.redactedBecause) {
        event["content"] = redactedContent(stored.type(), event["content"]);
        unsignedData["redacted_because"] = *stored.redactedBecause;
    }
    // The token must be non-empty as well as equal, or a reader without a token would match an
    // event stored without one.
    if (!view.token.empty() && view.token == stored.txnToken && !stored.txnId.empty())
        unsignedData["transaction_id"] = stored.txnId;
    if (view.withRoomId)
        event["room_id"] = room.id;
    event["unsigned"] = unsignedData;
    return event;
}

json strippedState(const Room& room) {
    static const std::vector<std::string> types = {
        "m.room.create",     "m.room.name",       "m.room.avatar",         "m.room.topic",
        "m.room.join_rules", "m.room.encryption", "m.room.canonical_alias"};
    json events = json::array();
    for (const auto& type : types) {
        // Room state maps type and state_key to an index in room.events. Only the empty state_key
        // is looked up, and types the room lacks are skipped.
        auto it = room.state.find({type, ""});
        if (it == room.state.end())
            continue;
        const auto& e = room.events[it->second].event;
        events.push_back({{"type", e["type"]},
                          {"state_key", e["state_key"]},
                          {"sender", e["sender"]},
                          {"content", e["content"]}});
    }
    return events;
}

static bool listed(const json& filter, const char* key, const std::string& value) {
    if (!filter.contains(key) || !filter[key].is_array())
        return false;
    for (const auto& item : filter[key]) {
        if (!item.is_string())
            continue;
        std::string pattern = item.get<std::string>();
        // A trailing * matches by prefix: "m.room.*" accepts "m.room.topic", and a lone "*"
        // accepts any value. A * elsewhere is compared literally.
        if (!pattern.empty() && pattern.back() == '*') {
            if (value.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0)
                return true;
        } else if (pattern == value) {
            return true;
        }
    }
    return false;
}

bool passes(const json& filter, const StoredEvent& stored) {
    if (!filter.is_object())
        return true;
    std::string type = stored.type(), sender = stored.sender();
    // The array check tells a missing list, which allows all types, from an empty one, which
    // allows none. Exclusions are tested separately, so a type on both lists is refused.
    if (filter.contains("types") && filter["types"].is_array() && !listed(filter, "types", type))
        return false;
    if (listed(filter, "not_types", type))
        return false;
    if (filter.contains("senders") && filter["senders"].is_array() &&
        !listed(filter, "senders", sender))
        return false;
    return !listed(filter, "not_senders", sender);
}

std::string bodyOf(const StoredEvent& stored) {
    if (stored.redactedBecause || stored.type() != "m.room.message")
        return {};
    const auto& content = stored.event["content"];
    if (!content.contains("body") || !content["body"].is_string())
        return {};
    return content["body"].get<std::string>();
}

} // namespace ots
