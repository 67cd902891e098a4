/*
 * Turns a JSON fixture into the Data a server starts with, plus the rules for its scripted agents.
 * loadFixture reads and parses the text, and parseFixture runs one loader per section in a fixed
 * order, since later sections refer to users and rooms loaded earlier. The loaders share a few
 * small readers that check a value's type and throw through fail. Each passes along a path such as
 * "rooms[0].members[2]", so an error names the exact spot. The first fault ends the load, and no
 * partly filled fixture is returned.
 */
#include "Fixture.h"

#include "Rooms.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace ots {

[[noreturn]] static void fail(const std::string& where, const std::string& what) {
    throw FixtureError(where + ": " + what);
}

// Returns a reference into the given object, so the result lives only as long as that object does.
static const json& member(const json& object, const char* key, const std::string& where) {
    if (!object.is_object())
        fail(where, "must be an object");
    if (!object.contains(key))
        fail(where, std::string("missing \"") + key + "\"");
    return object[key];
}

static std::string text(const json& object, const char* key, const std::string& where) {
    const json& value = member(object, key, where);
    if (!value.is_string())
        fail(where + "." + key, "must be a string");
    return value.get<std::string>();
}

// Only absence gives the empty string; a key that is present with another type, null included, is
// still an error.
static std::string optionalText(const json& object, const char* key, const std::string& where) {
    if (!object.contains(key))
        return {};
    if (!object[key].is_string())
        fail(where + "." + key, "must be a string");
    return object[key].get<std::string>();
}

static const json& list(const json& object, const char* key, const std::string& where) {
    // Static, because callers keep the returned reference; a local empty array would be gone by
    // the time they loop over it.
    static const json empty = json::array();
    if (!object.contains(key))
        return empty;
    if (!object[key].is_array())
        fail(where + "." + key, "must be a list");
    return object[key];
}

static const json& objectOf(const json& object, const char* key, const std::string& where) {
    static const json empty = json::object();
    if (!object.contains(key))
        return empty;
    if (!object[key].is_object())
        fail(where + "." + key, "must be an object");
    return object[key];
}

static void requirePrefix(const std::string& id, char prefix, const std::string& where) {
    // The length check refuses a bare prefix, so "@" alone is not a valid user id.
    if (id.size() < 2 || id[0] != prefix)
        fail(where, "\"" + id + "\" must start with '" + std::string(1, prefix) + "'");
}

// The name serves only to choose a content type when the value doesn't state one. A plain string
// has no place to state it, so it relies on the name entirely.
StoredFile fixtureFile(const json& value, const std::string& name, const std::string& where) {
    if (value.is_string())
        return {value.get<std::string>(), contentTypeFor(name)};
    if (!value.is_object())
        fail(where, "a file is a text or an object with \"text\" or \"base64\"");
    StoredFile file;
    file.contentType =
        value.contains("content_type") ? text(value, "content_type", where) : contentTypeFor(name);
    // With both keys present, "base64" wins and "text" is not looked at.
    if (value.contains("base64")) {
        auto bytes = base64Decode(text(value, "base64", where));
        if (!bytes)
            fail(where + ".base64", "is not Base64");
        file.bytes = *bytes;
    } else {
        file.bytes = text(value, "text", where);
    }
    return file;
}

static void loadUsers(const json& root, Data& data) {
    const json& users = list(root, "users", "fixture");
    for (size_t i = 0; i < users.size(); ++i) {
        std::string where = "users[" + std::to_string(i) + "]";
        User user{text(users[i], "id", where), text(users[i], "password", where),
                  optionalText(users[i], "display_name", where),
                  optionalText(users[i], "avatar_url", where)};
        requirePrefix(user.id, '@', where + ".id");
        // emplace leaves an existing entry alone and reports false, which is how a repeated id is
        // caught.
        if (!data.users.emplace(user.id, user).second)
            fail(where, "duplicate user " + user.id);
    }
}

static void requireUser(const Data& data, const std::string& id, const std::string& where) {
    if (!data.users.count(id))
        fail(where, "unknown user " + id);
}

