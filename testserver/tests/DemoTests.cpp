/*
 * Runs the server on its demo data and checks that what each person would see hangs together:
 * rooms have names, agents report their context, runs end and board tasks open. Each test starts
 * its own server, logs in, and gathers rooms or tasks from live replies instead of a fixed list,
 * so new demo content is checked too. Tests of scripted agents also pass --test-control and call
 * /_test/hurry_agents, which brings waiting posts forward and tells how many are still due; they
 * poll it until the count reaches 0 or a time limit passes.
 */
#include "Helpers.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <utility>

// The demo is the first thing a person sees of the app: what it shows must read as a real
// deployment would, for each of its people.
namespace {

// Login names with their passwords, which must match the accounts in demoFixture(). A person added
// here is covered by the tests that loop over this list.
const std::pair<const char*, const char*> kPeople[] = {{"zhangwei", "zhangwei-demo"},
                                                       {"lina", "lina-demo"}};

//! The room's name from its state, or "" when it has none.
std::string roomName(const json& room) {
    // A sync reply may carry the name event in the room's state or, if recent, only in its
    // timeline, so both are read. The timeline comes second because it is newer: the last name
    // found wins.
    std::string name;
    for (const char* section : {"state", "timeline"})
        for (const auto& event : room.value(section, json::object()).value("events", json::array()))
            if (event.value("type", "") == "m.room.name")
                name = event["content"].value("name", "");
    return name;
}

} // namespace

TEST(Demo, EveryJoinedRoomHasAName) {
    TestServer server(demoFixture());
    for (const auto& [user, password] : kPeople) {
        const json joined = server.sync(server.login(user, password))["rooms"]["join"];
        // Guards the loop below, which would pass without checking anything if the person had no
        // rooms.
        ASSERT_FALSE(joined.empty()) << user;
        for (const auto& [room, state] : joined.items())
            EXPECT_NE(roomName(state), "") << user << " sees " << room << " without a name";
    }
}

TEST(Demo, ControllerProfileNameIsTheDisplayName) {
    TestServer server(demoFixture());
    for (const auto& [user, password] : kPeople) {
        const std::string token = server.login(user, password);
        // The profile route takes the full Matrix id, so "lina" becomes "@lina:orvanta.local"; the
        // controller route needs only the token.
        const std::string id = std::string("@") + user + ":orvanta.local";
        const Reply profile = server.request("GET", kV3 + "/profile/" + enc(id), nullptr, token);
        const Reply me = server.request("GET", "/api/v1/me", nullptr, token);
        ASSERT_EQ(profile.status, 200) << profile.raw;
        ASSERT_EQ(me.status, 200) << me.raw;
        EXPECT_EQ(me.body.value("name", ""), profile.body.value("displayname", "")) << user;
    }
}

TEST(Demo, PersonalSearchPagesInTwos) {
    TestServer server(demoFixture());
    const std::string token = server.login("zhangwei", "zhangwei-demo");
    // The folder is addressed by the person's controller name, 张伟, not by the login name zhangwei.
    const std::string base = "/api/v1/humans/" + enc("张伟") + "/files?recursive=1";
    std::vector<std::string> paths;
    std::string cursor;
    int pages = 0;
    // The counter rises only when another page follows, because the last page leaves through
    // break. Five files in twos come as 2, 2 and 1, so it stands at 2 after three pages. The limit
    // of ten ends the loop if the cursor never runs out.
    for (; pages < 10; ++pages) {
        const Reply page = server.request(
            "GET", base + (cursor.empty() ? "" : "&cursor=" + enc(cursor)), nullptr, token);
        ASSERT_EQ(page.status, 200) << page.raw;
        EXPECT_LE(page.body["entries"].size(), 2u);
        for (const auto& entry : page.body["entries"])
            paths.push_back(entry["path"]);
        if (!page.body.contains("nextKey"))
            break;
        cursor = page.body["nextKey"];
    }
    EXPECT_EQ(pages, 2) << "three pages";
    EXPECT_EQ(paths.size(), 5u);
    // The count above would also hold if one file came twice and another were missing; the set
    // rules that out.
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), 5u);
}

