/*
 * Serves the dashboard's sign-in, team files and avatars, and two open lookups for skills and
 * works. Login checks the password and stores a cookie session, which the file and avatar routes
 * then require; it also issues a Matrix token. File routes go from the session to the user, then
 * to the team and its membership, before they touch the team's files. Keys are flat strings, and
 * folders exist only as their "/" parts. Handlers reach the data through state.with, and errors
 * leave by throwing.
 */
#include "DashboardApi.h"

#include <algorithm>

namespace ots {

static const std::string Base = "/dashboard/api";
static const std::string Cookie = "ov_dash_sess";

static std::string sessionUser(const Data& d, const httplib::Request& req) {
    auto value = cookie(req, Cookie);
    auto it = value ? d.dashboardSessions.find(*value) : d.dashboardSessions.end();
    if (it == d.dashboardSessions.end())
        plainError(401, "未登录控制台");
    return it->second;
}

static void login(State& state, const httplib::Request& req, httplib::Response& res) {
    json body = objectBody(req, false);
    if (!body.contains("username") || !body["username"].is_string() || !body.contains("password") ||
        !body["password"].is_string())
        plainError(400, "缺少用户名或密码");
    // Filled in under the lock and sent after it. A failed login throws on the way, so no cookie
    // header is set for it.
    std::string cookieValue;
    json reply = state.with([&](Data& d) {
        std::string user = body["username"];
        // The name must be known both as a dashboard account and as a user. An unknown name and a
        // wrong password give the same 401, so the reply does not tell which it was.
        auto account = d.dashboardUsernames.find(user);
        auto person = d.users.find(user);
        if (account == d.dashboardUsernames.end() || person == d.users.end() ||
            person->second.password != body["password"])
            throw ApiError{401, {{"success", false}, {"error", "用户名或密码错误"}}};
        cookieValue = randomToken(32);
        d.dashboardSessions[cookieValue] = user;
        std::string token = d.issueToken(user, "dashboard-" + randomToken(6));
        return json{{"success", true},
                    {"mode", "matrix"},
                    {"matrix", {{"userId", user}, {"accessToken", token}}},
                    {"user", {{"username", account->second}}}};
    });
    bool secure = state.with([](Data& d) { return d.secure; });
    sendJson(res, 200, reply);
    res.set_header("Set-Cookie", Cookie + "=" + cookieValue + "; Path=/; HttpOnly; SameSite=Lax" +
                                     (secure ? "; Secure" : ""));
}

static bool safeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // The cast matters where char is signed: bytes of non-ASCII UTF-8 characters would be
        // negative, count as below 32 and make such names fail.
        auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 32 || u == 127;
    });
}

