/*
 * Serves each user's personal files from memory: a GET lists or downloads and a PUT stores. Both
 * routes check the path parts first, then, inside state.with, area() admits only the owner and
 * gives the map of that user's files. The map's keys are whole paths such as "a/b.txt"; folders
 * are not stored but derived from the keys by directory(), while page() walks the same keys in
 * order for the recursive listing.
 */
#include "ControllerApi.h"

namespace ots {

static std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// A part that held a slash would join to the same key as two separate parts, so "a/b" is refused
// here. The explicit length 3 keeps the NUL in the set of refused characters.
static void checkParts(const std::vector<std::string>& parts) {
    for (const auto& p : parts)
        if (p.empty() || p == "." || p == ".." ||
            p.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
            plainError(400, "文件路径不合法");
}

static std::map<std::string, StoredFile>& area(Data& d, const httplib::Request& req,
                                               const std::string& owner) {
    if (controllerUser(d, req, nullptr) != owner)
        plainError(403, "不能访问他人的文件");
    // The index operator creates an empty area on first use, so a new user gets an empty root
    // listing instead of an error.
    return d.personalFiles[owner];
}

// Lists one level only. With keys "a/b/c" and "a/d", folder "a" gives the directory "b" and the
// file "d"; several files under "b" still make one entry.
static json directory(const std::map<std::string, StoredFile>& files, const std::string& folder) {
    std::string prefix = folder.empty() ? "" : folder + "/";
    std::map<std::string, json> entries;
    // The root exists even without files; another folder exists only while some key starts with
    // its prefix.
    bool exists = folder.empty();
    for (const auto& [key, file] : files) {
        if (key.rfind(prefix, 0) != 0)
            continue;
        exists = true;
        std::string rest = key.substr(prefix.size());
        size_t slash = rest.find('/');
        if (slash == std::string::npos)
            entries[rest] = {{"name", rest}, {"type", "file"}, {"size", file.bytes.size()}};
        else
            entries[rest.substr(0, slash)] = {{"name", rest.substr(0, slash)},
                                              {"type", "directory"}};
    }
    if (!exists)
        plainError(404, "文件夹不存在");
    json list = json::array();
    for (auto& [name, entry] : entries)
        list.push_back(entry);
    return {{"entries", list}};
}

static json page(const std::map<std::string, StoredFile>& files, const std::string& cursor,
                 size_t size) {
    json entries = json::array();
    // The cursor is the last key already sent, and upper_bound resumes strictly after it, even if
    // that key no longer exists.
    auto it = cursor.empty() ? files.begin() : files.upper_bound(cursor);
    for (; it != files.end() && entries.size() < size; ++it)
        entries.push_back({{"path", "files/" + it->first}, {"size", it->second.bytes.size()}});
    json reply{{"entries", entries}};
    // nextKey is left out on the last page. It lacks the "files/" prefix of the paths, so it can
    // come back unchanged as the cursor.
    if (it != files.end())
        reply["nextKey"] = std::prev(it)->first;
    return reply;
}

void installPersonalFiles(Router& r, State& state) {
    r.add("GET", "/api/v1/humans/:owner/files/*",
          [&state](const auto& req, auto& res, const Path& p) {
              checkParts(p.rest);
              state.with([&](Data& d) {
                  auto& files = area(d, req, p["owner"]);
                  std::string key = joined(p.rest);
                  // The paged recursive listing is for the root only; below it, "recursive" has no
                  // effect.
                  if (key.empty() && query(req, "recursive") == "1") {
                      sendJson(res, 200, page(files, query(req, "cursor"), d.personalPageSize));
                  } else if (key.empty() || query(req, "list") == "1") {
                      sendJson(res, 200, directory(files, key));
                  } else {
                      auto it = files.find(key);
                      if (it == files.end())
                          plainError(404, "文件不存在");
                      sendBytes(res, it->second.bytes, it->second.contentType);
                  }
              });
          });
    r.add("PUT", "/api/v1/humans/:owner/files/*",
          [&state](const auto& req, auto& res, const Path& p) {
              checkParts(p.rest);
              if (p.rest.empty())
                  plainError(400, "缺少文件名");
              state.with([&](Data& d) {
                  auto& files = area(d, req, p["owner"]);
                  std::string key = joined(p.rest);
                  // "If-None-Match: *" asks to create only; without it an existing file is
                  // replaced.
                  if (req.get_header_value("If-None-Match") == "*" && files.count(key))
                      plainError(412, "文件已存在");
                  std::string type = req.has_header("Content-Type")
                                         ? req.get_header_value("Content-Type")
                                         : "application/octet-stream";
                  files[key] = StoredFile{req.body, type};
                  sendJson(res, 201, {{"path", "files/" + key}, {"size", req.body.size()}});
              });
          });
}

} // namespace ots