namespace {

//! The Matrix user ids of the agents the controller lists.
std::set<std::string> agentIDs(const TestServer& server, const std::string& token) {
    std::set<std::string> ids;
    for (const char* kind : {"managers", "workers"}) {
        // The kind serves twice: as the last segment of the path and as the key that wraps the
        // list in the reply.
        const Reply reply = server.request("GET", std::string("/api/v1/") + kind, nullptr, token);
        for (const auto& agent : reply.body.value(kind, json::array()))
            ids.insert(agent.value("matrixUserID", ""));
    }
    return ids;
}

//! The users joined to a room, from its state as the sync reply carries it.
std::set<std::string> joinedMembers(const json& room) {
    std::set<std::string> members;
    for (const char* section : {"state", "timeline"})
        for (const auto& event : room.value(section, json::object()).value("events", json::array()))
            if (event.value("type", "") == "m.room.member" &&
                event["content"].value("membership", "") == "join")
                members.insert(event.value("state_key", ""));
    return members;
}

//! The (task, team) pairs the board shows: its top-level task records and every workflow node.
std::vector<std::pair<std::string, std::string>> boardTasks(const TestServer& server,
                                                            const std::string& token) {
    std::vector<std::pair<std::string, std::string>> shown;
    const json records = server.request("GET", "/api/v1/tasks", nullptr, token).body["tasks"];
    for (const auto& record : records)
        if (record.value("task_kind", "") != "execution" && !record.contains("parent_task_id"))
            shown.emplace_back(record["task_id"], record.value("team_id", ""));
    const json projects = server.request("GET", "/api/v1/projects", nullptr, token).body;
    for (const auto& project : projects["projects"]) {
        const std::string team = project.value("team_id", "");
        // The project list carries no nodes, so each project's workflow is fetched separately,
        // under the team that the project names.
        const std::string path =
            "/api/v1/projects/" + enc(project["project_id"]) + "/workflow?team=" + enc(team);
        const json workflow = server.request("GET", path, nullptr, token).body;
        for (const auto& node : workflow.value("nodes", json::array()))
            shown.emplace_back(node["id"], team);
    }
    return shown;
}

} // namespace

// The composer's context meter asks for each agent joined to the room a person opens.
TEST(Demo, EveryAgentOfEveryRoomReportsItsContextUsage) {
    TestServer server(demoFixture());
    for (const auto& [user, password] : kPeople) {
        const std::string token = server.login(user, password);
        const std::set<std::string> agents = agentIDs(server, token);
        // Without any agents the inner loop would skip every member and the test would pass
        // unearned.
        ASSERT_FALSE(agents.empty());
        const json joined = server.sync(token)["rooms"]["join"];
        ASSERT_FALSE(joined.empty()) << user;
        for (const auto& [room, state] : joined.items())
            for (const std::string& member : joinedMembers(state)) {
                // Rooms also hold people, for whom there is no context usage to ask about.
                if (!agents.contains(member))
                    continue;
                const Reply usage = server.request(
                    "GET", "/api/v1/chat/context?room_id=" + enc(room) + "&agent_id=" + enc(member),
                    nullptr, token);
                EXPECT_EQ(usage.status, 200) << user << " in " << room << " asks " << member;
            }
    }
}

