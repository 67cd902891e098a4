#include "Helpers.h"

#include <fstream>

static std::string writeTemp(const std::string& text) {
    char name[] = "/tmp/ots-fixture-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    std::ofstream(name) << text;
    return name;
}

TEST(Startup, FirstLineNamesTheChosenPort) {
    TestServer server(fixturePath("deployment.json"));
    EXPECT_EQ(server.firstLine(), "listening on http://127.0.0.1:" + std::to_string(server.port()));
    EXPECT_GT(server.port(), 0);
}

TEST(Startup, BadFixturesAndPortsExitWithAReason) {
    struct Case {
        std::string fixture, reason;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"users":[{"id":"alice","password":"x"}]})", "must start with '@'"},
        {R"({"users":[{"id":"@a:x","password":"x"}],"rooms":[{"id":"!r:x","creator":"@b:x"}]})",
         "unknown user @b:x"},
        {R"({"users":[{"id":"@a:x","password":"x"}],"rooms":[{"id":"!r:x","creator":"@a:x","timeline":[{"sender":"@a:x"}]}]})",
         "missing \"content\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string path = writeTemp(c.fixture);
        auto [code, err] = runToExit({"--fixture", path, "--listen", "127.0.0.1:0"});
        EXPECT_NE(code, 0);
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        unlink(path.c_str());
    }
    auto [missing, missingErr] = runToExit({"--fixture", "/nonexistent/fixture.json"});
    EXPECT_NE(missing, 0);
    EXPECT_NE(missingErr.find("cannot read fixture"), std::string::npos);

    TestServer holder(fixturePath("deployment.json"));
    auto [busy, busyErr] = runToExit({"--fixture", fixturePath("deployment.json"), "--listen",
                                      "127.0.0.1:" + std::to_string(holder.port())});
    EXPECT_NE(busy, 0);
    EXPECT_NE(busyErr.find("cannot listen"), std::string::npos) << busyErr;
}

TEST(Startup, DemoDeploymentServesEveryPerson) {
    TestServer server(demoFixture());
    for (const auto& [user, password] :
         {std::pair{"zhangwei", "zhangwei-demo"}, {"lina", "lina-demo"}}) {
        std::string token = server.login(user, password);
        json s = server.sync(token);
        EXPECT_FALSE(s["rooms"]["join"].empty()) << user;
        EXPECT_EQ(server.request("GET", "/api/v1/me", nullptr, token).status, 200) << user;
    }
}

TEST(Startup, DemoManagerAnswersWithARun) {
    TestServer server(demoFixture());
    std::string token = server.login("zhangwei", "zhangwei-demo");
    const std::string room = "!manager-zhangwei:orvanta.local";
    std::string since = server.sync(token)["next_batch"];
    Reply sent = server.request("PUT", kV3 + "/rooms/" + enc(room) + "/send/m.room.message/demo-1",
                                {{"msgtype", "m.text"}, {"body", "登录改版进展如何？"}}, token);
    ASSERT_EQ(sent.status, 200) << sent.raw;
    bool ended = false;
    for (int polls = 0; polls < 20 && !ended; ++polls) {
        json s = server.sync(token, since, 10000);
        since = s["next_batch"];
        json events = s.value("rooms", json::object())
                          .value("join", json::object())
                          .value(room, json::object())
                          .value("timeline", json::object())
                          .value("events", json::array());
        for (const auto& e : events) {
            json run = e["content"].value("org.orvanta.run", json::object());
            for (const auto& block : run.value("blocks", json::array()))
                ended |= block.value("type", "") == "end";
        }
    }
    EXPECT_TRUE(ended) << "the Manager's run reaches its end block";
}
