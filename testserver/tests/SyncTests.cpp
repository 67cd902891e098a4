/*
 * Exercises the Matrix sync endpoint: the first snapshot, incremental syncs, long polls, limited
 * timelines and refused parameters. Most tests take next_batch from one sync, change a room
 * through send or post, and sync again from that position to look at the difference. The position
 * has to be taken before the change, or the change would already be part of the snapshot. The
 * long-poll tests also run syncs on other threads and wait for pollsWaiting before they send.
 */
#include "Helpers.h"

#include <future>
#include <thread>

class Sync : public Deployment {};

TEST_F(Sync, InitialSyncHoldsRoomsInvitesAndAccountData) {
    json s = server->sync(alice);
    ASSERT_TRUE(s["next_batch"].is_string());
    json dm = roomOf(s, "join", kDm);
    EXPECT_EQ(bodies(dm["timeline"]["events"]),
              (std::vector<std::string>{"请帮我整理本周的周报", "好的，我先收集各团队的进展",
                                        "李明，周报初稿已完成"}));
    for (const auto& e : dm["timeline"]["events"]) {
        EXPECT_FALSE(e.contains("room_id")) << "sync timelines leave out room_id";
        EXPECT_TRUE(e["event_id"].get<std::string>().starts_with("$"));
        EXPECT_TRUE(e["origin_server_ts"].is_number_integer());
    }
    EXPECT_EQ(dm["timeline"]["limited"], false);
    EXPECT_TRUE(dm["timeline"]["prev_batch"].is_string());
    // The nested pairs build a JSON object, and the comparison covers it whole, so an additional
    // counter would fail it too.
    EXPECT_EQ(dm["unread_notifications"],
              json({{"notification_count", 2}, {"highlight_count", 1}}));
    EXPECT_EQ(dm["account_data"]["events"][0],
              json({{"type", "m.fully_read"}, {"content", {{"event_id", "$dm1"}}}}));
    EXPECT_EQ(
        dm["ephemeral"]["events"][0]["content"]["$dm1"]["m.read"].contains("@alice:orvanta.local"),
        true);

    // The order of the invite's state events is left open, so the loop gathers what it saw and the
    // check comes afterwards.
    json invite = roomOf(s, "invite", kInvite)["invite_state"]["events"];
    bool sawInvite = false, sawName = false;
    for (const auto& e : invite) {
        sawName |= e["type"] == "m.room.name" && e["content"]["name"] == "产品讨论";
        sawInvite |= e["type"] == "m.room.member" && e["state_key"] == "@alice:orvanta.local" &&
                     e["content"]["membership"] == "invite";
    }
    EXPECT_TRUE(sawInvite && sawName) << invite.dump();
    EXPECT_FALSE(s["rooms"]["join"].contains(kPrivate));
    EXPECT_EQ(s["account_data"]["events"][0]["type"], "m.direct");
}

TEST_F(Sync, LazyLoadingSendsOnlyTheMembersOfTheTimeline) {
    // Five messages by Bob push everyone else out of a timeline of limit 2.
    for (int i = 0; i < 5; ++i)
        send(kTeam, "消息" + std::to_string(i), bob, "lazy" + std::to_string(i));
    // The filter is spelled out here because TestServer::sync always sends kClientFilter, whose
    // limit of 50 would keep more than Bob's last two messages.
    std::string filter = R"({"room":{"timeline":{"limit":2},"state":{"lazy_load_members":true}}})";
    Reply r = get(kV3 + "/sync?filter=" + enc(filter), alice);
    ASSERT_EQ(r.status, 200) << r.raw;
    json team = roomOf(r.body, "join", kTeam);
    EXPECT_EQ(team["timeline"]["limited"], true);
    std::set<std::string> members;
    bool sawName = false;
    for (const auto& e : team["state"]["events"]) {
        if (e["type"] == "m.room.member")
            members.insert(e["state_key"]);
        sawName |= e["type"] == "m.room.name";
    }
    // Both remaining messages are Bob's, yet Alice is expected as well: the syncing user's own
    // membership is included. Other state, such as the room's name, is not thinned out.
    EXPECT_EQ(members, (std::set<std::string>{"@alice:orvanta.local", "@bob:orvanta.local"}));
    EXPECT_TRUE(sawName);
}

TEST_F(Sync, IncrementalSyncEchoesTheTransactionOnlyToTheSender) {
    // Both positions precede the send, so the new message is the first event in each of the two
    // following timelines.
    json a = server->sync(alice), b = server->sync(bob);
    std::string id = send(kTeam, "新的进展", alice, "txn-echo");
    json nextA = server->sync(alice, a["next_batch"]);
    json nextB = server->sync(bob, b["next_batch"]);
    json eventA = roomOf(nextA, "join", kTeam)["timeline"]["events"][0];
    json eventB = roomOf(nextB, "join", kTeam)["timeline"]["events"][0];
    EXPECT_EQ(eventA["event_id"], id);
    EXPECT_EQ(eventA["unsigned"]["transaction_id"], "txn-echo");
    EXPECT_EQ(eventB["event_id"], id);
    EXPECT_FALSE(eventB["unsigned"].contains("transaction_id"));
    EXPECT_FALSE(nextA["rooms"]["join"].contains(kDm)) << "rooms without news stay out";

    // Another device of the same person is another token: no echo either.
    std::string other = server->login("alice", "alice-secret");
    const json events = timelineOf(server->sync(other), kTeam);
    // back() on an empty array is undefined, so the test has to stop here if no events came.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["event_id"], id);
    for (const auto& e : events)
        EXPECT_FALSE(e.value("unsigned", json::object()).contains("transaction_id")) << e.dump();
}