namespace {

const std::string kAssistantRoom = "!manager-zhangwei:orvanta.local";

//! What the person does after a first message in the assistant's room.
enum class FollowUp { message, edit, answer, retraction, receipt };

//! The number of scripted posts due after the person's first message and then `followUp`.
int postsAfter(FollowUp followUp) {
    // Each call gets a new server, so posts scheduled for one kind of follow-up can't be counted
    // for another. The result is -1 if the first reply never finishes or the control route gives
    // no count, and -1 fails both the "greater than 0" and the "equals 0" checks.
    TestServer server(demoFixture(), {"--test-control"});
    const std::string token = server.login("zhangwei", "zhangwei-demo");
    const std::string room = kV3 + "/rooms/" + enc(kAssistantRoom);
    // The transaction id ends the path. Matrix treats a repeated id from the same session as a
    // retry of the same send, so each message here needs its own.
    const auto send = [&](const json& content, const std::string& txn) {
        return server.request("PUT", room + "/send/m.room.message/" + txn, content, token)
            .body.value("event_id", "");
    };
    const std::string first = send({{"msgtype", "m.text"}, {"body", "你好"}}, "first");
    // Its reply is posted in full before the follow-up.
    const auto due = [&] {
        // Asking also acts: each call makes the waiting posts due and then reports how many
        // remain, so polling it is what drives the reply to its end.
        return server.request("POST", "/_test/hurry_agents", json::object()).body.value("due", -1);
    };
    // A bound a loaded machine (the sanitizer run) stays inside; the posts are hurried, not timed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (due() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Tells a finished reply from a timeout. Going on with posts left over would count the first
    // reply's rest as an answer to the follow-up.
    if (due() != 0)
        return -1;
    const json reply{{"m.in_reply_to", {{"event_id", first}}}};
    switch (followUp) {
    case FollowUp::message:
        send({{"msgtype", "m.text"}, {"body", "再问一句"}}, "second");
        break;
    case FollowUp::edit:
        // Matrix edits are messages too: the relation m.replace names the original, m.new_content
        // holds the new text, and the body with its asterisk is for clients that can't show edits.
        // The assistant must look at the relation, since type and body resemble a new message.
        send({{"msgtype", "m.text"},
              {"body", "* 你好呀"},
              {"m.new_content", {{"msgtype", "m.text"}, {"body", "你好呀"}}},
              {"m.relates_to", {{"rel_type", "m.replace"}, {"event_id", first}}}},
             "edit");
        break;
    case FollowUp::answer:
        // Looks like an ordinary reply in type and body; the com.orvanta.answer field is what
        // marks it as an answer to a question.
        send({{"msgtype", "m.text"},
              {"body", "【干预答复】\n单元测试"},
              {"com.orvanta.answer", {{"kind", "ask_user"}, {"answer", "单元测试"}}},
              {"m.relates_to", reply}},
             "answer");
        break;
    case FollowUp::retraction:
        // A redaction has its own endpoint and names the event in the path, so it can't go through
        // send().
        server.request("PUT", room + "/redact/" + enc(first) + "/retract", json::object(), token);
        break;
    case FollowUp::receipt:
        // What the secure credential card posts once the controller saved the credential.
        send({{"msgtype", "m.text"},
              {"body", "安全输入 · bailian.default · 已保存，请验证连接。"},
              {"m.mentions", {{"user_ids", {"@manager-default:orvanta.local"}}}}},
             "receipt");
        break;
    }
    // The count was 0 before the follow-up, so whatever is due now was caused by it. This holds as
    // long as the server schedules its posts before it answers the request.
    return due();
}

} // namespace

// The assistant's catch-all reply answers what the person says, not their corrections of it.
TEST(Demo, TheCatchAllReplyAnswersOnlyNewMessages) {
    // The control case: without it, the zeros below would also appear if the assistant had stopped
    // answering altogether.
    EXPECT_GT(postsAfter(FollowUp::message), 0);
    EXPECT_EQ(postsAfter(FollowUp::edit), 0) << "an edit";
    EXPECT_EQ(postsAfter(FollowUp::answer), 0) << "an answer";
    EXPECT_EQ(postsAfter(FollowUp::retraction), 0) << "a retraction";
    EXPECT_EQ(postsAfter(FollowUp::receipt), 0) << "a credential receipt";
}

namespace {

//! The person in the assistant's room, reading what arrives there.
struct AssistantRoom {
    // The order of these members matters, since they are initialised as declared: the token needs
    // the running server, and the sync position needs both.
    TestServer server{demoFixture(), {"--test-control"}};
    std::string token = server.login("zhangwei", "zhangwei-demo");
    // Starts after the history, so next() sees only what arrives once the test has begun.
    std::string since = server.sync(token)["next_batch"];
    //! Every event read so far, in order.
    std::vector<json> events;

