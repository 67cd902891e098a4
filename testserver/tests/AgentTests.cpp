#include "Helpers.h"

class Agents : public Deployment {
protected:
    //! Waits with long polls until `count` events from the Manager arrive in the direct room.
    std::vector<json> managerEvents(std::string& since, size_t count) {
        std::vector<json> events;
        for (int polls = 0; polls < 40 && events.size() < count; ++polls) {
            json s = server->sync(alice, since, 10000);
            since = s["next_batch"];
            for (const auto& e : timelineOf(s, kDm))
                if (e["sender"] == "@manager:orvanta.local")
                    events.push_back(e);
        }
        return events;
    }
};

TEST_F(Agents, MatchingMessageStartsAScriptedRun) {
    std::string since = server->sync(alice)["next_batch"];
    std::string trigger = send(kDm, "部署研发小队", alice, "deploy-1");
    std::vector<json> events = managerEvents(since, 4);
    ASSERT_EQ(events.size(), 4u);

    json running = events[0]["content"]["com.orvanta.execution"];
    EXPECT_EQ(running["status"], "running");
    std::string run = running["run_id"];
    EXPECT_TRUE(run.starts_with("run-"));

    json reply = events[1]["content"];
    EXPECT_EQ(reply["org.orvanta.run"]["run_id"], run);
    EXPECT_EQ(reply["m.relates_to"]["m.in_reply_to"]["event_id"], trigger);
    EXPECT_EQ(reply["org.orvanta.reply_txn"], "matrix-reply:" + trigger);
    json call = reply["org.orvanta.run"]["blocks"][0];
    ASSERT_TRUE(call["started_at"].is_number_integer() && call["finished_at"].is_number_integer());
    EXPECT_EQ(call["finished_at"].get<int64_t>() - call["started_at"].get<int64_t>(), 300);
    EXPECT_EQ(call["tool_call_id"], "call-" + run);

    json edit = events[2]["content"];
    EXPECT_EQ(edit["m.relates_to"]["event_id"], events[1]["event_id"]);
    EXPECT_EQ(edit["m.new_content"]["body"], "部署完成：部署研发小队");
    EXPECT_EQ(events[3]["content"]["com.orvanta.execution"]["status"], "completed");
}

TEST_F(Agents, FirstMatchingRuleWinsAndOnceRulesFireOnce) {
    std::string since = server->sync(alice)["next_batch"];
    send(kDm, "你好", alice, "hello-1");
    std::vector<json> first = managerEvents(since, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["content"]["body"], "收到");

    send(kDm, "你好", alice, "hello-2");
    send(kDm, "部署", alice, "deploy-2");
    std::vector<json> next = managerEvents(since, 4);
    ASSERT_EQ(next.size(), 4u);
    for (const auto& e : next)
        EXPECT_NE(e["content"].value("body", ""), "收到") << "the once rule is spent";
    EXPECT_EQ(next[0]["content"]["com.orvanta.execution"]["status"], "running");
}

TEST_F(Agents, StopReplacesTheRestOfARunAndStartsNoOtherRun) {
    std::string since = server->sync(alice)["next_batch"];
    send(kDm, "长任务", alice, "long-1");
    std::vector<json> started = managerEvents(since, 1);
    ASSERT_EQ(started.size(), 1u);
    json running = started[0]["content"]["com.orvanta.execution"];
    ASSERT_EQ(running["status"], "running");
    std::string run = running["run_id"];

    // A stop of another run changes nothing; the stop of this one is answered by its stop
    // posts. Neither starts a run, not even of the catch-all rule that a plain message fires.
    for (const std::string& target : {std::string("run-other"), run}) {
        json control{
            {"agent_id", "@manager:orvanta.local"}, {"run_id", target}, {"action", "stop"}};
        Reply r =
            put(kV3 + "/rooms/" + enc(kDm) + "/send/m.room.message/stop-" + target,
                {{"msgtype", "m.text"}, {"body", "停止当前执行"}, {"com.orvanta.control", control}},
                alice);
        ASSERT_EQ(r.status, 200) << r.raw;
    }
    std::vector<json> answer = managerEvents(since, 2);
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0]["content"]["com.orvanta.execution"]["status"], "stopping");
    EXPECT_EQ(answer[1]["content"]["com.orvanta.execution"]["status"], "stopped");
    EXPECT_EQ(answer[1]["content"]["com.orvanta.execution"]["run_id"], run);

    // The run's own completion waits for nothing but the stop: no post of it is left to come.
    EXPECT_EQ(post("/_test/hurry_agents", json::object(), "").body["due"], 0);
    json later = server->sync(alice, since, 0);
    for (const auto& e : timelineOf(later, kDm))
        EXPECT_NE(e["sender"], "@manager:orvanta.local") << e.dump();
}

TEST_F(Agents, HurriedRunCompletesAtOnce) {
    std::string since = server->sync(alice)["next_batch"];
    send(kDm, "长任务", alice, "long-2");
    std::vector<json> started = managerEvents(since, 1);
    ASSERT_EQ(started.size(), 1u);
    std::string run = started[0]["content"]["com.orvanta.execution"]["run_id"];
    // The completion waits for the test: it is the one post still to come, and comes now.
    EXPECT_EQ(post("/_test/hurry_agents", json::object(), "").body["due"], 1);
    std::vector<json> completed = managerEvents(since, 1);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0]["content"]["com.orvanta.execution"]["status"], "completed");
    EXPECT_EQ(completed[0]["content"]["com.orvanta.execution"]["run_id"], run);
    EXPECT_EQ(post("/_test/hurry_agents", json::object(), "").body["due"], 0);
}

TEST_F(Agents, HurryWhileAPostGoesOutCountsThePostAfterIt) {
    // A test hurries as soon as it sees a post; "nothing due" must then mean the run is over,
    // even when the hurry lands while the agent is still sending the post it saw.
    std::string since = server->sync(alice)["next_batch"];
    for (int round = 0; round < 20; ++round) {
        send(kDm, "长任务", alice, "long-hurried-" + std::to_string(round));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (post("/_test/hurry_agents", json::object(), "").body["due"] != 0)
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "round " << round;
        json s = server->sync(alice, since, 0);
        since = s["next_batch"];
        std::vector<std::string> posted;
        for (const auto& e : timelineOf(s, kDm))
            if (e["sender"] == "@manager:orvanta.local")
                posted.push_back(e["content"]["com.orvanta.execution"].value("status", ""));
        ASSERT_EQ(posted, (std::vector<std::string>{"running", "completed"})) << "round " << round;
    }
}

TEST_F(Agents, RunsStartWhileAnotherWaitsForItsNextPost) {
    std::string since = server->sync(alice)["next_batch"];
    send(kDm, "长任务", alice, "long-1");
    // The long run's first post is out; its completion waits in the queue for the test.
    ASSERT_EQ(managerEvents(since, 1).size(), 1u);
    send(kDm, "部署测试", alice, "deploy-while-waiting");
    std::vector<json> deploy = managerEvents(since, 4);
    ASSERT_TRUE(server->alive());
    ASSERT_EQ(deploy.size(), 4u);
    EXPECT_EQ(post("/_test/hurry_agents", json::object(), "").body["due"], 1);
    std::vector<json> last = managerEvents(since, 1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]["content"].value("body", ""), "已完成") << "the long run ends last";
}