// Builds the description that createRoom works from and adds nothing to data itself. The creator
// and the members must already be loaded users. ts is the creation time chosen by loadRooms.
static RoomSpec roomSpec(const json& room, const Data& data, const std::string& where, int64_t ts) {
    RoomSpec spec;
    spec.id = text(room, "id", where);
    requirePrefix(spec.id, '!', where + ".id");
    spec.creator = text(room, "creator", where);
    requireUser(data, spec.creator, where + ".creator");
    spec.name = optionalText(room, "name", where);
    spec.topic = optionalText(room, "topic", where);
    spec.alias = optionalText(room, "alias", where);
    if (room.contains("preset"))
        spec.preset = text(room, "preset", where);
    // A value that isn't a boolean makes the JSON library throw its own exception, which
    // loadFixture turns into a FixtureError.
    spec.encrypted = room.value("encrypted", false) == true;
    spec.powerLevels = objectOf(room, "power_levels", where);
    spec.initialState = list(room, "state", where);
    spec.ts = ts;
    const json& members = list(room, "members", where);
    for (size_t i = 0; i < members.size(); ++i) {
        std::string at = where + ".members[" + std::to_string(i) + "]";
        // A member without "membership" counts as joined. text runs first in the braces, so an
        // entry that isn't an object fails there with its path, before value is called on it.
        RoomMember m{text(members[i], "user", at), "join", members[i].value("is_direct", false)};
        requireUser(data, m.user, at);
        if (members[i].contains("membership"))
            m.membership = text(members[i], "membership", at);
        if (m.membership != "join" && m.membership != "invite" && m.membership != "leave")
            fail(at + ".membership", "must be join, invite or leave");
        spec.members.push_back(m);
    }
    return spec;
}

// Appends the events in fixture order to a room that createRoom has already set up. Membership is
// looked up anew for each event just before it is appended.
static void loadTimeline(const json& timeline, Data& data, Room& room, const std::string& where,
                         int64_t now) {
    for (size_t i = 0; i < timeline.size(); ++i) {
        std::string at = where + ".timeline[" + std::to_string(i) + "]";
        const json& e = timeline[i];
        json event{{"type", e.contains("type") ? text(e, "type", at) : "m.room.message"},
                   {"sender", text(e, "sender", at)},
                   {"content", member(e, "content", at)}};
        if (!event["content"].is_object())
            fail(at + ".content", "must be an object");
        if (room.membership(event["sender"]) != "join")
            fail(at + ".sender", event["sender"].get<std::string>() + " is not joined");
        if (e.contains("id")) {
            std::string id = text(e, "id", at);
            requirePrefix(id, '$', at + ".id");
            // Event ids must be unique across all rooms loaded so far, not just within this one.
            for (const auto& [rid, other] : data.rooms)
                if (other.byId.count(id))
                    fail(at + ".id", "duplicate event id " + id);
            event["event_id"] = id;
        }
        if (e.contains("state_key"))
            event["state_key"] = text(e, "state_key", at);
        if (e.contains("redacts"))
            event["redacts"] = text(e, "redacts", at);
        // Events without "minutes_ago" are spaced one minute apart, ending a minute before now:
        // three of them get 3, 2 and 1 minutes. Fractions are allowed, so 0.5 becomes 30000 ms.
        // loadRooms repeats this formula to date the room, so the two must change together.
        int64_t minutes = e.contains("minutes_ago") && e["minutes_ago"].is_number()
                              ? static_cast<int64_t>(e["minutes_ago"].get<double>() * 60000)
                              : static_cast<int64_t>(timeline.size() - i) * 60000;
        event["origin_server_ts"] = now - minutes;
        data.append(room, event);
    }
}