    std::string send(const json& content, const std::string& txn) const {
        const std::string path =
            kV3 + "/rooms/" + enc(kAssistantRoom) + "/send/m.room.message/" + txn;
        return server.request("PUT", path, content, token).body.value("event_id", "");
    }
    //! The room's next event that `wanted` picks; null when none comes within a bound a loaded
    //! machine stays inside.
    json next(const std::function<bool(const json&)>& wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const json reply = server.sync(token, since, 1000);
            // Moves on before the events are looked at, so the next sync starts after this batch
            // whether or not something in it matches.
            since = reply["next_batch"];
            for (const auto& event : reply["rooms"]["join"]
                                         .value(kAssistantRoom, json::object())
                                         .value("timeline", json::object())
                                         .value("events", json::array())) {
                events.push_back(event);
                if (wanted(event))
                    return event;
            }
        }
        // Null isn't an object, so callers detect the timeout with an is_object() check before
        // they read any field.
        return nullptr;
    }
    //! Every scripted post still to come is due now.
    void hurry() const { server.request("POST", "/_test/hurry_agents", json::object()); }
};

// A missing content or key gives null instead of throwing, so a predicate can run over events of
// any type and then test the value's kind.
json contentOf(const json& event, const char* key) {
    return event.value("content", json::object()).value(key, json());
}

} // namespace

// An approval answered in the assistant's room settles, and its run goes on to its end instead of
// waiting out the request's half hour.
TEST(Demo, AnAnsweredApprovalEndsItsRun) {
    for (const std::string decision : {"approved", "rejected"}) {
        SCOPED_TRACE(decision);
        // A new server for each decision, so the second pass can't find the first one's approval
        // or run.
        AssistantRoom room;
        room.send({{"msgtype", "m.text"}, {"body", "部署研发小队"}}, "deploy");
        // Waits for the request itself. The pending status matters because the same content key
        // appears again later, when the approval is settled.
        const json request = room.next([](const json& event) {
            const json approval = contentOf(event, "org.orvanta.approval");
            return approval.is_object() && approval.value("status", "") == "pending";
        });
        ASSERT_TRUE(request.is_object());
        const json approval = request["content"]["org.orvanta.approval"];
        // The run id sits next to the approval, not inside it, and is what links this request to
        // the execution event awaited below.
        const json run = contentOf(request, "org.orvanta.run_id");
        ASSERT_TRUE(run.is_string());
        // The structured answer, as the approval card sends it.
        const std::string command = std::string(decision == "approved" ? "批准" : "拒绝") +
                                    "请求 " + approval["request_id"].get<std::string>();
        const std::string answer =
            room.send({{"msgtype", "m.text"},
                       {"body", command},
                       {"com.orvanta.answer",
                        {{"confirmation_id", approval["request_id"]},
                         {"answer", decision},
                         {"actor", "@zhangwei:orvanta.local"},
                         {"tool_name", approval["tool_name"]},
                         {"kind", "tool_approval"},
                         {"context_id", approval["context_id"]},
                         {"agent_id", request["sender"]}}},
                       {"m.relates_to", {{"m.in_reply_to", {{"event_id", request["event_id"]}}}}}},
                      "answer");
        // Whatever the run still has to say comes now.
        room.hurry();
        // Matches on the run id as well as the status, since other runs may post in the room. A
        // rejected approval ends its run as "completed" too: the run finishes, only without the
        // approved step.
        const json end = room.next([&](const json& event) {
            const json execution = contentOf(event, "com.orvanta.execution");
            return execution.is_object() && execution.value("run_id", json()) == run &&
                   execution.value("status", "") != "running";
        });
        ASSERT_TRUE(end.is_object());
        EXPECT_EQ(end["content"]["com.orvanta.execution"].value("status", ""), "completed");
        // The request's own event has the same id but is still "pending", so only the later event
        // that carries the decision matches.
        const auto settles = [&](const json& event) {
            const json other = contentOf(event, "org.orvanta.approval");
            return other.is_object() &&
                   other.value("request_id", json()) == approval["request_id"] &&
                   other.value("status", "") == decision;
        };
        // Looks back over the events read up to the run's end, so the approval has to be settled
        // by then and not after it.
        EXPECT_TRUE(std::any_of(room.events.begin(), room.events.end(), settles));
        // The agent confirms reading the answer before it settles the request.
        const auto read = std::find_if(room.events.begin(), room.events.end(), [&](const json& e) {
            return e.value("type", "") == "com.orvanta.session_receipt" &&
                   e.value("sender", "") == request["sender"] &&
                   e["content"].value("m.relates_to", json::object()).value("event_id", "") ==
                       answer;
        });
        // Searches only the events before the receipt, and getting `read` back means none of them
        // settles the request. Together with the check above, the order must be receipt first,
        // settlement second.
        EXPECT_TRUE(read != room.events.end() &&
                    std::find_if(room.events.begin(), read, settles) == read);
    }
}

