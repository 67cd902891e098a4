/*
 * Gives tests a way to change or read the server's state directly, next to the routes that clients
 * use. Handlers that take a body parse and check it first, then work on the shared Data inside
 * state.with, most through a static helper whose JSON becomes the reply. The helpers refuse bad
 * input with plainError and carry on as if it never returns, so no check has an else branch.
 * Dropping connections and the two wait routes also act on the server or the scripted agents.
 */
#include "TestControl.h"

#include "Rooms.h"
#include "ScriptedAgents.h"

#include <utility>

namespace ots {

// The contains test has to come first: body is const, and operator[] on a const object may not be
// used with a missing key.
static std::string requiredText(const json& body, const char* key) {
    if (!body.contains(key) || !body[key].is_string())
        plainError(400, std::string(key) + " must be a string");
    return body[key];
}

// Puts an event in a room on behalf of a sender who needs no session. Only the leading '@' of the
// sender is checked here, so "@remote:elsewhere.org" passes and "x" gets a 400.
static json inject(Data& d, const json& body) {
    std::string sender = requiredText(body, "sender");
    // With a start position of 0, rfind can only match at the very front, which makes this a
    // prefix test.
    if (sender.rfind('@', 0) != 0)
        plainError(400, "sender must be a user id");
    if (!body.contains("content") || !body["content"].is_object())
        plainError(400, "content must be an object");
    auto room = d.rooms.find(requiredText(body, "room_id"));
    if (room == d.rooms.end())
        plainError(404, "unknown room");
    json event{{"type", body.value("type", "m.room.message")},
               {"sender", sender},
               {"content", body["content"]}};
    // Copied only when given, because in Matrix the mere presence of a state_key, even an empty
    // one, makes an event a state event.
    if (body.contains("state_key"))
        event["state_key"] = requiredText(body, "state_key");
    return {{"event_id", d.append(room->second, event).id()}};
}

// Ends one session by its token, or all sessions of a user. If both keys are sent, access_token
// wins and user_id is ignored. A token or user without a session is no error: the count is then 0.
static json expire(Data& d, const json& body) {
    size_t before = d.sessions.size();
    if (body.contains("access_token"))
        d.sessions.erase(requiredText(body, "access_token"));
    else {
        std::string user = requiredText(body, "user_id");
        std::erase_if(d.sessions, [&](const auto& s) { return s.second.user == user; });
    }
    return {{"expired", before - d.sessions.size()}};
}

//! What the controller opened of a submitted secure input, for the tests that seal one.
static json secureInput(Data& d, const std::string& id) {
    // A missing list becomes null here and fails the array test, so it ends in the same 404 as an
    // unknown id.
    json& inputs = d.controller["secure_inputs"];
    if (inputs.is_array())
        for (const auto& t : inputs)
            if (t.value("id", "") == id)
                return {{"status", t.value("status", "")},
                        {"credential", t.contains("credential") ? t["credential"] : json()}};
    plainError(404, "unknown secure input");
}

//! Adds an entry to one of the controller's task lists ("task_details", "tasks"), or replaces
//! the one with its task id.
static json putTaskEntry(Data& d, const char* list, const json& body) {
    // Read before the list is touched, so a body without a task id leaves the lists as they were.
    std::string id = requiredText(body, "task_id");
    if (!d.controller.contains(list))
        d.controller[list] = json::array();
    json& entries = d.controller[list];
    // A match is overwritten whole and keeps its place in the list; fields that the new body lacks
    // are gone, not merged.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->value("task_id", "") == id) {
            *it = body;
            return {{"replaced", true}};
        }
    entries.push_back(body);
    return {{"replaced", false}};
}

// The handlers keep references to state and server, so both must live as long as the router can
// call them.
void installTestControl(Router& r, State& state, Server& server) {
    r.add("GET", "/_test/secure_inputs/:id", [&state](const auto&, auto& res, const Path& p) {
        sendJson(res, 200, state.with([&](Data& d) { return secureInput(d, p["id"]); }));
    });
    r.add("POST", "/_test/inject", [&state](const auto& req, auto& res, const Path&) {
        json body = objectBody(req, false);
        sendJson(res, 200, state.with([&](Data& d) { return inject(d, body); }));
    });
    r.add("POST", "/_test/rate_limit", [&state](const auto& req, auto& res, const Path&) {
        json body = objectBody(req, false);
        if (!body.contains("enabled") || !body["enabled"].is_boolean())
            plainError(400, "enabled must be a boolean");
        // Parsed JSON counts as unsigned only if it is an integer of zero or more: 2500 and 0
        // pass, -1 and 2.5 are refused.
        if (body.contains("retry_after_ms") && !body["retry_after_ms"].is_number_unsigned())
            plainError(400, "retry_after_ms must be a whole number");
        state.with([&](Data& d) {
            d.rateLimit.on = body["enabled"];
            // Without a new value the last one stays: after 2500, a body with only "enabled" still
            // leaves 2500 in force.
            d.rateLimit.retryAfterMs = body.value("retry_after_ms", d.rateLimit.retryAfterMs);
        });
        sendJson(res, 200, json::object());
    });
    r.add("POST", "/_test/hold_secure_inputs", [&state](const auto& req, auto& res, const Path&) {
        json body = objectBody(req, false);
        if (!body.contains("held") || !body["held"].is_boolean())
            plainError(400, "held must be a boolean");
        state.with([&](Data& d) { d.holdSecureInputs = body["held"]; });
        sendJson(res, 200, json::object());
    });
    r.add("POST", "/_test/expire_token", [&state](const auto& req, auto& res, const Path&) {
        json body = objectBody(req, false);
        sendJson(res, 200, state.with([&](Data& d) { return expire(d, body); }));
    });
    const std::pair<const char*, const char*> lists[] = {{"/_test/task_detail", "task_details"},
                                                         {"/_test/task", "tasks"}};
    for (const auto& entry : lists) {
        // Named, not bound: clang 14 cannot capture a structured binding.
        const char* list = entry.second;
        // The list name is captured by value. It points to a string literal, so it stays valid
        // after this function and its array are gone.
        r.add("POST", entry.first, [&state, list](const auto& req, auto& res, const Path&) {
            json body = objectBody(req, false);
            sendJson(res, 200, state.with([&](Data& d) { return putTaskEntry(d, list, body); }));
        });
    }
    // The caller's own address and port go along with the call, as the reply below still has to
    // travel over that connection.
    r.add("POST", "/_test/drop_connections",
          [&state, &server](const auto& req, auto& res, const Path&) {
              // Sockets first, so that a woken long poll cannot answer before its connection is
              // gone.
              server.dropConnections(req.remote_addr, req.remote_port);
              // A counter rather than a flag, so nothing has to be reset between one drop and the
              // next.
              state.with([](Data& d) { ++d.dropGeneration; });
              sendJson(res, 200, json::object());
          });
}

void installWaitControl(Router& r, State& state, ScriptedAgents& agents) {
    r.add("GET", "/_test/waiting_polls", [&state](const auto&, auto& res, const Path&) {
        sendJson(res, 200, json{{"waiting", state.waitingPolls()}});
    });
    // Replies with the number of posts made due. Tests repeat the call until it is 0, which tells
    // them that no run has a post left.
    r.add("POST", "/_test/hurry_agents", [&agents](const auto&, auto& res, const Path&) {
        sendJson(res, 200, json{{"due", agents.hurry()}});
    });
}

} // namespace ots