// Must run after loadTimeline, because a marker may name an event from the timeline and is refused
// if the room doesn't have it.
static void loadMarkers(const json& room, Data& data, Room& target, const std::string& where) {
    for (const auto& [user, markers] : objectOf(room, "read_markers", where).items()) {
        std::string at = where + ".read_markers." + user;
        requireUser(data, user, at);
        for (const auto& key : {"fully_read", "read"}) {
            if (!markers.contains(key))
                continue;
            std::string id = text(markers, key, at);
            if (!target.find(id))
                fail(at + "." + key, "unknown event " + id);
            // The two markers are stored differently: "read" becomes an m.read receipt, while
            // "fully_read" becomes room account data of that user.
            if (std::string(key) == "read")
                data.setReceipt(target, "m.read", user, id, "");
            else
                data.setAccountData(user, target.id, "m.fully_read", {{"event_id", id}});
        }
    }
    for (const auto& [user, types] : objectOf(room, "account_data", where).items()) {
        requireUser(data, user, where + ".account_data." + user);
        for (const auto& [type, content] : types.items())
            data.setAccountData(user, target.id, type, content);
    }
}

static void loadRooms(const json& root, Data& data) {
    const json& rooms = list(root, "rooms", "fixture");
    // Taken once, so that the creation times and the timeline offsets are measured from the same
    // moment.
    int64_t now = nowMs();
    for (size_t i = 0; i < rooms.size(); ++i) {
        std::string where = "rooms[" + std::to_string(i) + "]";
        const json& timeline = list(rooms[i], "timeline", where);
        // Finds the age of the oldest timeline event, so that the room can be dated before it.
        // Starting at 0 covers an empty timeline.
        int64_t oldest = 0;
        for (size_t k = 0; k < timeline.size(); ++k) {
            int64_t ago =
                timeline[k].contains("minutes_ago") && timeline[k]["minutes_ago"].is_number()
                    ? static_cast<int64_t>(timeline[k]["minutes_ago"].get<double>() * 60000)
                    : static_cast<int64_t>(timeline.size() - k) * 60000;
            oldest = std::max(oldest, ago);
        }
        // Creation is set one minute before the oldest event. With three undated events oldest is
        // 180000, so the room dates from 240000 ms ago; with no events it dates from one minute
        // ago.
        RoomSpec spec = roomSpec(rooms[i], data, where, now - oldest - 60000);
        // Checked before createRoom, so a repeated id stops the load before a second room is made.
        if (data.rooms.count(spec.id))
            fail(where, "duplicate room " + spec.id);
        Room& room = createRoom(data, spec);
        loadTimeline(timeline, data, room, where, now);
        loadMarkers(rooms[i], data, room, where);
    }
}

static void loadAccountData(const json& root, Data& data) {
    for (const auto& [user, types] : objectOf(root, "account_data", "fixture").items()) {
        requireUser(data, user, "account_data." + user);
        // The empty room id files the content under the user as a whole, where loadMarkers passes
        // a room's id.
        for (const auto& [type, content] : types.items())
            data.setAccountData(user, "", type, content);
    }
}

static void loadMedia(const json& root, Data& data) {
    const json& media = list(root, "media", "fixture");
    // Exactly two parts are accepted, the server and the id, neither of them empty nor holding a
    // slash.
    static const std::regex mxc("^mxc://([^/]+)/([^/]+)$");
    for (size_t i = 0; i < media.size(); ++i) {
        std::string where = "media[" + std::to_string(i) + "]";
        std::string uri = text(media[i], "uri", where);
        std::smatch m;
        if (!std::regex_match(uri, m, mxc))
            fail(where + ".uri", "must be mxc://server/id");
        std::string filename = optionalText(media[i], "filename", where);
        StoredFile file = fixtureFile(media[i], filename, where);
        Media item{file.contentType, filename, file.bytes, std::nullopt};
        // Only the bytes of the thumbnail are kept. The name "t.png" merely feeds the content type
        // lookup, whose result is dropped here.
        if (media[i].contains("thumbnail"))
            item.thumbnail =
                fixtureFile(media[i]["thumbnail"], "t.png", where + ".thumbnail").bytes;
        data.media[m[1].str() + "/" + m[2].str()] = item;
    }
}

static void loadFiles(const json& files, std::map<std::string, StoredFile>& into,
                      const std::string& where) {
    if (!files.is_object())
        fail(where, "must be an object of path to file");
    for (const auto& [path, value] : files.items()) {
        // Takes the part after the last slash. For a path with no slash, rfind gives npos and
        // adding 1 wraps to 0, so the whole path is the name.
        std::string name = path.substr(path.rfind('/') + 1);
        into[path] = fixtureFile(value, name, where + "." + path);
    }
}