TEST_F(Sync, LongPollWaitsForTheNextEvent) {
    json first = server->sync(alice);
    std::string since = first["next_batch"];
    // The explicit launch policy starts the sync at once on its own thread. A deferred call would
    // not run until get(), after the message was sent.
    auto poll = std::async(std::launch::async, [&] { return server->sync(alice, since, 20000); });
    // Sending before the poll is waiting could let it return at once with the message, and the
    // wake-up would go untested.
    ASSERT_TRUE(pollsWaiting(1));
    std::string id = send(kTeam, "长轮询", bob, "lp-1");
    json s = poll.get();
    auto events = roomOf(s, "join", kTeam)["timeline"]["events"];
    ASSERT_EQ(events.size(), 1u) << s.dump();
    EXPECT_EQ(events[0]["event_id"], id);
    EXPECT_NE(s["next_batch"], since);
}

TEST_F(Sync, LongPollEndsEmptyAtItsTimeout) {
    json first = server->sync(alice);
    json s = server->sync(alice, first["next_batch"], 200);
    // An empty answer holds next_batch and nothing else, not even an empty rooms object, and the
    // position stays where it was.
    EXPECT_EQ(s, json({{"next_batch", first["next_batch"]}}));
}

TEST_F(Sync, TwoHundredConcurrentLongPollsAllWakeUp) {
    std::string since = server->sync(alice)["next_batch"];
    // The lambdas refer to since, which is declared earlier and so outlives the futures. Futures
    // from std::async wait for their thread when destroyed, so this holds on an early return as
    // well.
    std::vector<std::future<json>> polls;
    for (int i = 0; i < 200; ++i)
        polls.push_back(
            std::async(std::launch::async, [&] { return server->sync(alice, since, 30000); }));
    ASSERT_TRUE(pollsWaiting(200));
    std::string id = send(kTeam, "大家好", bob, "crowd");
    for (auto& poll : polls) {
        json s = poll.get();
        ASSERT_EQ(roomOf(s, "join", kTeam)["timeline"]["events"][0]["event_id"], id);
    }
}

TEST_F(Sync, LimitedTimelineLeadsToTheSkippedHistory) {
    std::string since = server->sync(alice)["next_batch"];
    for (int i = 0; i < 60; ++i)
        send(kTeam, "第" + std::to_string(i) + "条", bob, "many-" + std::to_string(i));
    json s = server->sync(alice, since);
    json timeline = roomOf(s, "join", kTeam)["timeline"];
    EXPECT_EQ(timeline["limited"], true);
    ASSERT_EQ(timeline["events"].size(), 50u);
    // Messages 0 to 59 were sent and the filter keeps the newest 50, so the timeline runs from 10
    // to 59 and prev_batch points just before 10.
    EXPECT_EQ(timeline["events"][0]["content"]["body"], "第10条");
    Reply page = get(kV3 + "/rooms/" + enc(kTeam) +
                         "/messages?dir=b&limit=50&from=" + enc(timeline["prev_batch"]),
                     alice);
    ASSERT_EQ(page.status, 200) << page.raw;
    // Going backwards lists the newest first: chunk[0] is message 9 and chunk[9] is message 0, so
    // nothing is skipped or repeated where the timeline and the page meet.
    EXPECT_EQ(page.body["chunk"][0]["content"]["body"], "第9条");
    EXPECT_EQ(page.body["chunk"][9]["content"]["body"], "第0条");
}

TEST_F(Sync, LeavesAndJoinsAppearInTheirSections) {
    // Both membership changes come after this position, so a single sync has to report the join
    // and the leave together.
    std::string since = server->sync(alice)["next_batch"];
    ASSERT_EQ(post(kV3 + "/join/" + enc(kInvite), json::object(), alice).status, 200);
    ASSERT_EQ(post(kV3 + "/rooms/" + enc(kTeam) + "/leave", json::object(), alice).status, 200);
    json s = server->sync(alice, since);
    json joined = roomOf(s, "join", kInvite);
    bool sawCreate = false;
    // The create event may come in either part, depending on how far back the timeline reaches, so
    // both are searched.
    for (const char* part : {"state", "timeline"})
        for (const auto& e : joined[part]["events"])
            sawCreate |= e["type"] == "m.room.create";
    EXPECT_TRUE(sawCreate) << "a newly joined room comes with its whole state";
    EXPECT_TRUE(s["rooms"]["leave"].contains(kTeam));
    EXPECT_FALSE(s["rooms"]["join"].contains(kTeam));
    EXPECT_FALSE(s["rooms"]["invite"].contains(kInvite));
}

TEST_F(Sync, RejectsBadTokensAndFilters) {
    EXPECT_MATRIX_ERROR(get(kV3 + "/sync?since=bogus", alice), 400, "M_INVALID_PARAM");
    EXPECT_MATRIX_ERROR(get(kV3 + "/sync?since=s999999", alice), 400, "M_INVALID_PARAM");
    // %7B is an opening brace, so the filter decodes to JSON that breaks off.
    EXPECT_MATRIX_ERROR(get(kV3 + "/sync?filter=%7Bnot", alice), 400, "M_INVALID_PARAM");
    EXPECT_MATRIX_ERROR(get(kV3 + "/sync?timeout=soon", alice), 400, "M_INVALID_PARAM");
    // An unknown access token is an authentication failure with 401, unlike the malformed
    // parameters above, which give 400.
    EXPECT_MATRIX_ERROR(get(kV3 + "/sync", "nope"), 401, "M_UNKNOWN_TOKEN");
}
