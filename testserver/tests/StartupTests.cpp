/*
 * Runs the server as a real process and checks how it starts, what it refuses and when it ends.
 * Successful starts go through TestServer, which reads the address line, while refused ones go
 * through runToExit, which returns the exit code and the error output. The demo tests log in and
 * sync against the demo fixture. The last test builds its own process tree, with a shell between
 * the test and the server, to see the server end once its parent is killed.
 */
#include "Helpers.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>

// mkstemp replaces the X's in place, so the name has to be a writable array. The stream is a
// temporary that closes at the end of its statement, so the text is in the file before the name is
// returned. The caller removes the file.
static std::string writeTemp(const std::string& text) {
    char name[] = "/tmp/ots-fixture-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    std::ofstream(name) << text;
    return name;
}

TEST(Startup, FirstLineNamesTheChosenPort) {
    TestServer server(fixturePath("deployment.json"));
    // TestServer asks for port 0, so the line has to carry the port the system picked rather than
    // the one requested.
    EXPECT_EQ(server.firstLine(), "listening on http://127.0.0.1:" + std::to_string(server.port()));
    EXPECT_GT(server.port(), 0);
}

TEST(Startup, BadFixturesAndPortsExitWithAReason) {
    // Each fixture is meant to fail for one reason, and the error output must contain that text.
    // In the third, for example, the room's creator @b:x is absent from the users, so the message
    // has to name @b:x.
    struct Case {
        std::string fixture, reason;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"users":[{"id":"alice","password":"x"}]})", "must start with '@'"},
        {R"({"users":[{"id":"@a:x","password":"x"}],"rooms":[{"id":"!r:x","creator":"@b:x"}]})",
         "unknown user @b:x"},
        {R"({"users":[{"id":"@a:x","password":"x"}],"rooms":[{"id":"!r:x","creator":"@a:x","timeline":[{"sender":"@a:x"}]}]})",
         "missing \"content\""},
        {R"({"controller":{"personal_page_size":0}})", "personal_page_size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string path = writeTemp(c.fixture);
        // runToExit returns only once the process has ended, so the arguments given to it must be
        // ones the server refuses.
        auto [code, err] = runToExit({"--fixture", path, "--listen", "127.0.0.1:0"});
        EXPECT_NE(code, 0);
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        unlink(path.c_str());
    }
    auto [missing, missingErr] = runToExit({"--fixture", "/nonexistent/fixture.json"});
    EXPECT_NE(missing, 0);
    EXPECT_NE(missingErr.find("cannot read fixture"), std::string::npos);

    // The holder has to stay alive during the second start, since it is what keeps the port taken.
    TestServer holder(fixturePath("deployment.json"));
    auto [busy, busyErr] = runToExit({"--fixture", fixturePath("deployment.json"), "--listen",
                                      "127.0.0.1:" + std::to_string(holder.port())});
    EXPECT_NE(busy, 0);
    EXPECT_NE(busyErr.find("cannot listen"), std::string::npos) << busyErr;
}

