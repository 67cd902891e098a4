/*
 * Registers the account side of the Matrix client API on the router: login and logout, sync,
 * account data, filters, profiles and push rules. A handler parses its body first, then enters
 * state.with, where it authenticates the caller and reads or changes Data, and sends the reply
 * after that callback has returned. Refusals are thrown as ApiError from wherever they arise, also
 * from inside the callback. The handlers hold State by reference, so it must outlive the router.
 * Sync differs in that it may enter the state repeatedly while it waits for something to report.
 */
#include "MatrixApi.h"

#include "PushRules.h"
#include "Sync.h"

namespace ots {

static const std::string V3 = "/_matrix/client/v3";

// The fallback is for a missing key; a key that is present but empty is an error. A minus sign is
// not a digit, so results are zero or more, and the limit of 12 digits keeps stoll far from
// overflow.
int64_t intParam(const httplib::Request& req, const std::string& key, int64_t fallback) {
    if (!req.has_param(key))
        return fallback;
    std::string text = req.get_param_value(key);
    if (text.empty() || text.size() > 12 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        matrixError(400, "M_INVALID_PARAM", "Invalid " + key + ".");
    return std::stoll(text);
}

// Tells a missing key from one of the wrong type by error code. The contains test must come first,
// because reading a missing key of a const json object is undefined. The body has to be an object,
// which objectBody ensures.
static std::string stringMember(const json& body, const char* key) {
    if (!body.contains(key))
        matrixError(400, "M_MISSING_PARAM", std::string("Missing ") + key + ".");
    if (!body[key].is_string())
        matrixError(400, "M_BAD_JSON", std::string(key) + " must be a string.");
    return body[key].get<std::string>();
}

// Checks the shape of the request before it touches the state, so malformed logins are answered
// without looking at users.
static void login(State& state, const httplib::Request& req, httplib::Response& res) {
    json body = objectBody(req, true);
    if (stringMember(body, "type") != "m.login.password")
        matrixError(400, "M_UNKNOWN", "Unknown login type.");
    std::string user;
    // The user comes from "identifier" when that is present, otherwise from the older top-level
    // "user". A broken identifier is refused and does not fall back to "user".
    if (body.contains("identifier")) {
        const json& id = body["identifier"];
        if (!id.is_object() || !id.contains("type") || !id["type"].is_string())
            matrixError(400, "M_BAD_JSON", "Invalid identifier.");
        if (id["type"] != "m.id.user")
            matrixError(400, "M_UNKNOWN", "Unknown identifier type.");
        user = stringMember(id, "user");
    } else {
        user = stringMember(body, "user");
    }
    std::string password = stringMember(body, "password");
    // A device_id that is not a string counts as absent, and the device then gets a random name of
    // 10 characters.
    std::string device = body.contains("device_id") && body["device_id"].is_string()
                             ? body["device_id"].get<std::string>()
                             : randomToken(10);
    json reply = state.with([&](Data& d) {
        std::string id = d.userId(user);
        auto it = d.users.find(id);
        // An unknown user and a wrong password share one answer, so the reply does not reveal
        // which names exist. The token is issued only past this point, in the same callback as the
        // check.
        if (it == d.users.end() || it->second.password != password)
            matrixError(403, "M_FORBIDDEN", "Invalid username or password");
        std::string token = d.issueToken(id, device);
        return json{{"access_token", token},
                    {"user_id", id},
                    {"device_id", device},
                    {"home_server", d.serverName}};
    });
    sendJson(res, 200, reply);
}

// Long poll: builds a reply, sends it if there is something to tell, and otherwise waits for a
// change and builds again. Authentication and the filter are redone in each round, so a session
// that ends during the wait is noticed in the next one.
static void sync(State& state, const httplib::Request& req, httplib::Response& res) {
    // A larger timeout is cut, not refused: 300000 becomes 120000, two minutes. Without the
    // parameter it is 0, and the first round answers.
    int64_t timeout = std::min<int64_t>(intParam(req, "timeout", 0), 120000);
    // Fixed once before the loop, so that wake-ups which bring this caller nothing do not lengthen
    // the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    std::string sinceText = query(req, "since");
    bool hasSince = req.has_param("since");
    while (true) {
        int64_t pos = 0, generation = 0;
        bool empty = false;
        json reply = state.with([&](Data& d) {
            Caller caller = authenticate(d, req);
            SyncFilter filter = parseSyncFilter(d, caller.user(), query(req, "filter"));
            std::optional<int64_t> since;
            // With full_state=true the since token is not parsed and the reply is built as for a
            // first sync. hasSince stays true, so an empty result can still wait.
            if (hasSince && query(req, "full_state") != "true")
                since = parseSince(d, sinceText);
            // Taken in the same callback as the reply, so that the wait below starts from exactly
            // the state the reply describes. Read later, they could hide a change that came in
            // between.
            pos = d.pos;
            generation = d.dropGeneration;
            return buildSync(d, caller.token, caller.user(), filter, since, empty);
        });
        // A first sync, without since, is answered at once even when empty. The deadline test also
        // ends the loop after a wait that ran out.
        if (!empty || !hasSince || std::chrono::steady_clock::now() >= deadline) {
            sendJson(res, 200, reply);
            return;
        }
        // Called outside state.with, after the callback has returned.
        state.waitForChange(pos, generation, deadline);
        bool dropped = state.with([&](Data& d) { return d.dropGeneration != generation; });
        // When dropGeneration has moved, the waiting request ends early with the empty reply it
        // already has, instead of going round again.
        if (dropped) {
            sendJson(res, 200, reply);
            return;
        }
    }
}

// Compares the full user id from the path with that of the token. It takes the result of
// authenticate, so a bad token is dealt with before the path's user is looked at.
static void ownUser(const Caller& caller, const std::string& user) {
    if (caller.user() != user)
        matrixError(403, "M_FORBIDDEN", "Cannot access another user's data.");
}

// Account data exists per user and per user within a room, with a GET and a PUT for each. The
// lambdas that read return the content by value, so it can be sent after state.with has finished.
static void accountData(Router& r, State& state) {
    r.add("GET", V3 + "/user/:user/account_data/:type",
          [&state](const auto& req, auto& res, const Path& p) {
              json content = state.with([&](Data& d) {
                  ownUser(authenticate(d, req), p["user"]);
                  auto& mine = d.accountData[p["user"]];
                  auto it = mine.find(p["type"]);
                  if (it == mine.end())
                      matrixError(404, "M_NOT_FOUND", "Account data not found.");
                  return it->second.content;
              });
              sendJson(res, 200, content);
          });
    r.add("PUT", V3 + "/user/:user/account_data/:type",
          [&state](const auto& req, auto& res, const Path& p) {
              json body = objectBody(req, true);
              state.with([&](Data& d) {
                  ownUser(authenticate(d, req), p["user"]);
                  // The empty room argument marks data that belongs to the user as a whole; the
                  // room route below passes the room id there.
                  d.setAccountData(p["user"], "", p["type"], body);
              });
              sendJson(res, 200, json::object());
          });
    r.add("GET", V3 + "/user/:user/rooms/:room/account_data/:type",
          [&state](const auto& req, auto& res, const Path& p) {
              json content = state.with([&](Data& d) {
                  ownUser(authenticate(d, req), p["user"]);
                  auto room = d.rooms.find(p["room"]);
                  if (room == d.rooms.end())
                      matrixError(404, "M_NOT_FOUND", "Unknown room.");
                  auto& mine = room->second.accountData[p["user"]];
                  auto it = mine.find(p["type"]);
                  if (it == mine.end())
                      matrixError(404, "M_NOT_FOUND", "Account data not found.");
                  return it->second.content;
              });
              sendJson(res, 200, content);
          });
    r.add("PUT", V3 + "/user/:user/rooms/:room/account_data/:type",
          [&state](const auto& req, auto& res, const Path& p) {
              json body = objectBody(req, true);
              state.with([&](Data& d) {
                  ownUser(authenticate(d, req), p["user"]);
                  // Checked before the write, so that data is not stored under a room that does
                  // not exist.
                  if (!d.rooms.count(p["room"]))
                      matrixError(404, "M_NOT_FOUND", "Unknown room.");
                  d.setAccountData(p["user"], p["room"], p["type"], body);
              });
              sendJson(res, 200, json::object());
          });
}

static void filters(Router& r, State& state) {
    r.add("POST", V3 + "/user/:user/filter", [&state](const auto& req, auto& res, const Path& p) {
        json body = objectBody(req, true);
        std::string id = state.with([&](Data& d) {
            ownUser(authenticate(d, req), p["user"]);
            // Numbers run over the filters of all users together: with two stored, the next is "3"
            // whoever asks. They stay unique as long as entries are not erased from d.filters.
            std::string filterId = std::to_string(d.filters.size() + 1);
            d.filters[p["user"] + "/" + filterId] = body;
            return filterId;
        });
        sendJson(res, 200, {{"filter_id", id}});
    });
    r.add("GET", V3 + "/user/:user/filter/:id",
          [&state](const auto& req, auto& res, const Path& p) {
              json filter = state.with([&](Data& d) {
                  ownUser(authenticate(d, req), p["user"]);
                  // Must build the key in the same form as the POST above, user + "/" + id. As the
                  // user is part of it, another user's filter number gives 404.
                  auto it = d.filters.find(p["user"] + "/" + p["id"]);
                  if (it == d.filters.end())
                      matrixError(404, "M_NOT_FOUND", "No such filter.");
                  return it->second;
              });
              sendJson(res, 200, filter);
          });
}

// Returns a reference into Data, so use it within the state.with callback and copy out what the
// reply needs.
static const User& profileOf(const Data& d, const std::string& user) {
    auto it = d.users.find(user);
    if (it == d.users.end())
        matrixError(404, "M_NOT_FOUND", "Profile was not found.");
    return it->second;
}

static void profiles(Router& r, State& state) {
    r.add("GET", V3 + "/profile/:user", [&state](const auto& req, auto& res, const Path& p) {
        json reply = state.with([&](Data& d) {
            authenticate(d, req);
            const User& u = profileOf(d, p["user"]);
            json out = json::object();
            // Empty fields are left out, so a user with neither gets "{}". The single-field routes
            // below answer 404 for the same empty value.
            if (!u.displayName.empty())
                out["displayname"] = u.displayName;
            if (!u.avatarUrl.empty())
                out["avatar_url"] = u.avatarUrl;
            return out;
        });
        sendJson(res, 200, reply);
    });
    for (const std::string field : {"avatar_url", "displayname"}) {
        // field is captured by value, because the loop variable is gone by the time a request
        // arrives.
        r.add("GET", V3 + "/profile/:user/" + field,
              [&state, field](const auto& req, auto& res, const Path& p) {
                  json reply = state.with([&](Data& d) {
                      authenticate(d, req);
                      const User& u = profileOf(d, p["user"]);
                      const std::string& value =
                          field == "avatar_url" ? u.avatarUrl : u.displayName;
                      if (value.empty())
                          matrixError(404, "M_NOT_FOUND", "The user has no " + field + ".");
                      return json{{field, value}};
                  });
                  sendJson(res, 200, reply);
              });
    }
}

//! Reads of the predefined rules only: a client library fetches them before its first sync.
static void pushRules(Router& r, State& state) {
    // Shared by both routes, which copy it. The user id is fetched under state.with, while the
    // rules are built from it afterwards.
    auto rules = [&state](const httplib::Request& req) {
        return defaultPushRules(state.with([&](Data& d) { return authenticate(d, req).user(); }));
    };
    // The final "/" is part of the pattern: it gives an empty last segment, so the path without it
    // does not match.
    r.add("GET", V3 + "/pushrules/", [rules](const auto& req, auto& res, const Path&) {
        sendJson(res, 200, {{"global", rules(req)}});
    });
    r.add("GET", V3 + "/pushrules/global/",
          [rules](const auto& req, auto& res, const Path&) { sendJson(res, 200, rules(req)); });
}

void installAccountApi(Router& r, State& state) {
    r.add("GET", "/_matrix/client/versions", [](const auto&, auto& res, const Path&) {
        sendJson(res, 200,
                 {{"versions",
                   {"r0.5.0", "r0.6.0", "r0.6.1", "v1.1", "v1.2", "v1.3", "v1.4", "v1.5", "v1.6",
                    "v1.7", "v1.8", "v1.9", "v1.10", "v1.11"}},
                  {"unstable_features", json::object()}});
    });
    // What this server lets a client change: no password, name or picture; rooms of version 10.
    r.add("GET", V3 + "/capabilities", [&state](const auto& req, auto& res, const Path&) {
        // Called just to refuse callers without a valid session; the answer is the same for
        // everyone.
        state.with([&](Data& d) { authenticate(d, req); });
        const json off{{"enabled", false}};
        sendJson(res, 200,
                 {{"capabilities",
                   {{"m.change_password", off},
                    {"m.set_displayname", off},
                    {"m.set_avatar_url", off},
                    {"m.3pid_changes", off},
                    {"m.room_versions", {{"default", "10"}, {"available", {{"10", "stable"}}}}}}}});
    });
    r.add("GET", V3 + "/login", [](const auto&, auto& res, const Path&) {
        // The braces matter: the inner pair makes an object and the pair around it the array of
        // flows.
        sendJson(res, 200, {{"flows", {{{"type", "m.login.password"}}}}});
    });
    r.add("POST", V3 + "/login",
          [&state](const auto& req, auto& res, const Path&) { login(state, req, res); });
    r.add("POST", V3 + "/logout", [&state](const auto& req, auto& res, const Path&) {
        // Sessions are keyed by token, so this ends the calling session and leaves the user's
        // other devices logged in.
        state.with([&](Data& d) { d.sessions.erase(authenticate(d, req).token); });
        sendJson(res, 200, json::object());
    });
    r.add("POST", V3 + "/logout/all", [&state](const auto& req, auto& res, const Path&) {
        state.with([&](Data& d) {
            // Copied to a string first, because the erase below also removes the caller's own
            // session.
            std::string user = authenticate(d, req).user();
            std::erase_if(d.sessions, [&](const auto& s) { return s.second.user == user; });
        });
        sendJson(res, 200, json::object());
    });
    r.add("GET", V3 + "/account/whoami", [&state](const auto& req, auto& res, const Path&) {
        Caller caller = state.with([&](Data& d) { return authenticate(d, req); });
        sendJson(res, 200, {{"user_id", caller.user()}, {"device_id", caller.session.device}});
    });
    r.add("GET", V3 + "/sync",
          [&state](const auto& req, auto& res, const Path&) { sync(state, req, res); });
    r.add("GET", V3 + "/joined_rooms", [&state](const auto& req, auto& res, const Path&) {
        json rooms = state.with([&](Data& d) {
            std::string user = authenticate(d, req).user();
            // Started as an array so that a user in no room gets "[]" and not null. Invited or
            // left rooms do not count.
            json ids = json::array();
            for (const auto& [id, room] : d.rooms)
                if (room.membership(user) == "join")
                    ids.push_back(id);
            return ids;
        });
        sendJson(res, 200, {{"joined_rooms", rooms}});
    });
    accountData(r, state);
    filters(r, state);
    profiles(r, state);
    pushRules(r, state);
}

} // namespace ots
