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
