#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ots {

using json = nlohmann::json;

//! A refusal raised anywhere inside a handler; the router turns it into the reply.
struct ApiError {
    int status;
    json body;
    std::map<std::string, std::string> headers = {};
};

//! Matrix error body {"errcode", "error"}.
[[noreturn]] void matrixError(int status, const std::string& code, const std::string& text);
//! Controller and dashboard error body {"error"}.
[[noreturn]] void plainError(int status, const std::string& text);

//! The request's path split at "/" with each segment percent-decoded (empty ones kept).
struct Path {
    std::vector<std::string> segments;
    std::map<std::string, std::string> named;
    std::vector<std::string> rest;
    const std::string& operator[](const std::string& name) const { return named.at(name); }
};

using Handler = std::function<void(const httplib::Request&, httplib::Response&, const Path&)>;

//! Routes by whole, decoded path segments, so that an encoded "/" inside an id stays one segment.
//! Patterns are "/a/:name/b" with an optional last "*" that takes the remaining segments.
class Router {
public:
    void add(const std::string& method, const std::string& pattern, Handler handler);
    enum class Outcome { handled, noPath, noMethod };
    Outcome dispatch(const httplib::Request& req, httplib::Response& res) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> pattern;
        Handler handler;
    };
    static bool match(const Route& route, const std::vector<std::string>& segments, Path& path);
    std::vector<Route> routes_;
};

std::optional<std::vector<std::string>> splitPath(const std::string& target);
std::optional<std::string> percentDecode(const std::string& text);
std::string percentEncode(const std::string& text);

void sendJson(httplib::Response& res, int status, const json& body);
void sendBytes(httplib::Response& res, const std::string& bytes, const std::string& contentType);

//! Request bodies nested deeper than this are refused.
inline constexpr int kMaxJsonDepth = 2048;
//! The body as a JSON object; M_NOT_JSON / M_BAD_JSON (matrix) or a plain 400 otherwise.
json objectBody(const httplib::Request& req, bool matrix);
std::optional<std::string> bearerToken(const httplib::Request& req);
std::optional<std::string> cookie(const httplib::Request& req, const std::string& name);
std::string query(const httplib::Request& req, const std::string& key,
                  const std::string& fallback = {});

//! Standard Base64 with padding; absent when the text is not Base64.
std::optional<std::string> base64Decode(const std::string& text);
std::string randomHex(size_t bytes);
std::string randomToken(size_t length);
int64_t nowMs();
std::string contentTypeFor(const std::string& name);

} // namespace ots
