/*
 * Builds the predefined Matrix push rules for one user as a single JSON ruleset. Small helpers
 * make the conditions and actions, rule() wraps them in the common fields, and one function per
 * rule kind lists them in order. defaultPushRules() puts the kinds together; nothing is stored, so
 * each call builds a new value from the user id alone.
 */
#include "PushRules.h"

namespace ots {

using json = nlohmann::json;

static json rule(const std::string& id, json conditions, json actions, bool enabled = true) {
    return {{"rule_id", id},
            {"default", true},
            {"enabled", enabled},
            {"conditions", std::move(conditions)},
            {"actions", std::move(actions)}};
}

static json eventMatch(const std::string& key, const std::string& pattern) {
    return {{"kind", "event_match"}, {"key", key}, {"pattern", pattern}};
}

// Compares the exact JSON value, so it can test the boolean true of a room mention, which a text
// pattern from eventMatch() cannot.
static json propertyIs(const std::string& key, json value) {
    return {{"kind", "event_property_is"}, {"key", key}, {"value", std::move(value)}};
}

static json oneToOne() {
    return {{"kind", "room_member_count"}, {"is", "2"}};
}

static json roomNotifier() {
    return {{"kind", "sender_notification_permission"}, {"key", "room"}};
}

static json sound(const std::string& name) {
    return {{"set_tweak", "sound"}, {"value", name}};
}

static json highlight() {
    return {{"set_tweak", "highlight"}};
}

// Order matters, as a client stops at the first rule that matches: an invite to the user also
// matches the general member rule, so the invite rule has to come first. The master rule has no
// conditions and would silence every event, hence it starts disabled. In keys, "\\." keeps
// "m.mentions" one field name instead of two path steps.
static json overrideRules(const std::string& user) {
    const json silent = json::array();
    const json mentioned = {"notify", sound("default"), highlight()};
    return json::array({
        rule(".m.rule.master", json::array(), silent, false),
        rule(".m.rule.suppress_notices", {eventMatch("content.msgtype", "m.notice")}, silent),
        rule(".m.rule.invite_for_me",
             {eventMatch("type", "m.room.member"), eventMatch("content.membership", "invite"),
              eventMatch("state_key", user)},
             {"notify", sound("default")}),
        rule(".m.rule.member_event", {eventMatch("type", "m.room.member")}, silent),
        rule(".m.rule.is_user_mention",
             {{{"kind", "event_property_contains"},
               {"key", "content.m\\.mentions.user_ids"},
               {"value", user}}},
             mentioned),
        rule(".m.rule.contains_display_name", {{{"kind", "contains_display_name"}}}, mentioned),
        rule(".m.rule.is_room_mention",
             {propertyIs("content.m\\.mentions.room", true), roomNotifier()},
             {"notify", highlight()}),
        rule(".m.rule.roomnotif", {roomNotifier(), eventMatch("content.body", "@room")},
             {"notify", highlight()}),
        rule(".m.rule.tombstone",
             {eventMatch("type", "m.room.tombstone"), eventMatch("state_key", "")},
             {"notify", highlight()}),
        rule(".m.rule.reaction", {eventMatch("type", "m.reaction")}, silent),
        rule(".m.rule.server_acl",
             {eventMatch("type", "m.room.server_acl"), eventMatch("state_key", "")}, silent),
        rule(".m.rule.suppress_edits", {propertyIs("content.m\\.relates_to.rel_type", "m.replace")},
             silent),
    });
}

//! The content rule matches the user's local part: "@li.na:server" is "li.na".
static json contentRules(const std::string& user) {
    // For "@li.na:server" the colon is at 6, so five characters are taken from index 1. The id
    // must have the "@" and the colon.
    const std::string local = user.substr(1, user.find(':') - 1);
    return json::array({{{"rule_id", ".m.rule.contains_user_name"},
                         {"default", true},
                         {"enabled", true},
                         {"pattern", local},
                         {"actions", {"notify", sound("default"), highlight()}}}});
}

// The one-to-one rules stand before the general ones: a message in a room of two matches both, and
// only the earlier one adds a sound.
static json underrideRules() {
    return json::array({
        rule(".m.rule.call", {eventMatch("type", "m.call.invite")}, {"notify", sound("ring")}),
        rule(".m.rule.encrypted_room_one_to_one",
             {oneToOne(), eventMatch("type", "m.room.encrypted")}, {"notify", sound("default")}),
        rule(".m.rule.room_one_to_one", {oneToOne(), eventMatch("type", "m.room.message")},
             {"notify", sound("default")}),
        rule(".m.rule.message", {eventMatch("type", "m.room.message")}, {"notify"}),
        rule(".m.rule.encrypted", {eventMatch("type", "m.room.encrypted")}, {"notify"}),
    });
}

json defaultPushRules(const std::string& user) {
    // The room and sender kinds have no predefined rules but stay present as empty lists.
    return {{"override", overrideRules(user)},
            {"content", contentRules(user)},
            {"room", json::array()},
            {"sender", json::array()},
            {"underride", underrideRules()}};
}

} // namespace ots