TEST(Startup, ListensBeyondLoopbackOnlyWhenAskedTo) {
    for (const std::string host : {"0.0.0.0", "192.168.1.20", "::", "[::]", "example.org"}) {
        SCOPED_TRACE(host);
        auto [code, err] =
            runToExit({"--fixture", fixturePath("deployment.json"), "--listen", host + ":0"});
        // This refusal has its own exit code, 2, where the other failures are only required to be
        // nonzero.
        EXPECT_EQ(code, 2);
        EXPECT_NE(err.find("not a loopback address"), std::string::npos) << err;
        EXPECT_NE(err.find("--allow-remote"), std::string::npos) << err;
    }
    TestServer local(fixturePath("deployment.json"), {"--listen", "127.0.0.2:0"});
    EXPECT_EQ(local.firstLine(), "listening on http://127.0.0.2:" + std::to_string(local.port()));
    TestServer open(fixturePath("deployment.json"), {"--listen", "0.0.0.0:0", "--allow-remote"});
    EXPECT_EQ(open.firstLine(), "listening on http://0.0.0.0:" + std::to_string(open.port()));
    EXPECT_EQ(open.request("GET", "/_matrix/client/versions").status, 200);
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
    // The position is taken before the message is sent, so the answer falls into the syncs that
    // follow, however early it comes.
    std::string since = server.sync(token)["next_batch"];
    Reply sent = server.request("PUT", kV3 + "/rooms/" + enc(room) + "/send/m.room.message/demo-1",
                                {{"msgtype", "m.text"}, {"body", "登录改版进展如何？"}}, token);
    ASSERT_EQ(sent.status, 200) << sent.raw;
    bool ended = false;
    // Each poll waits up to 10 seconds, so the loop gives up after about 200. Moving since forward
    // makes every poll ask for news after the last one.
    for (int polls = 0; polls < 20 && !ended; ++polls) {
        json s = server.sync(token, since, 10000);
        since = s["next_batch"];
        // A poll that times out carries no rooms at all, so each level falls back to an empty
        // value instead of failing.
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

//! What the starting shell and the server print: the server's pid and its address line.
struct StarterOutput {
    pid_t server = -1;
    bool listening = false;
    bool complete() const { return server > 0 && listening; }
    // Accepts the lines in either order, as the shell and the server write to the same pipe
    // independently. "pid 4711" sets server to 4711, and lines of other kinds change nothing.
    void take(const std::string& line) {
        if (line.rfind("pid ", 0) == 0)
            server = std::stoi(line.substr(4));
        listening = listening || line.rfind("listening on ", 0) == 0;
    }
};

//! Reads the starter's lines until both have come, the pipe ends or a generous bound passes:
//! a server that dies before its address line leaves the pipe open in the sleeping shell.
static StarterOutput readStarter(int fd) {
    StarterOutput out;
    std::string pending;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd entry{fd, POLLIN, 0};
    while (!out.complete() && std::chrono::steady_clock::now() < deadline) {
        // The short wait lets the loop look at the deadline even when nothing arrives. A closed
        // pipe also wakes poll, and read then returns 0 and ends the loop.
        if (poll(&entry, 1, 100) != 1)
            continue;
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        pending.append(buffer, size_t(n));
        // A read can end in the middle of a line, so the rest stays in pending until its newline
        // comes. After "pid 12" and then "3\n", take sees "pid 123" once.
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            out.take(pending.substr(0, end));
    }
    return out;
}

//! Ends the starting shell's whole group (the sleep and the server) on every way out of the test.
struct StarterGroup {
    pid_t starter;
    // Stays -1 until the pid is known. The check in the destructor matters, because waitpid with
    // -1 would wait for any child.
    pid_t server = -1;
    ~StarterGroup() {
        // The negative pid addresses the whole process group, which reaches the server even when
        // the starter is already gone.
        kill(-starter, SIGKILL);
        waitpid(starter, nullptr, 0);
        if (server > 0)
            waitpid(server, nullptr, 0);
    }
};

TEST(Startup, EndsWithTheProcessThatStartedIt) {
    // This test becomes the reaper of orphans, so the server's end is seen here.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t starter = fork();
    if (starter == 0) {
        // Parent and child both set the group, so it exists whichever of them runs first.
        setpgid(0, 0);
        dup2(fds[1], STDOUT_FILENO);
        const std::string program = TESTSERVER_PATH, fixture = fixturePath("deployment.json");
        // The program arrives as $0 and its options as "$@", which spares any quoting. exec turns
        // the shell into the sleep under the same pid, so the starter remains the server's parent.
        execl("/bin/sh", "sh", "-c", "\"$0\" \"$@\" & echo \"pid $!\"; exec sleep 600",
              program.c_str(), "--fixture", fixture.c_str(), "--listen", "127.0.0.1:0",
              "--test-control", static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(starter, starter);
    // Without this the test would hold a write end itself, and the pipe could never report its
    // end.
    close(fds[1]);
    StarterGroup group{starter};
    const StarterOutput out = readStarter(fds[0]);
    close(fds[0]);
    group.server = out.server;
    ASSERT_GT(out.server, 0);
    ASSERT_TRUE(out.listening);
    // The positive pid kills the starter alone. Killing the group would end the server too and
    // prove nothing.
    kill(starter, SIGKILL);
    // Once the starter is reaped, the server has become this process's child, so the waitpid calls
    // below can see it.
    waitpid(starter, nullptr, 0);
    int status = 0;
    pid_t ended = 0;
    // WNOHANG returns 0 while the server still runs. 1000 rounds of 10 ms allow it about 10
    // seconds.
    for (int i = 0; i < 1000 && ended == 0; ++i) {
        ended = waitpid(out.server, &status, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The server is already reaped here, so the group's destructor must not wait for it again.
    if (ended == out.server)
        group.server = -1;
    EXPECT_EQ(ended, out.server) << "the server outlived its parent";
}