static void loadController(const json& root, Data& data) {
    // A copy rather than a reference, because keys are erased from it below while root stays
    // const.
    json controller = objectOf(root, "controller", "fixture");
    std::string where = "controller";
    for (const auto& [user, profile] : objectOf(controller, "profiles", where).items()) {
        requireUser(data, user, where + ".profiles." + user);
        // Called for its check alone; the profile itself stays in the controller JSON.
        text(profile, "name", where + ".profiles." + user);
        if (!member(profile, "permissionLevel", where + ".profiles." + user).is_number_integer())
            fail(where + ".profiles." + user + ".permissionLevel", "must be an integer");
    }
    // These calls only check that each key, where present, holds a list. The entries aren't
    // inspected here, apart from task_details below.
    for (const char* key : {"managers", "workers", "teams", "tasks", "projects", "task_details",
                            "chat_context", "secure_inputs", "assistant_contexts", "task_rooms"})
        list(controller, key, where);
    const json& details = list(controller, "task_details", where);
    for (size_t i = 0; i < details.size(); ++i)
        text(details[i], "task_id", where + ".task_details[" + std::to_string(i) + "]");
    loadFiles(objectOf(controller, "workspace_files", where), data.workspaceFiles,
              where + ".workspace_files");
    // Indexing creates the owner's entry even when the file object is empty, so such an owner is
    // still present in the map.
    for (const auto& [owner, files] : objectOf(controller, "personal_files", where).items())
        loadFiles(files, data.personalFiles[owner], where + ".personal_files." + owner);
    if (controller.contains("personal_page_size")) {
        const json& size = controller["personal_page_size"];
        // A parsed -1 or 2.5 isn't an unsigned number and is refused along with 0. Without the
        // key, personalPageSize keeps its default.
        if (!size.is_number_unsigned() || size.get<size_t>() == 0)
            fail(where + ".personal_page_size", "must be a positive whole number");
        data.personalPageSize = size;
    }
    // These three now live in their own Data fields, so they are removed and data.controller holds
    // just the remaining JSON.
    controller.erase("workspace_files");
    controller.erase("personal_files");
    controller.erase("personal_page_size");
    data.controller = controller;
}

static void loadDashboard(const json& root, Data& data) {
    const json& dashboard = objectOf(root, "dashboard", "fixture");
    std::string where = "dashboard";
    const json& accounts = list(dashboard, "accounts", where);
    for (size_t i = 0; i < accounts.size(); ++i) {
        std::string at = where + ".accounts[" + std::to_string(i) + "]";
        std::string user = text(accounts[i], "user", at);
        requireUser(data, user, at + ".user");
        // Keyed by user id, so if a user has two accounts the later username stands.
        data.dashboardUsernames[user] = text(accounts[i], "username", at);
    }
    loadFiles(objectOf(dashboard, "avatars", where), data.avatars, where + ".avatars");
    for (const auto& [team, files] : objectOf(dashboard, "team_files", where).items())
        loadFiles(files, data.teamFiles[team], where + ".team_files." + team);
    // The catalogue and the works are read from the top level of the fixture, not from the
    // "dashboard" object.
    loadFiles(objectOf(root, "squad_catalogue", "fixture"), data.catalogue, "squad_catalogue");
    for (const auto& [doi, work] : objectOf(root, "works", "fixture").items()) {
        if (!work.is_object())
            fail("works." + doi, "must be an object");
        data.works[doi] = work;
    }
}

// Shared by the three places where a rule holds posts: "posts", "on_stop" and the lists in
// "on_answer". "after_ms" may be left out, but a negative or fractional delay is refused.
static void checkPosts(const json& posts, const std::string& where) {
    for (size_t k = 0; k < posts.size(); ++k) {
        std::string at = where + "[" + std::to_string(k) + "]";
        const json& post = posts[k];
        if (!member(post, "content", at).is_object())
            fail(at + ".content", "must be an object");
        if (post.contains("after_ms") && !post["after_ms"].is_number_unsigned())
            fail(at + ".after_ms", "must be a whole number of milliseconds");
    }
}