// A run in a room's history has ended: no row of the demo stays "执行中" for good.
TEST(Demo, EveryRunOfTheHistoryEnds) {
    const std::set<std::string> kEnded{"completed", "failed", "stopped", "unavailable"};
    TestServer server(demoFixture());
    for (const auto& [user, password] : kPeople) {
        const json joined = server.sync(server.login(user, password))["rooms"]["join"];
        for (const auto& [room, state] : joined.items()) {
            std::map<std::string, std::string> last; // sender and run id -> last status
            for (const auto& event : state["timeline"].value("events", json::array())) {
                const json execution = contentOf(event, "com.orvanta.execution");
                // The sender is part of the key so that two agents using the same run id stay
                // apart. Timeline events are oldest first, so each one overwrites the last:
                // "running" followed by "completed" leaves "completed".
                if (execution.is_object() && execution.value("run_id", json()).is_string())
                    last[event.value("sender", "") + " " + execution["run_id"].get<std::string>()] =
                        execution.value("status", "");
            }
            for (const auto& [run, status] : last)
                EXPECT_TRUE(kEnded.contains(status))
                    << user << " sees " << run << " " << status << " in " << room;
        }
    }
}

TEST(Demo, EveryBoardTaskHasItsDetails) {
    TestServer server(demoFixture());
    const std::string token = server.login("zhangwei", "zhangwei-demo");
    const auto shown = boardTasks(server, token);
    // Keeps the loop from passing on a nearly empty board.
    ASSERT_GE(shown.size(), 6u);
    for (const auto& [task, team] : shown)
        for (const char* part : {"", "/meta", "/files"}) {
            // The team is added only when there is one, because a team's task isn't found without
            // its team.
            const std::string path =
                "/api/v1/tasks/" + enc(task) + part + (team.empty() ? "" : "?team=" + enc(team));
            const Reply reply = server.request("GET", path, nullptr, token);
            EXPECT_EQ(reply.status, 200) << path << ": " << reply.raw;
        }
}

namespace {

//! The events of `room` from the person's message `sent` on, oldest first.
std::vector<json> eventsSince(const TestServer& server, const std::string& token,
                              const std::string& room, const std::string& sent) {
    // With dir=b the server returns the newest events first, so each is put at the front to
    // restore time order. The person's message must be among the latest 100 events.
    const Reply page = server.request(
        "GET", kV3 + "/rooms/" + enc(room) + "/messages?dir=b&limit=100", nullptr, token);
    std::vector<json> events;
    for (const json& event : page.body.value("chunk", json::array())) {
        events.insert(events.begin(), event);
        if (event.value("event_id", "") == sent)
            return events;
    }
    // Reached when the message isn't on the page. The caller then finds no reply and fails,
    // instead of judging unrelated events.
    return {};
}

} // namespace

