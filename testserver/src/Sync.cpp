/*
 * Builds the reply to a Matrix sync request from the stored rooms and account data. The request's
 * filter and since token are parsed first; buildSync then visits each room and chooses by the
 * user's membership whether it is reported as joined, invited or left. What is new is decided by
 * comparing stream positions with the since position, where -1 stands for a first sync and lets
 * everything through. The functions only read Data, which must stay locked throughout so that
 * next_batch matches what was collected.
 */
#include "Sync.h"

#include "Events.h"

namespace ots {

// The parameter is either inline JSON, known by its opening brace, or the id of a stored filter,
// looked up under the user's own id. An empty one gives the default filter.
SyncFilter parseSyncFilter(const Data& data, const std::string& user, const std::string& param) {
    SyncFilter filter;
    if (param.empty())
        return filter;
    json spec;
    if (param[0] == '{') {
        // The false argument makes a syntax error yield a discarded value instead of an exception,
        // so the client gets M_INVALID_PARAM.
        spec = json::parse(param, nullptr, false);
        if (spec.is_discarded() || !spec.is_object())
            matrixError(400, "M_INVALID_PARAM", "Invalid filter JSON.");
    } else {
        auto it = data.filters.find(user + "/" + param);
        if (it == data.filters.end())
            matrixError(404, "M_NOT_FOUND", "No such filter.");
        spec = it->second;
    }
    json room = spec.value("room", json::object());
    if (!room.is_object())
        matrixError(400, "M_INVALID_PARAM", "Invalid room filter.");
    json timeline = room.value("timeline", json::object());
    if (timeline.is_object()) {
        filter.timeline = timeline;
        if (timeline.contains("limit")) {
            if (!timeline["limit"].is_number_integer() || timeline["limit"].get<int64_t>() < 1)
                matrixError(400, "M_INVALID_PARAM", "Invalid timeline limit.");
            // Large limits are lowered rather than refused: 5000 becomes 1000, while 0 has already
            // been rejected above.
            filter.timelineLimit = std::min<size_t>(timeline["limit"].get<size_t>(), 1000);
        }
    }
    json state = room.value("state", json::object());
    if (state.is_object() && state.value("lazy_load_members", false) == true)
        filter.lazyMembers = true;
    return filter;
}

std::optional<int64_t> parseSince(const Data& data, const std::string& since) {
    if (since.size() < 2 || since[0] != 's')
        matrixError(400, "M_INVALID_PARAM", "Unknown since token.");
    int64_t value = 0;
    for (size_t i = 1; i < since.size(); ++i) {
        // Checking value before each further digit keeps a long token from overflowing. With pos
        // at 120, "s12055" reaches 1205 and is refused at the last digit; "s1205" is refused by
        // the check after the loop.
        if (!std::isdigit(static_cast<unsigned char>(since[i])) || value > data.pos)
            matrixError(400, "M_INVALID_PARAM", "Unknown since token.");
        value = value * 10 + (since[i] - '0');
    }
    if (value > data.pos)
        matrixError(400, "M_INVALID_PARAM", "Unknown since token.");
    return value;
}

// Only messages by others count, encrypted or not; redacted events and state changes do not.
static bool countsAsUnread(const StoredEvent& e, const std::string& user) {
    if (e.redactedBecause || e.sender() == user || e.isState())
        return false;
    return e.type() == "m.room.message" || e.type() == "m.room.encrypted";
}

// An m.mentions object decides alone, even when the body names the user. Without one, the body is
// searched for the user id or display name as a plain substring, so "Al" also matches "Also".
static bool highlights(const StoredEvent& e, const std::string& user, const std::string& name) {
    const json& content = e.event["content"];
    if (content.contains("m.mentions") && content["m.mentions"].is_object()) {
        const json& ids = content["m.mentions"].value("user_ids", json::array());
        if (ids.is_array())
            for (const auto& id : ids)
                if (id == user)
                    return true;
        return false;
    }
    std::string body = bodyOf(e);
    // An empty name must be skipped, because searching for an empty string succeeds in every body.
    return body.find(user) != std::string::npos ||
           (!name.empty() && body.find(name) != std::string::npos);
}

json unreadCounts(const Room& room, const std::string& user, const std::string& displayName) {
    int64_t from = room.membershipStream(user);
    auto byType = room.receipts.find("m.read");
    if (byType != room.receipts.end()) {
        auto mine = byType->second.find(user);
        if (mine != byType->second.end())
            for (const auto& [thread, receipt] : mine->second)
                if (const auto* e = room.find(receipt.eventId))
                    from = std::max(from, e->stream);
    }
    int64_t notifications = 0, highlightCount = 0;
    // Walking backwards can stop at the first old event because append gives a room's events
    // rising stream positions.
    for (auto it = room.events.rbegin(); it != room.events.rend() && it->stream > from; ++it) {
        if (!countsAsUnread(*it, user))
            continue;
        ++notifications;
        if (highlights(*it, user, displayName))
            ++highlightCount;
    }
    return {{"notification_count", notifications}, {"highlight_count", highlightCount}};
}

static json receiptsSince(const Room& room, const std::string& user, int64_t since) {
    json content = json::object();
    for (const auto& [type, byUser] : room.receipts) {
        for (const auto& [reader, byThread] : byUser) {
            // Private receipts are shown to nobody but their owner.
            if (type == "m.read.private" && reader != user)
                continue;
            for (const auto& [thread, receipt] : byThread) {
                if (receipt.stream <= since)
                    continue;
                json entry{{"ts", receipt.ts}};
                if (!thread.empty())
                    entry["thread_id"] = thread;
                content[receipt.eventId][type][reader] = entry;
            }
        }
    }
    json events = json::array();
    // With nothing new the array stays empty, which joinedRoom relies on to tell whether the room
    // is active.
    if (!content.empty())
        events.push_back({{"type", "m.receipt"}, {"content", content}});
    return events;
}

static json accountDataSince(const std::map<std::string, AccountDatum>& data, int64_t since) {
    json events = json::array();
    for (const auto& [type, datum] : data)
        if (datum.stream > since)
            events.push_back({{"type", type}, {"content", datum.content}});
    return events;
}

// Joined members come before invited ones among the heroes, each group sorted by id because the
// state map is ordered. The user is left out of the heroes but included in the counts.
static json summary(const Room& room, const std::string& user) {
    json heroes = json::array();
    for (const auto& which : {"join", "invite"})
        for (const auto& member : room.members(which))
            if (member != user && heroes.size() < 5)
                heroes.push_back(member);
    return {{"m.heroes", heroes},
            {"m.joined_member_count", room.members("join").size()},
            {"m.invited_member_count", room.members("invite").size()}};
}

// A half-open range of indexes into the room's events; first equal to end means no events.
struct TimelineSlice {
    size_t first = 0;
    size_t end = 0;
    bool limited = false;
};

//! The last `limit` events after `since` that pass the filter, up to index `end`.
static TimelineSlice sliceTimeline(const Room& room, const SyncFilter& filter, int64_t since,
                                   size_t end) {
    TimelineSlice slice{end, end, false};
    size_t taken = 0;
    size_t i = end;
    while (i > 0 && room.events[i - 1].stream > since) {
        if (passes(filter.timeline, room.events[i - 1])) {
            // The slice is limited only when one more passing event exists than fits. With five
            // new passing events and a limit of 2, indexes 4 and 3 are taken, index 2 sets
            // limited, and first stays 3.
            if (taken == filter.timelineLimit) {
                slice.limited = true;
                break;
            }
            ++taken;
        }
        // Events that fail the filter also move first back, so the range may contain them and
        // joinedRoom has to test each one again.
        --i;
        slice.first = i;
    }
    return slice;
}

static json stateEvents(const Room& room,
                        const std::map<std::pair<std::string, std::string>, size_t>& picked,
                        const std::set<std::string>& members, bool lazy) {
    json events = json::array();
    for (const auto& [key, index] : picked) {
        if (lazy && key.first == "m.room.member" && !members.count(key.second))
            continue;
        events.push_back(clientEvent(room, room.events[index], {"", false}));
    }
    return events;
}

static json joinedRoom(const Data& data, const Room& room, const std::string& token,
                       const std::string& user, const SyncFilter& filter, int64_t since,
                       bool& active) {
    // A first sync, or a member event of the user after the token, makes the room fresh: it is
    // then sent as if the client knew nothing of it.
    bool fresh = since < 0 || room.membershipStream(user) > since;
    int64_t from = fresh ? -1 : since;
    TimelineSlice slice = sliceTimeline(room, filter, from, room.events.size());

    json timeline = json::array();
    // The user is always in the set, so lazy loading never drops their own member event.
    std::set<std::string> senders{user};
    for (size_t i = slice.first; i < slice.end; ++i) {
        if (!passes(filter.timeline, room.events[i]))
            continue;
        timeline.push_back(clientEvent(room, room.events[i], {token, false}));
        senders.insert(room.events[i].sender());
    }

    // State before the timeline: all of it for a fresh room, the skipped gap otherwise.
    std::map<std::pair<std::string, std::string>, size_t> picked;
    // Going upwards lets later state overwrite earlier, leaving the values just before the
    // timeline. With since at 10, new events at 11 to 40 and a limit of 20, the timeline holds 21
    // to 40 and this picks state from 11 to 20.
    for (size_t i = 0; i < slice.first; ++i) {
        const auto& e = room.events[i];
        if (e.isState() && (fresh || e.stream > since))
            picked[{e.type(), e.stateKey()}] = i;
    }
    // After a gap, the senders' current member events are added even if older than the token,
    // unless they lie within the timeline's range.
    if (!fresh && slice.limited) {
        for (const auto& member : senders) {
            auto it = room.state.find({"m.room.member", member});
            if (it != room.state.end() && it->second < slice.first)
                picked[it->first] = it->second;
        }
    }
    json state = stateEvents(room, picked, senders, filter.lazyMembers);

    json ephemeral = receiptsSince(room, user, fresh ? -1 : since);
    auto own = room.accountData.find(user);
    json accountData = own == room.accountData.end()
                           ? json::array()
                           : accountDataSince(own->second, fresh ? -1 : since);
    active =
        fresh || !timeline.empty() || !state.empty() || !ephemeral.empty() || !accountData.empty();

    // prev_batch carries an event index after its "t", unlike next_batch, which carries a stream
    // position after its "s".
    json result{{"timeline",
                 {{"events", timeline},
                  {"limited", slice.limited},
                  {"prev_batch", "t" + std::to_string(slice.first)}}},
                {"state", {{"events", state}}},
                {"ephemeral", {{"events", ephemeral}}},
                {"account_data", {{"events", accountData}}}};
    auto u = data.users.find(user);
    result["unread_notifications"] =
        unreadCounts(room, user, u == data.users.end() ? "" : u->second.displayName);
    if (fresh || slice.limited)
        result["summary"] = summary(room, user);
    return result;
}

// Neither the filter nor its limit applies here, so the timeline has no gap and no separate state
// is needed.
static json leftRoom(const Room& room, const std::string& token, int64_t since, size_t end) {
    json timeline = json::array();
    for (size_t i = 0; i < end; ++i)
        if (room.events[i].stream > since)
            timeline.push_back(clientEvent(room, room.events[i], {token, false}));
    return {{"timeline", {{"events", timeline}, {"limited", false}}},
            {"state", {{"events", json::array()}}}};
}

json buildSync(const Data& data, const std::string& token, const std::string& user,
               const SyncFilter& filter, std::optional<int64_t> since, bool& empty) {
    int64_t after = since.value_or(-1);
    json join = json::object(), invite = json::object(), leave = json::object();
    for (const auto& [id, room] : data.rooms) {
        std::string membership = room.membership(user);
        int64_t changed = room.membershipStream(user);
        if (membership == "join") {
            bool active = false;
            // A joined room with nothing to report is left out of the reply.
            json entry = joinedRoom(data, room, token, user, filter, after, active);
            if (active)
                join[id] = std::move(entry);
        } else if (membership == "invite" && changed > after) {
            json stripped = strippedState(room);
            // The lookup cannot fail, since membership returns "invite" only when a member event
            // exists.
            const auto& e = room.events[room.state.at({"m.room.member", user})].event;
            stripped.push_back({{"type", e["type"]},
                                {"state_key", e["state_key"]},
                                {"sender", e["sender"]},
                                {"content", e["content"]}});
            invite[id] = {{"invite_state", {{"events", stripped}}}};
        } else if ((membership == "leave" || membership == "ban") && since && changed > after) {
            // The end is one past the leave or ban, so that event is sent but nothing after it: an
            // event at index 7 gives 8.
            size_t end = room.state.at({"m.room.member", user}) + 1;
            leave[id] = leftRoom(room, token, after, end);
        }
    }
    auto own = data.accountData.find(user);
    json accountData =
        own == data.accountData.end() ? json::array() : accountDataSince(own->second, after);

    empty = join.empty() && invite.empty() && leave.empty() && accountData.empty();
    // The token moves up to the current position even when nothing is reported, so the next sync
    // need not look at the same changes again.
    json reply{{"next_batch", "s" + std::to_string(data.pos)}};
    if (!empty) {
        reply["rooms"] = {{"join", join}, {"invite", invite}, {"leave", leave}};
        reply["account_data"] = {{"events", accountData}};
    }
    return reply;
}

} // namespace ots
