/*
 * Matches requests to handlers by decoded path segments and holds the helpers those handlers share
 * for bodies, tokens, cookies, encodings and random ids. Router::dispatch splits the raw target,
 * tries the routes in the order they were added and runs the first one that fits both path and
 * method. Handlers refuse a request by throwing ApiError through matrixError or plainError, and
 * dispatch lets it pass to its own caller. Parsers that meet malformed text return an empty
 * optional instead, which leaves the choice of error to the caller.
 */
#include "Http.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <stdexcept>

namespace ots {

void matrixError(int status, const std::string& code, const std::string& text) {
    throw ApiError{status, json{{"errcode", code}, {"error", text}}};
}

void plainError(int status, const std::string& text) {
    throw ApiError{status, json{{"error", text}}};
}

// Splits after the leading "/", which is skipped unread, so "/a/:name/b" gives "a", ":name", "b".
// A trailing "/" gives a last empty segment, just as splitPath does for requests; the two must
// split alike or routes stop matching. Patterns are not percent-decoded.
static std::vector<std::string> splitPattern(const std::string& pattern) {
    std::vector<std::string> parts;
    size_t start = 1;
    while (true) {
        size_t slash = pattern.find('/', start);
        parts.push_back(pattern.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

// Order of registration is priority: where two patterns fit the same path and method, the earlier
// one answers. routes_ has no lock, so adding must not overlap with dispatch.
void Router::add(const std::string& method, const std::string& pattern, Handler handler) {
    routes_.push_back({method, splitPattern(pattern), std::move(handler)});
}

// On failure path.named may already hold names from the segments that did fit, so the caller must
// throw that Path away.
bool Router::match(const Route& route, const std::vector<std::string>& segments, Path& path) {
    const auto& p = route.pattern;
    bool wildcard = !p.empty() && p.back() == "*";
    size_t fixed = wildcard ? p.size() - 1 : p.size();
    if (wildcard ? segments.size() < fixed : segments.size() != fixed)
        return false;
    for (size_t i = 0; i < fixed; ++i) {
        if (!p[i].empty() && p[i][0] == ':') {
            // A named segment must have text, so "/a//b" does not fit "/a/:name/b".
            if (segments[i].empty())
                return false;
            path.named[p[i].substr(1)] = segments[i];
        } else if (p[i] != segments[i]) {
            return false;
        }
    }
    if (wildcard)
        path.rest.assign(segments.begin() + static_cast<long>(fixed), segments.end());
    return true;
}

//! Older clients call "/_matrix/client/r0/..." and "/_matrix/media/r0/...": the same routes as v3.
static void servePreviousVersion(std::vector<std::string>& segments) {
    // Runs before matching, so handlers see "v3" in Path::segments as well. The size test comes
    // first because the indexes 0 to 2 are read after it.
    if (segments.size() > 2 && segments[0] == "_matrix" &&
        (segments[1] == "client" || segments[1] == "media") && segments[2] == "r0")
        segments[2] = "v3";
}

Router::Outcome Router::dispatch(const httplib::Request& req, httplib::Response& res) const {
    // Takes the raw target because httplib's req.path is already decoded, and there an encoded "/"
    // could no longer be told from a separator.
    auto segments = splitPath(req.target);
    if (!segments)
        return Outcome::noPath;
    servePreviousVersion(*segments);
    bool pathKnown = false;
    for (const auto& route : routes_) {
        // A fresh Path for each route, since a failed match can leave names behind.
        Path path{*segments, {}, {}};
        if (!match(route, *segments, path))
            continue;
        // Remembered so that a path known under another method ends as noMethod rather than
        // noPath. The search goes on, because a later route may have the same path with the right
        // method.
        pathKnown = true;
        if (route.method != req.method)
            continue;
        route.handler(req, res, path);
        return Outcome::handled;
    }
    return pathKnown ? Outcome::noMethod : Outcome::noPath;
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Turns "%41" into 4 * 16 + 1 = 65, "A". A "%" without two hex digits after it makes the whole
// text invalid. "+" stays a plus sign.
std::optional<std::string> percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Works byte by byte, so a two-byte UTF-8 letter becomes two escapes. The unsigned char matters: a
// negative value would be invalid for isalnum and would index outside digits.
std::string percentEncode(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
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

// Cuts the query off first, then splits, then decodes. Decoding before the split would let "%2F"
// inside an id break it in two. "/" alone gives one empty segment, and a single bad escape refuses
// the whole path.
std::optional<std::vector<std::string>> splitPath(const std::string& target) {
    std::string path = target.substr(0, target.find('?'));
    if (path.empty() || path[0] != '/')
        return std::nullopt;
    std::vector<std::string> segments;
    size_t start = 1;
    while (true) {
        size_t slash = path.find('/', start);
        auto decoded =
            percentDecode(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (!decoded)
            return std::nullopt;
        segments.push_back(*decoded);
        if (slash == std::string::npos)
            return segments;
        start = slash + 1;
    }
}

void sendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // The replace handler puts U+FFFD in place of invalid UTF-8; with the default handler dump
    // would throw on such text.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void sendBytes(httplib::Response& res, const std::string& bytes, const std::string& contentType) {
    res.status = 200;
    res.set_content(bytes, contentType.c_str());
}

json objectBody(const httplib::Request& req, bool matrix) {
    // The parser itself keeps its own stack, but copying, printing and comparing values recurse:
    // deeper bodies are refused before they are built.
    auto shallow = [matrix](int depth, json::parse_event_t event, json&) {
        // A container at depth 2048 still passes and one at 2049 is refused. The throw leaves
        // json::parse through this callback, which ends parsing at once.
        if (depth > kMaxJsonDepth && (event == json::parse_event_t::object_start ||
                                      event == json::parse_event_t::array_start)) {
            if (matrix)
                matrixError(400, "M_BAD_JSON", "Content is nested too deeply.");
            plainError(400, "请求内容嵌套过深");
        }
        return true;
    };
    // The last argument turns off the parser's own exceptions: bad syntax, an empty body included,
    // comes back as a discarded value. Errors thrown by the callback still get through.
    json body = json::parse(req.body, shallow, false);
    if (body.is_discarded()) {
        if (matrix)
            matrixError(400, "M_NOT_JSON", "Content not JSON.");
        plainError(400, "请求内容不是 JSON");
    }
    // Has to follow the discarded test, because a discarded value is not an object either and
    // would get the wrong error code.
    if (!body.is_object()) {
        if (matrix)
            matrixError(400, "M_BAD_JSON", "Content must be a JSON object.");
        plainError(400, "请求内容必须是 JSON 对象");
    }
    return body;
}

// An Authorization header decides alone: if it is not "Bearer " plus some text, the result is
// absent even when access_token is in the query.
std::optional<std::string> bearerToken(const httplib::Request& req) {
    const std::string prefix = "Bearer ";
    if (req.has_header("Authorization")) {
        std::string value = req.get_header_value("Authorization");
        if (value.rfind(prefix, 0) == 0 && value.size() > prefix.size())
            return value.substr(prefix.size());
        return std::nullopt;
    }
    if (req.has_param("access_token"))
        return req.get_param_value("access_token");
    return std::nullopt;
}

// Searches the Cookie headers in order and returns the first exact name match. The value runs from
// the first "=", so "b=x=y" gives "x=y" for "b".
std::optional<std::string> cookie(const httplib::Request& req, const std::string& name) {
    for (size_t i = 0; i < req.get_header_value_count("Cookie"); ++i) {
        std::string header = req.get_header_value("Cookie", i);
        size_t pos = 0;
        while (pos < header.size()) {
            size_t end = header.find(';', pos);
            std::string pair = header.substr(pos, end == std::string::npos ? end : end - pos);
            size_t first = pair.find_first_not_of(' ');
            pair = first == std::string::npos ? std::string() : pair.substr(first);
            size_t eq = pair.find('=');
            if (eq != std::string::npos && pair.substr(0, eq) == name)
                return pair.substr(eq + 1);
            if (end == std::string::npos)
                break;
            pos = end + 1;
        }
    }
    return std::nullopt;
}

// The fallback stands in for a missing key only; "?key=" gives an empty string.
std::string query(const httplib::Request& req, const std::string& key,
                  const std::string& fallback) {
    return req.has_param(key) ? req.get_param_value(key) : fallback;
}

std::optional<std::string> base64Decode(const std::string& text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return std::string();
    std::string out(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so it has to be taken off: "TQ=="
    // decodes to 3 bytes, minus 2 for the padding leaves the single byte "M".
    size_t padding = text.size() - text.find_last_not_of('=') - 1;
    if (padding > 2)
        return std::nullopt;
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

// The result has two characters per byte, so 8 bytes give 16 digits. It throws if the generator
// fails rather than return a predictable value.
std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : buffer) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Here length counts characters, not bytes as in randomHex. Letters and digits alone mean that the
// token needs no escaping in a URL.
std::string randomToken(size_t length) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<unsigned char> buffer(length);
    if (RAND_bytes(buffer.data(), static_cast<int>(length)) != 1)
        throw std::runtime_error("no random bytes");
    std::string out;
    for (unsigned char b : buffer)
        out += alphabet[b % alphabet.size()];
    return out;
}

// Wall-clock time, which can jump when the clock is set; deadlines need steady_clock, as sync
// uses.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string contentTypeFor(const std::string& name) {
    static const std::map<std::string, std::string> types = {
        {"png", "image/png"},    {"jpg", "image/jpeg"},    {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},    {"svg", "image/svg+xml"}, {"pdf", "application/pdf"},
        {"md", "text/markdown"}, {"txt", "text/plain"},    {"json", "application/json"},
        {"html", "text/html"},   {"csv", "text/csv"},      {"zip", "application/zip"},
        {"webp", "image/webp"},  {"mp4", "video/mp4"},     {"m4a", "audio/mp4"}};
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return "application/octet-stream";
    // Takes the text after the last dot in lower case: "A.PNG" is found as "png", while "a.tar.gz"
    // is looked up as "gz" and gets the default type.
    std::string ext = name.substr(dot + 1);
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

} // namespace ots