// An agent that answers a message has read it: like the runtimes, it confirms that before its
// reply, so the person's message never reads "未读" above the answer.
TEST(Demo, AnAgentConfirmsReadingWhatItAnswers) {
    // Covers three rooms with different agents. The third text is worded like an answer but is
    // sent without the com.orvanta.answer field.
    const std::pair<std::string, std::string> messages[] = {
        {"!manager-zhangwei:orvanta.local", "你好"},
        {"!team-dev:orvanta.local", "大家看一下排期"},
        {"!leader-zhangwei:orvanta.local", "【干预答复】\n单元测试"}};
    TestServer server(demoFixture(), {"--test-control"});
    const std::string token = server.login("zhangwei", "zhangwei-demo");
    for (const auto& [room, body] : messages) {
        const std::string sent =
            server
                .request("PUT", kV3 + "/rooms/" + enc(room) + "/send/m.room.message/" + enc(body),
                         json{{"msgtype", "m.text"}, {"body", body}}, token)
                .body.value("event_id", "");
        ASSERT_FALSE(sent.empty()) << room;
        const auto due = [&] {
            return server.request("POST", "/_test/hurry_agents", json::object())
                .body.value("due", -1);
        };
        // A bound a loaded machine stays inside; the posts are hurried, not timed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (due() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::vector<json> events = eventsSince(server, token, room, sent);
        // The first message from anyone but the person counts as the reply; receipts have another
        // type and are passed over.
        const auto reply = std::find_if(events.begin(), events.end(), [](const json& event) {
            return event.value("type", "") == "m.room.message" &&
                   event.value("sender", "") != "@zhangwei:orvanta.local";
        });
        // Has to stop the test here, because the code below dereferences `reply`.
        ASSERT_NE(reply, events.end()) << "no answer in " << room;
        // The search ends at the reply, so a receipt posted after it doesn't count and `reply`
        // itself means "not found". The sender must be the one who replies: in a room with several
        // agents, another's receipt proves nothing.
        const auto read = std::find_if(events.begin(), reply, [&](const json& event) {
            // value() returns a copy, and binding it to a const reference keeps that copy alive to
            // the end of the lambda.
            const json& content = event.value("content", json::object());
            return event.value("type", "") == "com.orvanta.session_receipt" &&
                   event.value("sender", "") == reply->value("sender", "") &&
                   content.value("version", 0) == 1 && content.value("status", "") == "read" &&
                   content.value("m.relates_to", json::object()).value("event_id", "") == sent &&
                   content.value("m.relates_to", json::object()).value("rel_type", "") ==
                       "com.orvanta.session_receipt";
        });
        EXPECT_NE(read, reply) << (*reply)["sender"] << " answers in " << room
                               << " without having read the message";
    }
}

// The board counts a main task's nodes from its execution records, its detail from its
// snapshot: both must tell the same progress.
TEST(Demo, AMainTasksExecutionsAreItsSnapshotsNodes) {
    TestServer server(demoFixture());
    const std::string token = server.login("zhangwei", "zhangwei-demo");
    const json records = server.request("GET", "/api/v1/tasks", nullptr, token).body["tasks"];
    int checked = 0;
    for (const auto& record : records) {
        // Keeps the main tasks only. The executions skipped here are looked up again below,
        // through their main task.
        if (record.contains("parent_task_id") || record.value("task_kind", "") == "execution")
            continue;
        const std::string task = record["task_id"];
        const std::string team = record.value("team_id", "");
        const std::string path =
            "/api/v1/tasks/" + enc(task) + (team.empty() ? "" : "?team=" + enc(team));
        const json nodes =
            server.request("GET", path, nullptr, token).body["task"].value("nodes", json::array());
        // A task without nodes has nothing to compare; the counter at the end makes sure that not
        // every task was skipped.
        if (nodes.empty())
            continue;
        std::map<std::string, std::string> fromSnapshot;
        // Snapshot nodes spell their id taskId and records spell it task_id, but both maps end up
        // keyed by the same ids.
        for (const auto& node : nodes)
            fromSnapshot[node["taskId"]] = node.value("status", "");
        std::map<std::string, std::string> fromRecords;
        for (const auto& execution : records)
            if (execution.value("task_kind", "") == "execution" &&
                execution.value("main_task_id", "") == task)
                fromRecords[execution["task_id"]] = execution.value("status", "");
        // Comparing whole maps catches a node without a record, a record without a node, and a
        // status that differs, such as "running" in one and "completed" in the other.
        EXPECT_EQ(fromRecords, fromSnapshot) << task;
        EXPECT_EQ(record.value("task_kind", ""), "main") << task << " has nodes of its own";
        ++checked;
    }
    // Fails if no main task had nodes, since the loop would then have compared nothing.
    EXPECT_GT(checked, 0);
}