// Checks the key part by part between slashes. "a/b" passes; "/a", "a//b" and "a/" fail because of
// an empty part, and "a/../b" because of "..".
static bool safeKey(const std::string& key) {
    size_t start = 0;
    while (true) {
        size_t slash = key.find('/', start);
        if (!safeName(key.substr(start, slash == std::string::npos ? slash : slash - start)))
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// A person may be listed as a plain string, compared with the dashboard name, or as an object,
// which matches by name or by Matrix id in either spelling of the key. One match, as admin or as
// member, is enough.
static bool memberOf(const json& team, const std::string& user, const std::string& name) {
    auto named = [&](const json& person) {
        if (person.is_string())
            return person == name;
        if (!person.is_object())
            return false;
        return person.value("name", "") == name || person.value("matrixUserId", "") == user ||
               person.value("matrixUserID", "") == user;
    };
    if (team.contains("admin") && named(team["admin"]))
        return true;
    for (const auto& person : team.value("humanMembers", json::array()))
        if (named(person))
            return true;
    return false;
}

//! The team's key below "teams/": its display name when it has one, else its name.
static std::string teamKey(const Data& d, const httplib::Request& req, const std::string& user) {
    std::string name = query(req, "team");
    for (const auto& team : d.controller.value("teams", json::array())) {
        if (team.value("name", "") != name)
            continue;
        // A user without a dashboard name is compared with an empty one, which leaves the Matrix
        // id to match by.
        auto profile = d.dashboardUsernames.find(user);
        if (!memberOf(team, user, profile == d.dashboardUsernames.end() ? "" : profile->second))
            plainError(403, "没有此团队的访问权限");
        std::string display = team.value("teamName", "");
        return display.empty() ? name : display;
    }
    plainError(404, "团队不存在");
}

// Lists one level below the prefix. With "a/x.txt" and "a/b/y.txt", prefix "a" gives the file
// "a/x.txt" and the folder "a/b/". Trailing slashes are trimmed first, so "a" and "a/" list the
// same.
static json listing(const std::map<std::string, StoredFile>& files, std::string prefix,
                    const std::string& root) {
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    // The slash is put back so that prefix "a" does not take in "ab/x.txt". An empty prefix stays
    // empty and matches every key.
    std::string under = prefix.empty() ? "" : prefix + "/";
    // Keyed by full key, so a folder holding many files appears once and the result comes out
    // sorted.
    std::map<std::string, json> items;
    for (const auto& [key, file] : files) {
        if (key.rfind(under, 0) != 0)
            continue;
        std::string rest = key.substr(under.size());
        size_t slash = rest.find('/');
        if (slash == std::string::npos)
            items[key] = {{"key", key}, {"size", file.bytes.size()}, {"isPrefix", false}};
        else {
            std::string folder = under + rest.substr(0, slash + 1);
            items[folder] = {{"key", folder}, {"isPrefix", true}};
        }
    }
    json objects = json::array();
    for (auto& [key, item] : items)
        objects.push_back(item);
    return {{"root", root}, {"objects", objects}};
}

// Finds a key that is not taken by adding a number before the extension: with "d/a.txt" and
// "d/a-1.txt" stored, the next is "d/a-2.txt". Existing files are thus not overwritten.
static std::string freeKey(const std::map<std::string, StoredFile>& files, const std::string& key) {
    if (!files.count(key))
        return key;
    size_t slash = key.rfind('/');
    size_t dot = key.rfind('.');
    // A dot counts only inside the last part and not as its first character: "v1.2/readme" has no
    // extension, and "d/.env" becomes "d/.env-1".
    bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    std::string stem = hasExt ? key.substr(0, dot) : key, ext = hasExt ? key.substr(dot) : "";
    for (int i = 1;; ++i) {
        std::string candidate = stem + "-" + std::to_string(i) + ext;
        if (!files.count(candidate))
            return candidate;
    }
}

static void upload(State& state, const httplib::Request& req, httplib::Response& res) {
    if (!req.is_multipart_form_data() || !req.has_file("file"))
        plainError(400, "需要 multipart 表单中的 file");
    httplib::MultipartFormData part = req.get_file_value("file");
    std::string prefix = query(req, "prefix");
    if (!prefix.empty() && prefix.back() != '/')
        plainError(400, "prefix 必须以 / 结尾");
    // The prefix is known to end in "/" here. That slash is cut off before the check, because
    // safeKey would refuse the empty part after it.
    if (!safeName(part.filename) ||
        (!prefix.empty() && !safeKey(prefix.substr(0, prefix.size() - 1))))
        plainError(400, "文件名不合法");
    // Choosing the free key and storing the file happen in one locked call, so two uploads of the
    // same name cannot get the same key. The reply carries the key really used.
    json reply = state.with([&](Data& d) {
        std::string user = sessionUser(d, req);
        std::string key = teamKey(d, req, user);
        if (part.content.size() > d.maxUploadBytes)
            plainError(413, "文件过大");
        // Files are kept under the team's name from the query, while the root in the reply uses
        // teamKey's result. A team named "t1" with teamName "Blue" stores under "t1" and shows
        // "teams/Blue/shared/".
        auto& files = d.teamFiles[query(req, "team")];
        std::string stored = freeKey(files, prefix + part.filename);
        files[stored] =
            StoredFile{part.content, part.content_type.empty() ? contentTypeFor(part.filename)
                                                               : part.content_type};
        return json{
            {"key", stored}, {"team", query(req, "team")}, {"root", "teams/" + key + "/shared/"}};
    });
    sendJson(res, 200, reply);
}

static void files(Router& r, State& state) {
    r.add("GET", Base + "/orvanta/collaboration-files/",
          [&state](const auto& req, auto& res, const Path&) {
              state.with([&](Data& d) {
                  std::string user = sessionUser(d, req);
                  std::string key = teamKey(d, req, user);
                  auto& files = d.teamFiles[query(req, "team")];
                  // Without a key the request lists the folder; with one it sends that file's
                  // bytes.
                  if (!req.has_param("key")) {
                      sendJson(res, 200,
                               listing(files, query(req, "prefix"), "teams/" + key + "/shared/"));
                      return;
                  }
                  auto it = files.find(query(req, "key"));
                  if (!safeKey(query(req, "key")) || it == files.end())
                      plainError(404, "文件不存在");
                  sendBytes(res, it->second.bytes, it->second.contentType);
              });
          });
    r.add("POST", Base + "/orvanta/collaboration-files/",
          [&state](const auto& req, auto& res, const Path&) { upload(state, req, res); });
}

void installDashboardApi(Router& r, State& state) {
    r.add("POST", Base + "/auth/login/",
          [&state](const auto& req, auto& res, const Path&) { login(state, req, res); });
    r.add("POST", Base + "/auth/logout/", [&state](const auto& req, auto& res, const Path&) {
        auto value = cookie(req, Cookie);
        // Logging out without a cookie, or with an unknown one, succeeds too. Max-Age=0 below
        // makes the browser drop its cookie.
        if (value)
            state.with([&](Data& d) { d.dashboardSessions.erase(*value); });
        sendJson(res, 200, {{"success", true}});
        res.set_header("Set-Cookie", Cookie + "=; Path=/; Max-Age=0");
    });
    r.add("GET", Base + "/orvanta/avatars/:kind/:name/",
          [&state](const auto& req, auto& res, const Path& p) {
              if (p["kind"] != "agent" && p["kind"] != "human")
                  plainError(404, "头像不存在");
              // The file is copied out, so its bytes are sent after the lock is released.
              StoredFile file = state.with([&](Data& d) {
                  // Called just for its 401; the user it returns is not needed.
                  sessionUser(d, req);
                  auto it = d.avatars.find(p["kind"] + "/" + p["name"]);
                  if (it == d.avatars.end())
                      plainError(404, "头像不存在");
                  return it->second;
              });
              sendBytes(res, file.bytes, file.contentType);
          });
    files(r, state);
    r.add("GET", "/skills/*", [&state](const auto&, auto& res, const Path& p) {
        // The router hands over the path in parts; they are joined again because the catalogue is
        // keyed by the whole path.
        std::string key;
        for (const auto& part : p.rest)
            key += (key.empty() ? "" : "/") + part;
        StoredFile file = state.with([&](Data& d) {
            auto it = d.catalogue.find(key);
            if (it == d.catalogue.end())
                plainError(404, "未找到");
            return it->second;
        });
        sendBytes(res, file.bytes, file.contentType);
    });
    // The bibliographic works endpoint: /works/ and a DOI, which holds a "/" of its own.
    r.add("GET", "/works/*", [&state](const auto&, auto& res, const Path& p) {
        // "10.1000/182" arrives as two parts and is joined back into one key.
        std::string doi;
        for (const auto& part : p.rest)
            doi += (doi.empty() ? "" : "/") + part;
        json work = state.with([&](Data& d) {
            auto it = d.works.find(doi);
            if (it == d.works.end())
                plainError(404, "Resource not found.");
            return it->second;
        });
        sendJson(res, 200,
                 json{{"status", "ok"}, {"message-type", "work"}, {"message", std::move(work)}});
    });
}

} // namespace ots
