#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <sys/types.h>
#include <vector>

using json = nlohmann::json;

struct Reply {
    int status = 0;
    json body;
    std::string raw;
    httplib::Headers headers;
    std::string header(const std::string& key) const;
};

//! The real orvanta-testserver, started on port 0; the first stdout line names the port.
class TestServer {
public:
    explicit TestServer(const std::string& fixture, std::vector<std::string> extra = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return port_; }
    const std::string& firstLine() const { return firstLine_; }
    bool alive();
    std::unique_ptr<httplib::Client> client() const;

    Reply request(const std::string& method, const std::string& path, const json& body = nullptr,
                  const std::string& token = {}, httplib::Headers headers = {}) const;
    Reply raw(const std::string& method, const std::string& path, const std::string& body,
              const std::string& contentType, httplib::Headers headers = {}) const;
    std::string login(const std::string& user, const std::string& password) const;
    json sync(const std::string& token, const std::string& since = {}, int timeout = 0) const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string firstLine_;
};

//! Runs the server to its end (for start-up failures): exit code and standard error.
std::pair<int, std::string> runToExit(std::vector<std::string> args);

std::string fixturePath(const std::string& name);
std::string demoFixture();
std::string enc(const std::string& component);
//! The sync filter the app sends.
extern const std::string kClientFilter;
