/*
 * Answers questions about a room's current state, stores new events, receipts and account data,
 * and signals the changes. A room keeps its events in one growing vector, and its state and id
 * maps hold indexes into it. Events, receipts and account data all take their position from the
 * shared counter pos, which waitForChange compares against. finish ends a State::with call by
 * releasing the lock, waking the waiters and passing new events to the listener.
 */
#include "State.h"

namespace ots {

const json* Room::stateContent(const std::string& type, const std::string& key) const {
    auto it = state.find({type, key});
    if (it == state.end())
        return nullptr;
    return &events[it->second].event.at("content");
}

// A user without a member event, or with a malformed one, counts as having left; membershipStream
// tells the two apart by returning -1 for no event.
std::string Room::membership(const std::string& user) const {
    const json* content = stateContent("m.room.member", user);
    if (!content || !content->contains("membership") || !(*content)["membership"].is_string())
        return "leave";
    return (*content)["membership"].get<std::string>();
}

int64_t Room::membershipStream(const std::string& user) const {
    auto it = state.find({"m.room.member", user});
    return it == state.end() ? -1 : events[it->second].stream;
}

static int64_t levelOf(const json& value, int64_t fallback) {
    if (value.is_number_integer())
        return value.get<int64_t>();
    return fallback;
}

int64_t Room::powerLevel(const std::string& user) const {
    const json* pl = stateContent("m.room.power_levels", "");
    if (!pl)
        return 0;
    // A user's own entry wins over users_default, even when it is not an integer and so reads as
    // 0.
    if (pl->contains("users") && (*pl)["users"].is_object() && (*pl)["users"].contains(user))
        return levelOf((*pl)["users"][user], 0);
    return pl->contains("users_default") ? levelOf((*pl)["users_default"], 0) : 0;
}

// Without a power-levels event nothing is required. With one that names neither the type nor the
// default, state events need 50 and others 0.
int64_t Room::requiredLevel(const std::string& type, bool isState) const {
    const json* pl = stateContent("m.room.power_levels", "");
    if (!pl)
        return 0;
    if (pl->contains("events") && (*pl)["events"].is_object() && (*pl)["events"].contains(type))
        return levelOf((*pl)["events"][type], 0);
    const char* key = isState ? "state_default" : "events_default";
    return pl->contains(key) ? levelOf((*pl)[key], isState ? 50 : 0) : (isState ? 50 : 0);
}

int64_t Room::actionLevel(const std::string& action, int64_t fallback) const {
    const json* pl = stateContent("m.room.power_levels", "");
    if (!pl || !pl->contains(action))
        return fallback;
    return levelOf((*pl)[action], fallback);
}

std::vector<std::string> Room::members(const std::string& wanted) const {
    std::vector<std::string> out;
    for (const auto& [key, index] : state) {
        if (key.first == "m.room.member" && membership(key.second) == wanted)
            out.push_back(key.second);
    }
    return out;
}

const StoredEvent* Room::find(const std::string& eventId) const {
    auto it = byId.find(eventId);
    return it == byId.end() ? nullptr : &events[it->second];
}

const StoredEvent& Data::append(Room& room, json event, const std::string& token,
                                const std::string& txn) {
    if (!event.contains("event_id"))
        event["event_id"] = newEventId();
    if (!event.contains("origin_server_ts"))
        event["origin_server_ts"] = nowMs();
    if (!event.contains("content"))
        event["content"] = json::object();
    StoredEvent stored;
    stored.event = std::move(event);
    stored.stream = ++pos;
    stored.txnToken = token;
    stored.txnId = txn;
    // The index must be taken before push_back, and the maps filled before stored is moved from,
    // because id, type and stateKey read its event.
    size_t index = room.events.size();
    room.byId[stored.id()] = index;
    // A newer event takes over the entry for its type and key, while the older one stays in
    // events.
    if (stored.isState())
        room.state[{stored.type(), stored.stateKey()}] = index;
    room.events.push_back(std::move(stored));
    fresh.push_back({room.id, index});
    return room.events.back();
}

// An empty room means data for the whole account; otherwise an unknown room id throws
// std::out_of_range.
void Data::setAccountData(const std::string& user, const std::string& room, const std::string& type,
                          json content) {
    AccountDatum datum{std::move(content), ++pos};
    if (room.empty())
        accountData[user][type] = std::move(datum);
    else
        rooms.at(room).accountData[user][type] = std::move(datum);
}

void Data::setReceipt(Room& room, const std::string& type, const std::string& user,
                      const std::string& eventId, const std::string& thread) {
    room.receipts[type][user][thread] = Receipt{eventId, nowMs(), thread, ++pos};
}

std::string Data::issueToken(const std::string& user, const std::string& device) {
    std::string token = "syt_" + randomToken(40);
    sessions[token] = Session{user, device};
    return token;
}

std::string Data::newEventId() const {
    return "$" + randomToken(43);
}

std::string Data::newRoomId() const {
    return "!" + randomToken(18) + ":" + serverName;
}

std::string Data::userId(const std::string& nameOrId) const {
    if (!nameOrId.empty() && nameOrId[0] == '@')
        return nameOrId;
    return "@" + nameOrId + ":" + serverName;
}

json Data::memberContent(const std::string& user, const std::string& membership) const {
    json content{{"membership", membership}};
    auto it = users.find(user);
    if (it != users.end()) {
        if (!it->second.displayName.empty())
            content["displayname"] = it->second.displayName;
        if (!it->second.avatarUrl.empty())
            content["avatar_url"] = it->second.avatarUrl;
    }
    return content;
}

void State::waitForChange(int64_t pos, int64_t generation,
                          std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    // Any difference counts, so a change made after the caller read pos and generation but before
    // this wait returns at once instead of being slept through.
    changed_.wait_until(lock, deadline,
                        [&] { return data_.pos != pos || data_.dropGeneration != generation; });
    --waiting_;
}

int State::waitingPolls() {
    // The mutex is taken directly, since going through with would wake the very polls being
    // counted.
    std::lock_guard lock(mutex_);
    return waiting_;
}

void State::finish(std::unique_lock<std::mutex>& lock) {
    std::vector<NewEvent> fresh;
    // Swapping under the lock hands each event over once. The listener runs after the unlock, so
    // it can call with itself; the mutex is not recursive and would deadlock otherwise.
    fresh.swap(data_.fresh);
    lock.unlock();
    changed_.notify_all();
    if (listener_ && !fresh.empty())
        listener_(fresh);
}

} // namespace ots

namespace ots {

Caller authenticate(const Data& data, const httplib::Request& req) {
    auto token = bearerToken(req);
    if (!token)
        matrixError(401, "M_MISSING_TOKEN", "Missing access token.");
    auto it = data.sessions.find(*token);
    if (it == data.sessions.end())
        throw ApiError{401, json{{"errcode", "M_UNKNOWN_TOKEN"},
                                 {"error", "Unrecognised access token."},
                                 {"soft_logout", false}}};
    // The session is copied, so the caller's identity stays usable after the lock on the data is
    // released.
    return Caller{*token, it->second};
}

} // namespace ots
