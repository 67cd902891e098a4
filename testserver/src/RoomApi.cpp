/*
 * Implements the room part of the Matrix client API: paging, state, sending, redaction,
 * membership, read markers and search. A handler authenticates the caller, finds the room and does
 * its work on the shared Data inside state.with; errors leave through matrixError. Events live in
 * one list per room, and byId and state hold indexes into that list, so paging tokens, visibility
 * bounds and lookups all speak of the same positions. The bound from visibleEnd is exclusive: an
 * event at or past it is treated as absent.
 */
#include "MatrixApi.h"

#include "Events.h"
#include "Rooms.h"

#include <algorithm>

namespace ots {

static const std::string V3 = "/_matrix/client/v3";

//! A position in a room's event list: "t<index>" from paging, or a sync token "s<stream>".
static size_t parsePosition(const Room& room, const std::string& token) {
    // Fewer than 18 characters leave at most 16 digits, which std::stoll can take without
    // overflow. A bare letter, a sign or any other character falls through to the error at the
    // end.
    if (token.size() >= 2 && (token[0] == 't' || token[0] == 's') &&
        token.find_first_not_of("0123456789", 1) == std::string::npos && token.size() < 18) {
        int64_t value = std::stoll(token.substr(1));
        // A position is the gap before the event of that index, so the list size is valid and
        // means the end. A larger index is cut to it: "t99" in a room of 12 events gives 12.
        if (token[0] == 't')
            return std::min<size_t>(static_cast<size_t>(value), room.events.size());
        // Finds the first event newer than the sync token. With streams 3, 5 and 9, "s5" gives
        // index 2 and "s4" gives 1; the stream number need not belong to this room. The scan
        // relies on streams rising through the list.
        size_t i = 0;
        while (i < room.events.size() && room.events[i].stream <= value)
            ++i;
        return i;
    }
    matrixError(400, "M_INVALID_PARAM", "Invalid pagination token.");
}

static json filterParam(const httplib::Request& req) {
    if (!req.has_param("filter"))
        return json::object();
    // With exceptions turned off, bad JSON comes back as a discarded value, so it gets the same
    // Matrix error as a filter that is valid JSON but not an object.
    json filter = json::parse(req.get_param_value("filter"), nullptr, false);
    if (filter.is_discarded() || !filter.is_object())
        matrixError(400, "M_INVALID_PARAM", "Invalid filter.");
    return filter;
}

// Gives the current member event of each user, found through room.state, whose key is the pair of
// type and state key. Users without one are left out, and the set makes sure that a sender of many
// events appears once.
static json memberStates(const Room& room, const std::set<std::string>& users) {
    json state = json::array();
    for (const auto& user : users) {
        auto it = room.state.find({"m.room.member", user});
        if (it != room.state.end())
            state.push_back(clientEvent(room, room.events[it->second], {}));
    }
    return state;
}

static json messages(const Data& d, const httplib::Request& req, const Path& p) {
    Caller caller = authenticate(d, req);
    const Room& room = roomOrThrow(d, p["room"]);
    size_t end = visibleEnd(room, caller.user());
    // Required, as on a homeserver: a client that leaves it out must not be paged backwards.
    if (!req.has_param("dir"))
        matrixError(400, "M_MISSING_PARAM", "Missing string query parameter 'dir'.");
    std::string dir = query(req, "dir");
    if (dir != "b" && dir != "f")
        matrixError(400, "M_INVALID_PARAM", "dir must be b or f.");
    // A limit of 0 is allowed: the chunk is then empty and "end" equals "start" when there is more
    // to read.
    int64_t limit = std::clamp<int64_t>(intParam(req, "limit", 10), 0, 1000);
    json filter = filterParam(req);
    bool backwards = dir == "b";
    // An empty token counts as none, as on a homeserver: some clients send "from=".
    const std::string from = query(req, "from");
    size_t at = from.empty() ? (backwards ? room.events.size() : 0) : parsePosition(room, from);
    // A token can point past what the caller may see, for instance after a leave, so the start is
    // cut to the visible end for both directions.
    at = std::min(at, end);

    json chunk = json::array();
    std::set<std::string> senders;
    // Going backwards reads the event before the gap, going forwards the one after it. From 5 with
    // "b" and limit 2, events 4 and 3 are returned and "end" is "t3"; the next page starts with
    // event 2, and turning round at "t3" gives 3 and 4 again, with no gap or repeat.
    size_t i = at;
    while ((backwards ? i > 0 : i < end) && static_cast<int64_t>(chunk.size()) < limit) {
        const StoredEvent& e = room.events[backwards ? i - 1 : i];
        backwards ? --i : ++i;
        // A filtered event moves the position but does not use up the limit, so a page is filled
        // as long as matching events remain and later pages do not scan the skipped ones again.
        if (!passes(filter, e))
            continue;
        chunk.push_back(clientEvent(room, e, {caller.token, true}));
        senders.insert(e.sender());
    }
    json reply{{"chunk", chunk}, {"start", "t" + std::to_string(at)}};
    // A missing "end" tells the client that nothing is left in this direction.
    if (backwards ? i > 0 : i < end)
        reply["end"] = "t" + std::to_string(i);
    if (filter.value("lazy_load_members", false) == true)
        reply["state"] = memberStates(room, senders);
    return reply;
}

static json context(const Data& d, const httplib::Request& req, const Path& p) {
    Caller caller = authenticate(d, req);
    const Room& room = roomOrThrow(d, p["room"]);
    size_t end = visibleEnd(room, caller.user());
    auto it = room.byId.find(p["event"]);
    // A hidden event gets the same answer as an unknown one, so the reply does not reveal that it
    // exists.
    if (it == room.byId.end() || it->second >= end)
        matrixError(404, "M_NOT_FOUND", "Event not found.");
    int64_t limit = std::clamp<int64_t>(intParam(req, "limit", 10), 0, 100);
    size_t at = it->second;
    // An odd limit gives its extra event to the later side: 5 means two before and three after. A
    // side that runs out of events does not pass its share to the other.
    size_t beforeCount = static_cast<size_t>(limit / 2);
    size_t afterCount = static_cast<size_t>(limit - limit / 2);
    EventView view{caller.token, true};
    json before = json::array(), after = json::array();
    // The range from first to last, with last excluded, grows outwards from the event, so
    // events_before is newest first and events_after oldest first. For event 10 with limit 5 it
    // ends as 8 to 14; "t8" then pages backwards and "t14" forwards through messages() without
    // repeating any of these events.
    size_t first = at;
    while (first > 0 && before.size() < beforeCount)
        before.push_back(clientEvent(room, room.events[--first], view));
    size_t last = at + 1;
    while (last < end && after.size() < afterCount)
        after.push_back(clientEvent(room, room.events[last++], view));
    // The range includes the event itself, so its sender's member event is in the state too.
    std::set<std::string> senders;
    for (size_t k = first; k < last; ++k)
        senders.insert(room.events[k].sender());
    return {{"event", clientEvent(room, room.events[at], view)},
            {"events_before", before},
            {"events_after", after},
            {"start", "t" + std::to_string(first)},
            {"end", "t" + std::to_string(last)},
            {"state", memberStates(room, senders)}};
}

//! The room's member events as the user sees them at `at` (a paging or sync token), or now;
//! a user who left sees them as they were at the leave.
static json members(const Data& d, const httplib::Request& req, const Path& p) {
    Caller caller = authenticate(d, req);
    const Room& room = roomOrThrow(d, p["room"]);
    size_t end = visibleEnd(room, caller.user());
    const std::string at = query(req, "at");
    if (!at.empty())
        end = std::min(end, parsePosition(room, at));
    const std::string membership = query(req, "membership");
    const std::string notMembership = query(req, "not_membership");
    // room.state knows only the present, so membership at an earlier point is found by replaying
    // the list: a later index overwrites an earlier one for the same user. If a user joins at 2
    // and leaves at 7, an end of 5 gives the join and an end of 8 the leave.
    std::map<std::string, size_t> latest;
    for (size_t i = 0; i < end; ++i)
        if (room.events[i].isState() && room.events[i].type() == "m.room.member")
            latest[room.events[i].stateKey()] = i;
    json chunk = json::array();
    for (const auto& [user, index] : latest) {
        const StoredEvent& e = room.events[index];
        const std::string current = e.event["content"].value("membership", "");
        // The filters look at each user's last membership, not at older ones: a user who joined
        // and then left is not listed for "join". When both filters are given, both must hold.
        if ((!membership.empty() && current != membership) ||
            (!notMembership.empty() && current == notMembership))
            continue;
        chunk.push_back(clientEvent(room, e, {caller.token, true}));
    }
    return {{"chunk", chunk}};
}

// The callbacks return JSON values of their own, so the reply is sent after state.with has
// finished and does not refer to Data any more.
static void reads(Router& r, State& state) {
    r.add("GET", V3 + "/rooms/:room/members", [&state](const auto& req, auto& res, const Path& p) {
        sendJson(res, 200, state.with([&](Data& d) { return members(d, req, p); }));
    });
    r.add("GET", V3 + "/rooms/:room/messages", [&state](const auto& req, auto& res, const Path& p) {
        sendJson(res, 200, state.with([&](Data& d) { return messages(d, req, p); }));
    });
    r.add("GET", V3 + "/rooms/:room/context/:event",
          [&state](const auto& req, auto& res, const Path& p) {
              sendJson(res, 200, state.with([&](Data& d) { return context(d, req, p); }));
          });
    r.add("GET", V3 + "/rooms/:room/event/:event",
          [&state](const auto& req, auto& res, const Path& p) {
              json event = state.with([&](Data& d) {
                  Caller caller = authenticate(d, req);
                  const Room& room = roomOrThrow(d, p["room"]);
                  size_t end = visibleEnd(room, caller.user());
                  auto it = room.byId.find(p["event"]);
                  if (it == room.byId.end() || it->second >= end)
                      matrixError(404, "M_NOT_FOUND", "Event not found.");
                  return clientEvent(room, room.events[it->second], {caller.token, true});
              });
              sendJson(res, 200, event);
          });
    r.add("GET", V3 + "/rooms/:room/state", [&state](const auto& req, auto& res, const Path& p) {
        json events = state.with([&](Data& d) {
            Caller caller = authenticate(d, req);
            const Room& room = roomOrThrow(d, p["room"]);
            visibleEnd(room, caller.user());
            json out = json::array();
            for (const auto& [key, index] : room.state)
                out.push_back(clientEvent(room, room.events[index], {caller.token, true}));
            return out;
        });
        sendJson(res, 200, events);
    });
    r.add("GET", V3 + "/rooms/:room/state/:type/*",
          [&state](const auto& req, auto& res, const Path& p) {
              json content = state.with([&](Data& d) {
                  Caller caller = authenticate(d, req);
                  const Room& room = roomOrThrow(d, p["room"]);
                  visibleEnd(room, caller.user());
                  // The state key is the last path segment, and a path that stops after the type
                  // asks for the empty key. Further segments are not joined to it; they give "not
                  // found".
                  std::string key = p.rest.empty() ? "" : p.rest[0];
                  auto it = room.state.find({p["type"], key});
                  if (it == room.state.end() || p.rest.size() > 1)
                      matrixError(404, "M_NOT_FOUND", "Event not found.");
                  // This route answers with the content alone, without the event around it.
                  return clientEvent(room, room.events[it->second], {})["content"];
              });
              sendJson(res, 200, content);
          });
    r.add("GET", V3 + "/rooms/:room/joined_members",
          [&state](const auto& req, auto& res, const Path& p) {
              json joined = state.with([&](Data& d) {
                  Caller caller = authenticate(d, req);
                  const Room& room = roomOrThrow(d, p["room"]);
                  visibleEnd(room, caller.user());
                  json out = json::object();
                  for (const auto& user : room.members("join")) {
                      // The pointer is used without a check, which relies on members("join")
                      // naming only users who have a member event in the room state. The profile
                      // field "displayname" is renamed to "display_name" in the reply.
                      const json* c = room.stateContent("m.room.member", user);
                      json entry = json::object();
                      if (c->contains("displayname"))
                          entry["display_name"] = (*c)["displayname"];
                      if (c->contains("avatar_url"))
                          entry["avatar_url"] = (*c)["avatar_url"];
                      out[user] = entry;
                  }
                  return out;
              });
              sendJson(res, 200, {{"joined", joined}});
          });
}

//! Sends under a transaction id: a repeat from the same access token gets the first event id.
static std::string sendOnce(Data& d, const Caller& caller, const std::string& scope,
                            const std::function<std::string()>& send) {
    // The scope names the route, the room and the transaction, so the same transaction id in
    // another room, or with another token, counts as new.
    auto key = std::make_pair(caller.token, scope);
    auto it = d.transactions.find(key);
    if (it != d.transactions.end())
        return it->second;
    // The id is recorded only after send() has returned. If sending is refused, nothing is kept
    // and the client can try again with the same transaction id.
    std::string id = send();
    d.transactions[key] = id;
    return id;
}

static void redact(Data& d, const Caller& caller, Room& room, const std::string& target,
                   const json& body, const std::string& txn, std::string& eventId) {
    auto it = room.byId.find(target);
    if (it == room.byId.end())
        matrixError(404, "M_NOT_FOUND", "Event not found.");
    StoredEvent& victim = room.events[it->second];
    // Users may redact their own events at any power level; for someone else's event the room's
    // "redact" level applies, or 50 if the room sets none.
    if (victim.sender() != caller.user() &&
        room.powerLevel(caller.user()) < room.actionLevel("redact", 50))
        matrixError(403, "M_FORBIDDEN", "You don't have permission to redact events.");
    json content{{"redacts", target}};
    if (body.contains("reason") && body["reason"].is_string())
        content["reason"] = body["reason"];
    // The redaction is an event of its own and goes through the same checks as other sends. It
    // comes first, so the target stays untouched if the room refuses it.
    const StoredEvent& redaction =
        sendChecked(d, room, caller.user(),
                    {{"type", "m.room.redaction"}, {"redacts", target}, {"content", content}},
                    caller.token, txn);
    eventId = redaction.id();
    json because = redaction.event;
    because["room_id"] = room.id;
    // Sending may add to room.events and so invalidate "victim"; the target is therefore fetched
    // again by index. It stays in the list and only gets the redaction attached, which leaves all
    // indexes and tokens valid.
    room.events[it->second].redactedBecause = because;
}

//! A typing notice is checked as a homeserver checks it; nothing shows typing here.
static void typing(Data& d, const httplib::Request& req, const Path& p, const json& body) {
    Caller caller = authenticate(d, req);
    const Room& room = roomOrThrow(d, p["room"]);
    if (p["user"] != caller.user())
        matrixError(403, "M_FORBIDDEN", "Cannot set another user's typing state.");
    if (room.membership(caller.user()) != "join")
        matrixError(403, "M_FORBIDDEN", "User " + caller.user() + " not in room " + room.id);
    if (!body.contains("typing") || !body["typing"].is_boolean())
        matrixError(400, "M_BAD_JSON", "typing must be a boolean.");
    if (body.contains("timeout") && !body["timeout"].is_number_integer())
        matrixError(400, "M_BAD_JSON", "timeout must be an integer.");
}

// Bodies are parsed before state.with is entered, so a malformed one is refused before the token
// or the room is looked at.
static void writes(Router& r, State& state) {
    r.add("PUT", V3 + "/rooms/:room/typing/:user",
          [&state](const auto& req, auto& res, const Path& p) {
              json body = objectBody(req, true);
              state.with([&](Data& d) { typing(d, req, p, body); });
              sendJson(res, 200, json::object());
          });
    r.add(
        "PUT", V3 + "/rooms/:room/send/:type/:txn",
        [&state](const auto& req, auto& res, const Path& p) {
            json content = objectBody(req, true);
            std::string id = state.with([&](Data& d) {
                Caller caller = authenticate(d, req);
                Room& room = roomOrThrow(d, p["room"]);
                // The leading "send/" keeps these ids apart from those of redactions.
                // Authentication and the room lookup stand outside sendOnce(), so a repeat has to
                // pass them as well before it gets the first event id.
                std::string scope = "send/" + p["room"] + "/" + p["type"] + "/" + p["txn"];
                return sendOnce(d, caller, scope, [&] {
                    json event{{"type", p["type"]}, {"content", content}};
                    return sendChecked(d, room, caller.user(), event, caller.token, p["txn"]).id();
                });
            });
            sendJson(res, 200, {{"event_id", id}});
        });
    r.add("PUT", V3 + "/rooms/:room/state/:type/*",
          [&state](const auto& req, auto& res, const Path& p) {
              json content = objectBody(req, true);
              if (p.rest.size() > 1)
                  matrixError(404, "M_UNRECOGNIZED", "Unrecognized request");
              std::string id = state.with([&](Data& d) {
                  Caller caller = authenticate(d, req);
                  Room& room = roomOrThrow(d, p["room"]);
                  // The presence of state_key makes this a state event, so it is set even when the
                  // path gives none. The route has no transaction id: repeating the request sends
                  // again.
                  json event{{"type", p["type"]},
                             {"state_key", p.rest.empty() ? "" : p.rest[0]},
                             {"content", content}};
                  return sendChecked(d, room, caller.user(), event, caller.token).id();
              });
              sendJson(res, 200, {{"event_id", id}});
          });
    r.add("PUT", V3 + "/rooms/:room/redact/:event/:txn",
          [&state](const auto& req, auto& res, const Path& p) {
              json body = objectBody(req, true);
              std::string id = state.with([&](Data& d) {
                  Caller caller = authenticate(d, req);
                  Room& room = roomOrThrow(d, p["room"]);
                  std::string scope = "redact/" + p["room"] + "/" + p["event"] + "/" + p["txn"];
                  return sendOnce(d, caller, scope, [&] {
                      std::string eventId;
                      redact(d, caller, room, p["event"], body, p["txn"], eventId);
                      return eventId;
                  });
              });
              sendJson(res, 200, {{"event_id", id}});
          });
}

// Only an alias is looked up. A room id passes through unchanged, whether or not the room exists,
// and the caller's roomOrThrow settles that.
static std::string resolveRoom(const Data& d, const std::string& idOrAlias) {
    if (!idOrAlias.empty() && idOrAlias[0] == '#') {
        auto it = d.aliases.find(idOrAlias);
        if (it == d.aliases.end())
            matrixError(404, "M_NOT_FOUND", "Room alias " + idOrAlias + " not found.");
        return it->second;
    }
    if (idOrAlias.empty() || idOrAlias[0] != '!')
        matrixError(400, "M_INVALID_PARAM", idOrAlias + " is not a room id or alias.");
    return idOrAlias;
}

// Translates the request into a RoomSpec without creating the room. A name, topic or alias of the
// wrong type is ignored, whereas a malformed initial_state or invite list is refused.
static RoomSpec createSpec(Data& d, const std::string& creator, const json& body) {
    RoomSpec spec;
    spec.id = d.newRoomId();
    spec.creator = creator;
    bool direct = body.value("is_direct", false) == true;
    std::string visibility = body.value("visibility", "private");
    // An explicit preset wins over the visibility. Without one, "public" gives public_chat and any
    // other visibility private_chat.
    spec.preset = body.contains("preset") && body["preset"].is_string()
                      ? body["preset"].get<std::string>()
                      : (visibility == "public" ? "public_chat" : "private_chat");
    if (spec.preset != "private_chat" && spec.preset != "trusted_private_chat" &&
        spec.preset != "public_chat")
        matrixError(400, "M_INVALID_PARAM", "Unknown preset.");
    if (body.contains("name") && body["name"].is_string())
        spec.name = body["name"];
    if (body.contains("topic") && body["topic"].is_string())
        spec.topic = body["topic"];
    if (body.contains("room_alias_name") && body["room_alias_name"].is_string()) {
        spec.alias = "#" + body["room_alias_name"].get<std::string>() + ":" + d.serverName;
        // The room is created from this spec in the same state.with call, after all the checks
        // here, so a refused request leaves no half-made room.
        if (d.aliases.count(spec.alias))
            matrixError(400, "M_ROOM_IN_USE", "Room alias already taken.");
    }
    if (body.contains("initial_state")) {
        if (!body["initial_state"].is_array())
            matrixError(400, "M_BAD_JSON", "initial_state must be a list.");
        for (const auto& e : body["initial_state"]) {
            if (!e.is_object() || !e.contains("type") || !e["type"].is_string() ||
                !e.contains("content") || !e["content"].is_object())
                matrixError(400, "M_BAD_JSON", "Invalid initial_state event.");
            // Encryption becomes a flag of the spec and is not added to initialState as well; the
            // content sent with the event is not kept.
            if (e["type"] == "m.room.encryption")
                spec.encrypted = true;
            else
                spec.initialState.push_back(e);
        }
    }
    if (body.contains("power_level_content_override") &&
        body["power_level_content_override"].is_object())
        spec.powerLevels = body["power_level_content_override"];
    if (body.contains("invite")) {
        if (!body["invite"].is_array())
            matrixError(400, "M_BAD_JSON", "invite must be a list.");
        for (const auto& user : body["invite"]) {
            if (!user.is_string() || user.get<std::string>().rfind('@', 0) != 0)
                matrixError(400, "M_INVALID_PARAM", "Invalid user id in invite.");
            // The is_direct flag of the request is carried by each invited user, not by the room.
            spec.members.push_back({user.get<std::string>(), "invite", direct});
        }
    }
    return spec;
}

static void membership(Router& r, State& state) {
    // Both join routes name their parameter "room", so one handler serves them and either accepts
    // an alias. The reply holds the real room id, which a client that joined by alias does not
    // know yet.
    auto join = [&state](const auto& req, auto& res, const Path& p) {
        // The body is optional, but one that is sent must be a JSON object; its fields are not
        // used.
        if (!req.body.empty())
            objectBody(req, true);
        std::string id = state.with([&](Data& d) {
            Caller caller = authenticate(d, req);
            Room& room = roomOrThrow(d, resolveRoom(d, p["room"]));
            // The first user acts and the second is the one changed. They are the same for a join
            // or a leave, while an invite passes the invited user second.
            changeMembership(d, room, caller.user(), caller.user(), "join");
            return room.id;
        });
        sendJson(res, 200, {{"room_id", id}});
    };
    r.add("POST", V3 + "/join/:room", join);
    r.add("POST", V3 + "/rooms/:room/join", join);
    r.add("POST", V3 + "/rooms/:room/leave", [&state](const auto& req, auto& res, const Path& p) {
        state.with([&](Data& d) {
            Caller caller = authenticate(d, req);
            Room& room = roomOrThrow(d, p["room"]);
            changeMembership(d, room, caller.user(), caller.user(), "leave");
        });
        sendJson(res, 200, json::object());
    });
    r.add("POST", V3 + "/rooms/:room/invite", [&state](const auto& req, auto& res, const Path& p) {
        json body = objectBody(req, true);
        if (!body.contains("user_id") || !body["user_id"].is_string())
            matrixError(400, "M_BAD_JSON", "user_id must be a string.");
        state.with([&](Data& d) {
            Caller caller = authenticate(d, req);
            Room& room = roomOrThrow(d, p["room"]);
            changeMembership(d, room, caller.user(), body["user_id"], "invite");
        });
        sendJson(res, 200, json::object());
    });
    r.add("POST", V3 + "/createRoom", [&state](const auto& req, auto& res, const Path&) {
        json body = objectBody(req, true);
        std::string id = state.with([&](Data& d) {
            Caller caller = authenticate(d, req);
            RoomSpec spec = createSpec(d, caller.user(), body);
            return createRoom(d, spec).id;
        });
        sendJson(res, 200, {{"room_id", id}});
    });
}

// The key must be present, because indexing a const JSON object with a missing key is undefined;
// callers test contains() first.
static std::string eventMember(const json& body, const char* key) {
    if (!body[key].is_string())
        matrixError(400, "M_BAD_JSON", std::string(key) + " must be an event id.");
    return body[key].get<std::string>();
}

static void requireEvent(const Room& room, const std::string& id) {
    if (!room.find(id))
        matrixError(404, "M_NOT_FOUND", "Event " + id + " not found.");
}

static void markers(Router& r, State& state) {
    r.add("POST", V3 + "/rooms/:room/read_markers",
          [&state](const auto& req, auto& res, const Path& p) {
              json body = objectBody(req, true);
              state.with([&](Data& d) {
                  Caller caller = authenticate(d, req);
                  Room& room = roomOrThrow(d, p["room"]);
                  visibleEnd(room, caller.user());
                  // All markers are checked before the first is stored. If "m.read" names an
                  // unknown event, a valid "m.fully_read" in the same request is not stored
                  // either.
                  for (const char* key : {"m.fully_read", "m.read", "m.read.private"})
                      if (body.contains(key))
                          requireEvent(room, eventMember(body, key));
                  // The fully-read marker is kept as the user's account data for the room, while
                  // the other two are receipts.
                  if (body.contains("m.fully_read"))
                      d.setAccountData(caller.user(), room.id, "m.fully_read",
                                       {{"event_id", body["m.fully_read"]}});
                  for (const char* key : {"m.read", "m.read.private"})
                      if (body.contains(key))
                          d.setReceipt(room, key, caller.user(), body[key], "");
              });
              sendJson(res, 200, json::object());
          });
    r.add("POST", V3 + "/rooms/:room/receipt/:type/:event",
          [&state](const auto& req, auto& res, const Path& p) {
              json body = req.body.empty() ? json::object() : objectBody(req, true);
              std::string type = p["type"];
              if (type != "m.read" && type != "m.read.private" && type != "m.fully_read")
                  matrixError(400, "M_INVALID_PARAM", "Unknown receipt type.");
              // Stays empty when the body has no thread_id, as for receipts set through
              // read_markers. For "m.fully_read" the value is checked but not used.
              std::string thread;
              if (body.contains("thread_id")) {
                  if (!body["thread_id"].is_string())
                      matrixError(400, "M_BAD_JSON", "thread_id must be a string.");
                  thread = body["thread_id"];
              }
              state.with([&](Data& d) {
                  Caller caller = authenticate(d, req);
                  Room& room = roomOrThrow(d, p["room"]);
                  visibleEnd(room, caller.user());
                  requireEvent(room, p["event"]);
                  if (type == "m.fully_read")
                      d.setAccountData(caller.user(), room.id, type, {{"event_id", p["event"]}});
                  else
                      d.setReceipt(room, type, caller.user(), p["event"], thread);
              });
              sendJson(res, 200, json::object());
          });
}

static std::string lower(std::string text) {
    // Works byte by byte. The cast is needed because std::tolower is undefined for negative
    // values, which bytes of non-ASCII text can be where char is signed.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

static json search(const Data& d, const httplib::Request& req) {
    json body = objectBody(req, true);
    Caller caller = authenticate(d, req);
    // value() returns a copy, and binding it to a const reference keeps that copy alive until the
    // function ends. The null default fails the object test below, so a missing field gives the
    // same error.
    const json& categories = body.value("search_categories", json());
    if (!categories.is_object() || !categories.contains("room_events") ||
        !categories["room_events"].is_object())
        matrixError(400, "M_BAD_JSON", "search_categories.room_events is required.");
    const json& criteria = categories["room_events"];
    if (!criteria.contains("search_term") || !criteria["search_term"].is_string())
        matrixError(400, "M_BAD_JSON", "search_term must be a string.");
    std::string term = lower(criteria["search_term"]);
    json filter = criteria.value("filter", json::object());
    if (!filter.is_object())
        matrixError(400, "M_BAD_JSON", "filter must be an object.");
    // The lower bound is 1, not 0, so that each next_batch moves forward and a client cannot loop
    // on one page.
    int64_t limit = filter.contains("limit") && filter["limit"].is_number_integer()
                        ? std::clamp<int64_t>(filter["limit"], 1, 1000)
                        : 10;
    size_t offset = 0;
    if (req.has_param("next_batch")) {
        std::string next = req.get_param_value("next_batch");
        if (next.size() < 2 || next[0] != 'n' ||
            next.find_first_not_of("0123456789", 1) != std::string::npos || next.size() > 12)
            matrixError(400, "M_INVALID_PARAM", "Invalid next_batch.");
        offset = std::stoul(next.substr(1));
    }
    // The pointers lead into d.rooms and are good only while Data stays unchanged, so the reply is
    // built before this function returns.
    std::vector<std::pair<const Room*, const StoredEvent*>> hits;
    for (const auto& [id, room] : d.rooms) {
        if (room.membership(caller.user()) != "join")
            continue;
        // A "rooms" value that is not a list is ignored, while an empty list leaves no room to
        // search.
        if (filter.contains("rooms") && filter["rooms"].is_array() &&
            std::find(filter["rooms"].begin(), filter["rooms"].end(), id) == filter["rooms"].end())
            continue;
        for (const auto& e : room.events) {
            std::string text = bodyOf(e);
            // Events without text are skipped first, since an empty search term is found in any
            // string and would otherwise return them too.
            if (!text.empty() && passes(filter, e) && lower(text).find(term) != std::string::npos)
                hits.push_back({&room, &e});
        }
    }
    // Hits were gathered room by room; sorting by stream puts them in one order over all rooms,
    // newest first.
    std::sort(hits.begin(), hits.end(),
              [](const auto& a, const auto& b) { return a.second->stream > b.second->stream; });
    json results = json::array();
    // With 25 hits and limit 10 the offsets are 0, 10 and 20. The last page has five results and
    // no next_batch, as 20 + 10 is not below 25. "count" is 25 on each page, and an offset past
    // the end gives an empty page.
    for (size_t i = offset; i < hits.size() && i < offset + static_cast<size_t>(limit); ++i)
        results.push_back(
            {{"rank", 1.0},
             {"result", clientEvent(*hits[i].first, *hits[i].second, {caller.token, true})}});
    json roomEvents{{"count", hits.size()},
                    {"results", results},
                    {"highlights", json::array({criteria["search_term"]})}};
    if (offset + static_cast<size_t>(limit) < hits.size())
        roomEvents["next_batch"] = "n" + std::to_string(offset + static_cast<size_t>(limit));
    return {{"search_categories", {{"room_events", roomEvents}}}};
}

// The handlers keep a reference to state, so it must outlive the router.
void installRoomApi(Router& r, State& state) {
    reads(r, state);
    writes(r, state);
    membership(r, state);
    markers(r, state);
    r.add("POST", V3 + "/search", [&state](const auto& req, auto& res, const Path&) {
        sendJson(res, 200, state.with([&](Data& d) { return search(d, req); }));
    });
}

} // namespace ots
