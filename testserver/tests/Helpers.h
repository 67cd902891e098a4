/*
 * Shared ground for the deployment tests: a fixture that starts a server from deployment.json for
 * each test, signs two users in and keeps their tokens, with thin request helpers that pass a
 * token along. The static helpers narrow a sync or messages reply step by step, down to the
 * message texts, and a macro checks an error reply as a whole. SetUp has to run before the request
 * helpers, since they go through the server it creates.
 */
#pragma once

#include "TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

inline const std::string kV3 = "/_matrix/client/v3";
inline const std::string kDm = "!dm:orvanta.local";
inline const std::string kTeam = "!team:orvanta.local";
inline const std::string kInvite = "!invite:orvanta.local";
inline const std::string kPrivate = "!private:orvanta.local";

//! One started deployment from the test fixture with Alice and Bob signed in.
class Deployment : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(fixturePath("deployment.json"), extraArgs());
        alice = server->login("alice", "alice-secret");
        bob = server->login("@bob:orvanta.local", "bob-secret");
    }
    // SetUp asks for this list when it starts the server. An override replaces the list, so
    // --test-control is dropped unless the override repeats it.
    virtual std::vector<std::string> extraArgs() const { return {"--test-control"}; }

    Reply get(const std::string& path, const std::string& token) const {
        return server->request("GET", path, nullptr, token);
    }
    Reply post(const std::string& path, const json& body, const std::string& token) const {
        return server->request("POST", path, body, token);
    }
    Reply put(const std::string& path, const json& body, const std::string& token) const {
        return server->request("PUT", path, body, token);
    }
    // The transaction id ends the path, so a test repeats a send by reusing it. A refusal is
    // recorded as a failure but does not stop the test; the result is empty if the reply has no
    // event_id.
    std::string send(const std::string& room, const std::string& text, const std::string& token,
                     const std::string& txn) const {
        Reply r = put(kV3 + "/rooms/" + enc(room) + "/send/m.room.message/" + enc(txn),
                      {{"msgtype", "m.text"}, {"body", text}}, token);
        EXPECT_EQ(r.status, 200) << r.raw;
        return r.body.value("event_id", "");
    }
    //! Returns once `count` long polls wait for news (the test-control count), false if they
    //! never do.
    bool pollsWaiting(int count) const {
        // 20,000 checks with 1 ms pauses allow at least 20 seconds.
        for (int check = 0; check < 20000; ++check) {
            if (server->request("GET", "/_test/waiting_polls").body.value("waiting", 0) >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // A missing level reads as an empty object, so an absent room gives {} and does not throw.
    static json roomOf(const json& sync, const std::string& section, const std::string& room) {
        return sync.value("rooms", json::object())
            .value(section, json::object())
            .value(room, json::object());
    }
    static json timelineOf(const json& sync, const std::string& room) {
        return roomOf(sync, "join", room)
            .value("timeline", json::object())
            .value("events", json::array());
    }
    static std::vector<std::string> bodies(const json& events) {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e["type"] == "m.room.message")
                out.push_back(e["content"].value("body", ""));
        return out;
    }

    std::unique_ptr<TestServer> server;
    std::string alice, bob;
};

// The reply argument is pasted into each check, so a request written there is sent once per check;
// pass a stored Reply where repeats matter.
#define EXPECT_MATRIX_ERROR(reply, status_, code)                                                  \
    do {                                                                                           \
        EXPECT_EQ((reply).status, status_) << (reply).raw;                                         \
        EXPECT_EQ((reply).body.value("errcode", ""), code) << (reply).raw;                         \
        EXPECT_TRUE((reply).body.contains("error")) << (reply).raw;                                \
    } while (0)
