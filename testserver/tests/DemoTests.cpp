#include "Helpers.h"

#include <set>
#include <utility>

// The demo is the first thing a person sees of the app: what it shows must read as a real
// deployment would, for each of its people.
namespace {

const std::pair<const char*, const char*> kPeople[] = {{"zhangwei", "zhangwei-demo"},
                                                       {"lina", "lina-demo"}};

//! The room's name from its state, or "" when it has none.
std::string roomName(const json& room) {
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
        ASSERT_FALSE(joined.empty()) << user;
        for (const auto& [room, state] : joined.items())
            EXPECT_NE(roomName(state), "") << user << " sees " << room << " without a name";
    }
}

TEST(Demo, ControllerProfileNameIsTheDisplayName) {
    TestServer server(demoFixture());
    for (const auto& [user, password] : kPeople) {
        const std::string token = server.login(user, password);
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
    const std::string base = "/api/v1/humans/" + enc("张伟") + "/files?recursive=1";
    std::vector<std::string> paths;
    std::string cursor;
    int pages = 0;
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
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), 5u);
}

namespace {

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
        const std::string path =
            "/api/v1/projects/" + enc(project["project_id"]) + "/workflow?team=" + enc(team);
        const json workflow = server.request("GET", path, nullptr, token).body;
        for (const auto& node : workflow.value("nodes", json::array()))
            shown.emplace_back(node["id"], team);
    }
    return shown;
}

} // namespace

TEST(Demo, EveryBoardTaskHasItsDetails) {
    TestServer server(demoFixture());
    const std::string token = server.login("zhangwei", "zhangwei-demo");
    const auto shown = boardTasks(server, token);
    ASSERT_GE(shown.size(), 6u);
    for (const auto& [task, team] : shown)
        for (const char* part : {"", "/meta", "/files"}) {
            const std::string path =
                "/api/v1/tasks/" + enc(task) + part + (team.empty() ? "" : "?team=" + enc(team));
            const Reply reply = server.request("GET", path, nullptr, token);
            EXPECT_EQ(reply.status, 200) << path << ": " << reply.raw;
        }
}
