/*
 * Starts the server as a child process for the tests and talks to it over HTTP. The constructor
 * blocks until the child prints its address line and takes the port from it, and the destructor
 * ends and reaps the child. Requests run from login and sync through request, which adds the token
 * and the JSON body, to raw, which sends them and turns the result into a Reply. runToExit shares
 * the spawning code but serves runs that are expected to end by themselves.
 */
#include "TestServer.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// The limit of 50 is relied on by the sync test that sends 60 messages and expects the last 50.
const std::string kClientFilter =
    R"({"room":{"timeline":{"limit":50},"state":{"lazy_load_members":true}},"presence":{"types":[]}})";

std::string fixturePath(const std::string& name) {
    return std::string(FIXTURE_DIR) + "/" + name;
}
std::string demoFixture() {
    return DEMO_FIXTURE;
}

std::string enc(const std::string& component) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so each byte of a UTF-8 character gets its own escape. "!r:x" becomes
    // "%21r%3Ax". The unsigned type keeps bytes above 127 valid for isalnum and for the digit
    // index.
    for (unsigned char c : component) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// A missing header and an empty one look the same to the caller.
std::string Reply::header(const std::string& key) const {
    auto it = headers.find(key);
    return it == headers.end() ? std::string() : it->second;
}

// A descriptor of -1 leaves that stream as inherited from the test. The argument pointers refer to
// strings owned by this frame, which lasts until execv replaces the process. If execv fails, _exit
// leaves without running the exit handlers copied from the test process.
static pid_t spawn(std::vector<std::string> args, int outFd, int errFd) {
    pid_t pid = fork();
    if (pid == 0) {
        if (outFd >= 0)
            dup2(outFd, STDOUT_FILENO);
        if (errFd >= 0)
            dup2(errFd, STDERR_FILENO);
        std::vector<char*> argv;
        std::string program = TESTSERVER_PATH;
        argv.push_back(program.data());
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

TestServer::TestServer(const std::string& fixture, std::vector<std::string> extra) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    std::vector<std::string> args{"--fixture", fixture, "--listen", "127.0.0.1:0"};
    // The extra options come after the defaults, which lets a test pass a second --listen of its
    // own.
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = spawn(args, fds[1], -1);
    // With the parent's write end closed, a child that dies before printing ends the read loop
    // instead of blocking it.
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        firstLine_ += c;
    close(fds[0]);
    auto colon = firstLine_.rfind(':');
    if (firstLine_.rfind("listening on ", 0) != 0 || colon == std::string::npos)
        throw std::runtime_error("server did not start: " + firstLine_);
    port_ = std::stoi(firstLine_.substr(colon + 1));
}

TestServer::~TestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// WNOHANG yields 0 while the child runs. Once it has ended, the first call reaps it and later ones
// get -1, so the answer stays false.
bool TestServer::alive() {
    int status = 0;
    return waitpid(pid_, &status, WNOHANG) == 0;
}

// Each request gets its own client, so syncs on many threads share no connection. The read timeout
// has to exceed the longest long poll.
std::unique_ptr<httplib::Client> TestServer::client() const {
    auto cli = std::make_unique<httplib::Client>("127.0.0.1", port_);
    cli->set_read_timeout(60, 0);
    return cli;
}

static Reply toReply(const httplib::Result& result) {
    Reply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.raw = result->body;
    reply.headers = result->headers;
    // Parsing without exceptions turns a body that is not JSON into a discarded value, while raw
    // keeps the text for failure messages.
    reply.body = json::parse(result->body, nullptr, false);
    return reply;
}

Reply TestServer::raw(const std::string& method, const std::string& path, const std::string& body,
                      const std::string& contentType, httplib::Headers headers) const {
    auto cli = client();
    if (method == "GET")
        return toReply(cli->Get(path, headers));
    if (method == "DELETE")
        return toReply(cli->Delete(path, headers, body, contentType));
    if (method == "PUT")
        return toReply(cli->Put(path, headers, body, contentType));
    // Any method not matched above is sent as a POST.
    return toReply(cli->Post(path, headers, body, contentType));
}

Reply TestServer::request(const std::string& method, const std::string& path, const json& body,
                          const std::string& token, httplib::Headers headers) const {
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    // A null body is sent as empty text, since dump() would produce the word null.
    return raw(method, path, body.is_null() ? std::string() : body.dump(), "application/json",
               headers);
}

std::string TestServer::login(const std::string& user, const std::string& password) const {
    Reply r = request("POST", "/_matrix/client/v3/login",
                      {{"type", "m.login.password"},
                       {"identifier", {{"type", "m.id.user"}, {"user", user}}},
                       {"password", password},
                       {"initial_device_display_name", "Orvanta iOS"}});
    if (r.status != 200)
        throw std::runtime_error("login failed: " + r.raw);
    return r.body["access_token"];
}

json TestServer::sync(const std::string& token, const std::string& since, int timeout) const {
    std::string path = "/_matrix/client/v3/sync?filter=" + enc(kClientFilter) +
                       "&timeout=" + std::to_string(timeout);
    // Without since the server answers with a full initial sync. The timeout is in milliseconds.
    if (!since.empty())
        path += "&since=" + enc(since);
    Reply r = request("GET", path, nullptr, token);
    if (r.status != 200)
        throw std::runtime_error("sync failed: " + r.raw);
    return r.body;
}

std::pair<int, std::string> runToExit(std::vector<std::string> args) {
    // A file takes any amount of error output while the parent just waits; a full pipe would block
    // the child.
    char name[] = "/tmp/ots-stderr-XXXXXX";
    int errFd = mkstemp(name);
    pid_t pid = spawn(args, -1, errFd);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string err;
    // The child wrote through a duplicate of this descriptor and so moved the shared offset, which
    // now stands at the end of the text.
    lseek(errFd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(errFd, buffer, sizeof(buffer))) > 0)
        err.append(buffer, static_cast<size_t>(n));
    close(errFd);
    unlink(name);
    // An end by a signal has no exit code and is reported as -1, which no normal exit can return.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}
