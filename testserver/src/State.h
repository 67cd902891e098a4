#pragma once

#include "Http.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ots {

//! One room event as the homeserver keeps it; `event` holds the wire members except
//! room_id and unsigned, which are added per reader.
struct StoredEvent {
    json event;
    int64_t stream = 0;
    std::string txnToken;
    std::string txnId;
    std::optional<json> redactedBecause;

    const std::string& id() const { return event.at("event_id").get_ref<const std::string&>(); }
    std::string type() const { return event.value("type", ""); }
    std::string sender() const { return event.value("sender", ""); }
    bool isState() const { return event.contains("state_key"); }
    std::string stateKey() const { return event.value("state_key", ""); }
};

struct Receipt {
    std::string eventId;
    int64_t ts = 0;
    std::string threadId;
    int64_t stream = 0;
};

struct AccountDatum {
    json content;
    int64_t stream = 0;
};

struct Room {
    std::string id;
    std::vector<StoredEvent> events;
    std::map<std::pair<std::string, std::string>, size_t> state;
    std::map<std::string, size_t> byId;
    //! receipt type -> user -> thread ("" for unthreaded) -> receipt
    std::map<std::string, std::map<std::string, std::map<std::string, Receipt>>> receipts;
    //! user -> type -> room account data
    std::map<std::string, std::map<std::string, AccountDatum>> accountData;

    const json* stateContent(const std::string& type, const std::string& key) const;
    std::string membership(const std::string& user) const;
    //! Position of the user's latest membership event, or -1.
    int64_t membershipStream(const std::string& user) const;
    int64_t powerLevel(const std::string& user) const;
    int64_t requiredLevel(const std::string& type, bool isState) const;
    int64_t actionLevel(const std::string& action, int64_t fallback) const;
    std::vector<std::string> members(const std::string& membership) const;
    const StoredEvent* find(const std::string& eventId) const;
};

struct User {
    std::string id;
    std::string password;
    std::string displayName;
    std::string avatarUrl;
};

struct Session {
    std::string user;
    std::string device;
};

struct Media {
    std::string contentType;
    std::string filename;
    std::string bytes;
    std::optional<std::string> thumbnail;
};

//! A file held by the controller or the dashboard.
struct StoredFile {
    std::string bytes;
    std::string contentType;
};

struct NewEvent {
    std::string room;
    size_t index;
};

//! Everything the deployment holds. Only touched through `State::with`, under its lock.
struct Data {
    std::string serverName = "orvanta.local";
    int64_t pos = 0;
    int64_t dropGeneration = 0;
    size_t maxUploadBytes = 50 * 1024 * 1024;
    bool secure = false;

    std::map<std::string, User> users;
    std::map<std::string, Session> sessions;
    std::map<std::string, Room> rooms;
    std::map<std::string, std::string> aliases;
    std::map<std::string, std::map<std::string, AccountDatum>> accountData;
    std::map<std::string, Media> media;
    std::map<std::pair<std::string, std::string>, std::string> transactions;
    std::map<std::string, json> filters;

    struct RateLimit {
        bool on = false;
        int64_t retryAfterMs = 2000;
    } rateLimit;
    //! Test control: secure-input submissions wait while this holds (ten seconds at most).
    bool holdSecureInputs = false;

    //! Controller documents as the fixture gave them, changed by the controller routes.
    json controller = json::object();
    std::map<std::string, std::map<std::string, StoredFile>> personalFiles;
    //! Items per page of a recursive personal listing.
    size_t personalPageSize = 50;
    std::map<std::string, StoredFile> workspaceFiles;

    //! Dashboard: cookie value -> Matrix user id; team name -> key below the root -> file.
    std::map<std::string, std::string> dashboardSessions;
    std::map<std::string, std::string> dashboardUsernames;
    std::map<std::string, std::map<std::string, StoredFile>> teamFiles;
    std::map<std::string, StoredFile> avatars;
    std::map<std::string, StoredFile> catalogue;
    //! Works of the bibliographic works endpoint, by DOI.
    std::map<std::string, json> works;

    std::vector<NewEvent> fresh;

    const StoredEvent& append(Room& room, json event, const std::string& token = {},
                              const std::string& txn = {});
    void setAccountData(const std::string& user, const std::string& room, const std::string& type,
                        json content);
    void setReceipt(Room& room, const std::string& type, const std::string& user,
                    const std::string& eventId, const std::string& thread);
    std::string issueToken(const std::string& user, const std::string& device);
    std::string newEventId() const;
    std::string newRoomId() const;
    std::string userId(const std::string& nameOrId) const;
    json memberContent(const std::string& user, const std::string& membership) const;
};

//! The deployment's one lock. `with` runs a function on the data; afterwards the long polls
//! are woken and the event listeners (scripted agents) see the events it appended.
class State {
public:
    using Listener = std::function<void(const std::vector<NewEvent>&)>;

    explicit State(Data data) : data_(std::move(data)) {}

    template <class F> auto with(F&& f) {
        std::unique_lock lock(mutex_);
        if constexpr (std::is_void_v<decltype(f(data_))>) {
            try {
                f(data_);
            } catch (...) {
                finish(lock);
                throw;
            }
            finish(lock);
        } else {
            try {
                auto result = f(data_);
                finish(lock);
                return result;
            } catch (...) {
                finish(lock);
                throw;
            }
        }
    }

    //! Blocks until the stream moves past `pos`, connections are dropped or the deadline passes.
    void waitForChange(int64_t pos, int64_t generation,
                       std::chrono::steady_clock::time_point deadline);
    //! How many long polls wait in waitForChange now.
    int waitingPolls();
    void setListener(Listener listener) { listener_ = std::move(listener); }

private:
    void finish(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    Data data_;
    Listener listener_;
};

} // namespace ots

namespace ots {

struct Caller {
    std::string token;
    Session session;
    const std::string& user() const { return session.user; }
};

//! The Matrix caller of a request: 401 M_MISSING_TOKEN or M_UNKNOWN_TOKEN otherwise.
Caller authenticate(const Data& data, const httplib::Request& req);

} // namespace ots
