/*
 * Exercises the /_test/ routes and checks their effect through the routes that clients use. A test
 * changes the server with a control call, then looks at a sync, a status or an error code to see
 * that the change took hold. The two tests with a long poll run it on a second thread and go on
 * only once the server reports it as waiting. The last test starts a server of its own to show
 * that the control routes are absent by default.
 */
#include "Helpers.h"

#include <future>
#include <thread>

class Control : public Deployment {};

TEST_F(Control, InjectedEventsReachSync) {
    // Taken before the injection, so the first timeline event after it is the injected one.
    std::string since = server->sync(alice)["next_batch"];
    Reply r = post("/_test/inject",
                   {{"room_id", kTeam},
                    {"sender", "@remote:elsewhere.org"},
                    {"content", {{"msgtype", "m.text"}, {"body", "来自外部"}}}},
                   "");
    ASSERT_EQ(r.status, 200) << r.raw;
    json event = timelineOf(server->sync(alice, since), kTeam)[0];
    EXPECT_EQ(event["event_id"], r.body["event_id"]);
    EXPECT_EQ(event["sender"], "@remote:elsewhere.org");
    // The sender is checked before the content, so this 400 is due to "x" lacking its '@'.
    EXPECT_EQ(
        post("/_test/inject", {{"room_id", kTeam}, {"sender", "x"}, {"content", {}}}, "").status,
        400);
}

TEST_F(Control, TaskDetailsAreAddedAndReplaced) {
    const std::string files = "/api/v1/tasks/T-900/files?team=dev";
    EXPECT_EQ(get(files, alice).status, 404);
    json detail{{"task_id", "T-900"},
                {"team_id", "dev"},
                {"meta", {{"task_id", "T-900"}}},
                {"artifacts", {{{"taskId", "T-900"}, {"name", "用例.md"}, {"text", "用例"}}}}};
    ASSERT_EQ(post("/_test/task_detail", detail, "").body["replaced"], false);
    Reply listed = get(files, alice);
    ASSERT_EQ(listed.status, 200) << listed.raw;
    EXPECT_EQ(listed.body["files"][0]["name"], "用例.md");
    // Same task id with no artifacts: the file list turning empty proves that the entry was
    // replaced and not added beside the old one.
    detail["artifacts"] = json::array();
    EXPECT_EQ(post("/_test/task_detail", detail, "").body["replaced"], true);
    EXPECT_TRUE(get(files, alice).body["files"].empty());
    EXPECT_EQ(post("/_test/task_detail", {{"artifacts", json::array()}}, "").status, 400);
}

TEST_F(Control, RateLimitAppliesToMatrixPathsOnly) {
    ASSERT_EQ(post("/_test/rate_limit", {{"enabled", true}, {"retry_after_ms", 2500}}, "").status,
              200);
    Reply limited = get(kV3 + "/joined_rooms", alice);
    EXPECT_MATRIX_ERROR(limited, 429, "M_LIMIT_EXCEEDED");
    EXPECT_EQ(limited.body["retry_after_ms"], 2500);
    // The header counts whole seconds, so 2500 ms is rounded up to 3; 2 would send the client back
    // too early.
    EXPECT_EQ(limited.header("Retry-After"), "3");
    // An empty login body would otherwise be a 400; the 429 shows that the limit is applied before
    // the body is judged.
    EXPECT_EQ(post(kV3 + "/login", json::object(), "").status, 429);
    EXPECT_EQ(get("/api/v1/me", alice).status, 200);
    post("/_test/rate_limit", {{"enabled", false}}, "");
    EXPECT_EQ(get(kV3 + "/joined_rooms", alice).status, 200);
}

TEST_F(Control, ExpiredTokensAreUnknownEverywhere) {
    ASSERT_EQ(post("/_test/expire_token", {{"access_token", alice}}, "").body["expired"], 1);
    EXPECT_MATRIX_ERROR(get(kV3 + "/joined_rooms", alice), 401, "M_UNKNOWN_TOKEN");
    // False tells the client that the session is gone for good and its local data need not be kept
    // for a new login.
    EXPECT_EQ(get(kV3 + "/joined_rooms", alice).body["soft_logout"], false);
    EXPECT_EQ(get("/api/v1/me", alice).status, 401);
    // Checked before bob's own sessions are expired, to show that ending alice's token left him
    // alone.
    EXPECT_EQ(get(kV3 + "/joined_rooms", bob).status, 200);
    post("/_test/expire_token", {{"user_id", "@bob:orvanta.local"}}, "");
    EXPECT_MATRIX_ERROR(get(kV3 + "/joined_rooms", bob), 401, "M_UNKNOWN_TOKEN");
}

TEST_F(Control, DroppingConnectionsBreaksWaitingPolls) {
    std::string since = server->sync(alice)["next_batch"];
    auto poll = std::async(std::launch::async, [&] {
        auto cli = server->client();
        return cli->Get(kV3 + "/sync?timeout=30000&since=" + since,
                        {{"Authorization", "Bearer " + alice}});
    });
    // Without this wait the drop could come before the poll has reached the server, and the poll
    // would then sit out its 30 seconds.
    ASSERT_TRUE(pollsWaiting(1));
    ASSERT_EQ(post("/_test/drop_connections", json::object(), "").status, 200);
    // An httplib result is false when no HTTP response came back, which is what a cut connection
    // looks like to a client.
    httplib::Result result = poll.get();
    EXPECT_FALSE(result) << "status " << (result ? result->status : 0);
    EXPECT_EQ(get(kV3 + "/joined_rooms", alice).status, 200) << "new connections are served";
}

TEST_F(Control, WaitingPollsAreCounted) {
    // The default of -1 keeps a reply without the field from passing for a count of zero.
    auto waiting = [&] { return get("/_test/waiting_polls", "").body.value("waiting", -1); };
    EXPECT_EQ(waiting(), 0);
    std::string since = server->sync(alice)["next_batch"];
    auto poll = std::async(std::launch::async, [&] { return server->sync(alice, since, 30000); });
    ASSERT_TRUE(pollsWaiting(1));
    EXPECT_EQ(waiting(), 1);
    // A message from bob in a shared room answers alice's poll long before its timeout.
    send(kTeam, "叫醒", bob, "wake-1");
    EXPECT_EQ(timelineOf(poll.get(), kTeam).size(), 1u);
    EXPECT_EQ(waiting(), 0) << "an answered poll no longer counts";
}

TEST(ControlOff, TestRoutesNeedTheFlag) {
    TestServer server(fixturePath("deployment.json"));
    EXPECT_EQ(server.request("POST", "/_test/rate_limit", {{"enabled", true}}).status, 404);
    EXPECT_EQ(server.request("GET", "/_test/waiting_polls").status, 404);
    EXPECT_EQ(server.request("POST", "/_test/hurry_agents", json::object()).status, 404);
    // An ordinary route still answers, so the 404s above mean missing routes and not a server that
    // failed to start.
    EXPECT_EQ(server.request("GET", kV3 + "/login").status, 200);
}