// Needs the users and the finished rooms, since the agent's membership is tested as it stands
// after the whole timeline has been loaded.
static std::vector<AgentRule> loadAgents(const json& root, const Data& data) {
    std::vector<AgentRule> rules;
    const json& agents = list(root, "agents", "fixture");
    for (size_t i = 0; i < agents.size(); ++i) {
        std::string where = "agents[" + std::to_string(i) + "]";
        // The values are matched to AgentRule's fields by position, so reordering the struct means
        // reordering this list. The nullopt is "match", which is filled in below if the fixture
        // gives one.
        AgentRule rule{text(agents[i], "agent", where),        text(agents[i], "room", where),
                       text(agents[i], "from", where),         std::nullopt,
                       agents[i].value("once", false) == true, list(agents[i], "posts", where)};
        auto room = data.rooms.find(rule.room);
        if (room == data.rooms.end())
            fail(where + ".room", "unknown room " + rule.room);
        if (room->second.membership(rule.agent) != "join")
            fail(where + ".agent", rule.agent + " is not joined to " + rule.room);
        requireUser(data, rule.from, where + ".from");
        if (agents[i].contains("match")) {
            rule.match = text(agents[i], "match", where);
            try {
                // Compiled only to find a bad pattern at load time, with its path in the message;
                // the rule keeps the text. The object is dropped at once.
                std::regex check(*rule.match);
            } catch (const std::regex_error&) {
                fail(where + ".match", "is not a regular expression");
            }
        }
        rule.onStop = list(agents[i], "on_stop", where);
        checkPosts(rule.posts, where + ".posts");
        checkPosts(rule.onStop, where + ".on_stop");
        rule.onAnswer = objectOf(agents[i], "on_answer", where);
        // Each key is an answer and its value the list of posts for it, so every list is checked
        // under its own path.
        for (const auto& [answer, posts] : rule.onAnswer.items()) {
            if (!posts.is_array())
                fail(where + ".on_answer." + answer, "must be a list of posts");
            checkPosts(posts, where + ".on_answer." + answer);
        }
        rules.push_back(rule);
    }
    return rules;
}

// Can also be called on JSON built in memory. In that case a type error raised by the JSON library
// passes through as it is, since only loadFixture converts it.
Fixture parseFixture(const json& root) {
    if (!root.is_object())
        fail("fixture", "must be a JSON object");
    Fixture fixture;
    Data& data = fixture.data;
    if (root.contains("server_name"))
        data.serverName = text(root, "server_name", "fixture");
    if (root.contains("max_upload_bytes")) {
        if (!root["max_upload_bytes"].is_number_unsigned())
            fail("fixture.max_upload_bytes", "must be a whole number");
        data.maxUploadBytes = root["max_upload_bytes"];
    }
    // Users come first because rooms, account data, profiles and dashboard accounts check against
    // them. Agents come last because they need the rooms.
    loadUsers(root, data);
    loadRooms(root, data);
    loadAccountData(root, data);
    loadMedia(root, data);
    loadController(root, data);
    loadDashboard(root, data);
    fixture.agents = loadAgents(root, data);
    // Empties whatever loading left in fresh, so the returned data starts without it.
    data.fresh.clear();
    return fixture;
}

Fixture loadFixture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw FixtureError("cannot read fixture " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The last argument turns off parse exceptions; bad input gives a discarded value instead,
    // tested on the next line.
    json root = json::parse(buffer.str(), nullptr, false);
    if (root.is_discarded())
        throw FixtureError(path + ": not valid JSON");
    try {
        return parseFixture(root);
    } catch (const FixtureError& e) {
        // Thrown again with the file path in front, so a message reads path, then place in the
        // fixture, then fault.
        throw FixtureError(path + ": " + e.what());
    } catch (const json::exception& e) {
        throw FixtureError(path + ": " + e.what());
    }
}

} // namespace ots
