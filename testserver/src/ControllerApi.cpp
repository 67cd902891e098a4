/*
 * Answers the /api/v1 routes from JSON fixtures in the shared state, so reads and writes act on
 * the same data. The get and post helpers wrap a small function with the sign-in check, the
 * state's lock and the JSON reply; routes that need something else register directly. Lookups such
 * as project and taskDetail return references into the state, which are good only while the lock
 * is held. Failures go through plainError, which does not return, so a refused request stops
 * before its later steps. The writes here finish their checks before they change the fixture.
 */
#include "ControllerApi.h"

#include "SealedInput.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace ots {

static const std::string V1 = "/api/v1";

// Resolves the bearer token to a session, then the session's user to a profile. A missing or
// unknown token gives 401; a valid session without a profile gives 403. matrixUser may be null and
// is written only once both checks have passed.
std::string controllerUser(const Data& d, const httplib::Request& req, std::string* matrixUser) {
    auto token = bearerToken(req);
    auto session = token ? d.sessions.find(*token) : d.sessions.end();
    if (session == d.sessions.end())
        plainError(401, "未登录或登录已过期");
    const json& profiles = d.controller.value("profiles", json::object());
    if (!profiles.contains(session->second.user))
        plainError(403, "该账号未开通控制台");
    if (matrixUser)
        *matrixUser = session->second.user;
    return profiles[session->second.user]["name"];
}

// Returns a reference into the state, so changes made through it are kept. A missing key is first
// added as an empty array, which lets callers loop without a check of their own; this is also why
// it needs a mutable Data, even for reads.
static json& list(Data& d, const char* key) {
    if (!d.controller.contains(key))
        d.controller[key] = json::array();
    return d.controller[key];
}

// A missing or non-string value, null included, becomes "", so an item without a team can still be
// compared in requireScope.
static std::string teamOf(const json& item, const char* key) {
    return item.contains(key) && item[key].is_string() ? item[key].get<std::string>() : "";
}

//! The controller finds a team's things only with that team named in the "team" query item.
static void requireScope(const httplib::Request& req, const std::string& team) {
    if (query(req, "team") != team)
        plainError(404, "未找到（团队不符）");
}

// The team is checked after the id has matched, so both an unknown project and one of another team
// end in 404, with different messages. The reference points into the state: use it under the lock.
static json& project(Data& d, const httplib::Request& req, const std::string& id) {
    for (auto& p : list(d, "projects"))
        if (p.value("project_id", "") == id) {
            requireScope(req, teamOf(p, "team_id"));
            return p;
        }
    plainError(404, "项目不存在");
}

static json& taskDetail(Data& d, const httplib::Request& req, const std::string& id) {
    for (auto& t : list(d, "task_details"))
        if (t.value("task_id", "") == id) {
            requireScope(req, teamOf(t, "team_id"));
            return t;
        }
    plainError(404, "任务不存在");
}

// Builds the reply on a copy of the stored workflow. The id and title come from the project, while
// a status in the workflow wins over the project's. The project must hold project_id and title,
// and a status when its workflow has none, because operator[] on a const object does not check for
// the key.
static json workflowOf(const json& p, bool includeTasks) {
    json workflow = p.value("workflow", json::object());
    workflow["project_id"] = p["project_id"];
    workflow["title"] = p["title"];
    if (!workflow.contains("status"))
        workflow["status"] = p["status"];
    if (p.contains("team_id"))
        workflow["team_id"] = p["team_id"];
    if (!includeTasks)
        workflow.erase("tasks_detail");
    return workflow;
}

// Takes the item by value, so the erasing leaves the stored one whole. Erasing a key that is
// absent does nothing.
static json withoutKeys(json item, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        item.erase(key);
    return item;
}

using Read = std::function<json(Data&, const httplib::Request&, const Path&)>;

// The sign-in check and the read run in one locked call, and the read returns a JSON value, so
// nothing in the reply points into the state afterwards. Data is mutable here because some reads
// change it, as the chat context one does.
static void get(Router& r, State& state, const std::string& pattern, Read read) {
    r.add("GET", V1 + pattern, [&state, read](const auto& req, auto& res, const Path& p) {
        sendJson(res, 200, state.with([&](Data& d) {
            controllerUser(d, req, nullptr);
            return read(d, req, p);
        }));
    });
}

//! `held` tells whether the test control holds the request back for now.
static void
post(Router& r, State& state, const std::string& method, const std::string& pattern,
     std::function<json(Data&, const httplib::Request&, const Path&, const json&)> write,
     std::function<bool(const Data&)> held = {}) {
    // With a held function the request polls every 20 ms, at most 500 times, so it waits for about
    // 10 seconds of sleep and then goes on even if still held. Without one the loop ends at once.
    r.add(method, V1 + pattern, [&state, write, held](const auto& req, auto& res, const Path& p) {
        // Waited for outside the lock, so everything else goes on meanwhile.
        for (int waited = 0; held && waited < 500 && state.with([&](Data& d) { return held(d); });
             ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Check and write share one locked call, so no other request can change the data between
        // them. Sign-in comes before the body is parsed, so a caller without a session gets 401
        // even when the body is malformed.
        sendJson(res, 200, state.with([&](Data& d) {
            controllerUser(d, req, nullptr);
            json body = objectBody(req, false);
            return write(d, req, p, body);
        }));
    });
}

static void lists(Router& r, State& state) {
    // Registered without the get helper, which passes no place for the Matrix user id needed here
    // to pick the profile. controllerUser has already proved that the profile exists.
    r.add("GET", V1 + "/me", [&state](const auto& req, auto& res, const Path&) {
        sendJson(res, 200, state.with([&](Data& d) {
            std::string user;
            controllerUser(d, req, &user);
            return d.controller["profiles"][user];
        }));
    });
    // One word serves as the path, the fixture key and the reply's field. The lambda keeps just
    // the pointer, which stays valid because it points to a string literal.
    for (const char* key : {"managers", "workers", "teams"})
        get(r, state, std::string("/") + key, [key](Data& d, const auto&, const Path&) {
            return json{{key, list(d, key)}};
        });
    get(r, state, "/tasks", [](Data& d, const auto&, const Path&) {
        // A fixture that does not say otherwise counts as a complete task list.
        return json{{"complete", d.controller.value("tasks_complete", true)},
                    {"tasks", list(d, "tasks")}};
    });
    get(r, state, "/projects", [](Data& d, const auto&, const Path&) {
        json projects = json::array();
        // The workflow and attention parts are left out of the list because each has a route of
        // its own below.
        for (const auto& p : list(d, "projects"))
            projects.push_back(withoutKeys(p, {"workflow", "attention"}));
        return json{{"projects", projects}};
    });
    get(r, state, "/projects/:project/workflow", [](Data& d, const auto& req, const Path& p) {
        return workflowOf(project(d, req, p["project"]), query(req, "includeTasks") == "true");
    });
    get(r, state, "/projects/:project/attention", [](Data& d, const auto& req, const Path& p) {
        return json{{"items", project(d, req, p["project"]).value("attention", json::array())}};
    });
}

// An artifactId, when given, decides alone and the name is ignored. A version narrows either
// match; without one the first entry in array order wins. With "a.txt" stored as versions "1" and
// "2", name=a.txt gives the first and adding version=2 gives the second. The pointer leads into
// task and is null when nothing matches.
static const json* artifact(const json& task, const httplib::Request& req) {
    if (!task.contains("artifacts") || !task["artifacts"].is_array())
        return nullptr;
    for (const auto& a : task["artifacts"]) {
        bool byId =
            req.has_param("artifactId") && a.value("artifactId", "") == query(req, "artifactId");
        bool byName = !req.has_param("artifactId") && a.value("name", "") == query(req, "name");
        bool version = !req.has_param("version") || a.value("version", "") == query(req, "version");
        if ((byId || byName) && version)
            return &a;
    }
    return nullptr;
}

// A base64 entry wins over a text one, and base64 that cannot be decoded is sent as an empty body.
// The content type comes from the entry, or from the file name when it has none.
static void sendArtifact(httplib::Response& res, const json& a) {
    std::string name = a.value("name", "");
    if (a.contains("base64")) {
        auto bytes = base64Decode(a["base64"]);
        sendBytes(res, bytes.value_or(""), a.value("content_type", contentTypeFor(name)));
    } else {
        sendBytes(res, a.value("text", ""), a.value("content_type", contentTypeFor(name)));
    }
}

static json artifactList(const json& task) {
    json files = json::array();
    for (const auto& a : task.value("artifacts", json::array())) {
        json item = withoutKeys(a, {"text", "base64", "content_type"});
        // A size in the fixture is kept as it stands. Otherwise it is counted from the decoded
        // bytes, not from the stored text: "aGk=" has 4 characters but gives size 2.
        if (!item.contains("size")) {
            std::string bytes =
                a.contains("base64") ? base64Decode(a["base64"]).value_or("") : a.value("text", "");
            item["size"] = bytes.size();
        }
        files.push_back(item);
    }
    return {{"taskId", task["task_id"]}, {"files", files}};
}

// Finds the task's detail inside the named project's workflow. A detail without a result_path is
// passed over, so it ends in the same 404 as an unknown task.
static std::string resultPath(Data& d, const std::string& projectId, const std::string& task) {
    for (const auto& p : list(d, "projects"))
        if (p.value("project_id", "") == projectId)
            for (const auto& detail :
                 p.value("workflow", json::object()).value("tasks_detail", json::array()))
                if (detail.value("task_id", "") == task && detail.contains("result_path"))
                    return detail["result_path"];
    plainError(404, "任务没有结果文件");
}

static void taskFiles(Router& r, State& state) {
    r.add("GET", V1 + "/tasks/:task/files", [&state](const auto& req, auto& res, const Path& p) {
        // The reply is written inside the locked call because the artifact pointer leads into the
        // state. With neither artifactId nor name in the query the answer is the list of files
        // instead of one file's bytes.
        state.with([&](Data& d) {
            controllerUser(d, req, nullptr);
            const json& task = taskDetail(d, req, p["task"]);
            if (!req.has_param("artifactId") && !req.has_param("name")) {
                sendJson(res, 200, artifactList(task));
                return;
            }
            const json* a = artifact(task, req);
            if (!a)
                plainError(404, "文件不存在");
            sendArtifact(res, *a);
        });
    });
    r.add("GET", V1 + "/projects/:project/tasks/:task/artifact",
          [&state](const auto& req, auto& res, const Path& p) {
              state.with([&](Data& d) {
                  controllerUser(d, req, nullptr);
                  // Called just for its checks: an unknown project or the wrong team ends the
                  // request here.
                  project(d, req, p["project"]);
                  std::string path = req.has_param("path") ? req.get_param_value("path")
                                                           : resultPath(d, p["project"], p["task"]);
                  // rfind from position 0 tests for a prefix. The closing "/" matters: without it
                  // task "t1" would also match files under "shared/tasks/t10/". A path must lie
                  // below this task's folder or this project's, exist in the workspace and hold no
                  // "..", or the answer is 404.
                  bool ownTask = path.rfind("shared/tasks/" + p["task"] + "/", 0) == 0;
                  bool ownProject = path.rfind("shared/projects/" + p["project"] + "/", 0) == 0;
                  auto it = d.workspaceFiles.find(path);
                  if (path.find("..") != std::string::npos || !(ownTask || ownProject) ||
                      it == d.workspaceFiles.end())
                      plainError(404, "文件不存在");
                  sendBytes(res, it->second.bytes, it->second.contentType);
              });
          });
}

// "revision" and "blocked" count as settled for the projection in cancelTask, although a task in
// either state can still be cancelled. An empty or unknown status counts as not settled.
static bool settled(const std::string& status) {
    return status == "completed" || status == "revision" || status == "blocked" ||
           status == "cancelled";
}

//! The status a task shows on the board: its workflow detail's, else its node's, else its record's.
static std::string boardStatus(Data& d, const std::string& task) {
    // The search goes project by project, so a node in an earlier project wins over a detail in a
    // later one. A detail without a status is skipped and the node's is used. The task records are
    // read only when no project knows the task.
    for (auto& p : list(d, "projects")) {
        json workflow = p.value("workflow", json::object());
        for (const auto& detail : workflow.value("tasks_detail", json::array()))
            if (detail.value("task_id", "") == task && detail.contains("status"))
                return detail.value("status", "");
        for (const auto& node : workflow.value("nodes", json::array()))
            if (node.value("id", "") == task)
                return node.value("status", "");
    }
    for (const auto& record : list(d, "tasks"))
        if (record.value("task_id", "") == task)
            return record.value("status", "");
    plainError(404, "任务不存在");
}

static bool unstarted(const std::string& status) {
    return status == "pending" || status == "assigned";
}

//! Marks the tasks `ids` cancelled wherever the board and the snapshots show them.
static void cancelNodes(Data& d, const std::set<std::string>& ids) {
    // The same task id goes by three names: "taskId" in snapshot nodes, "id" in workflow nodes and
    // "task_id" in workflow details. Parts that a fixture leaves out are skipped.
    for (auto& t : list(d, "task_details"))
        if (t.contains("snapshot") && t["snapshot"].contains("nodes"))
            for (auto& node : t["snapshot"]["nodes"])
                if (ids.count(node.value("taskId", "")))
                    node["status"] = "cancelled";
    for (auto& p : list(d, "projects")) {
        if (!p.contains("workflow"))
            continue;
        // The loop variable is a C string, so it is compared below through std::string; a plain ==
        // would compare pointers.
        for (const char* part : {"nodes", "tasks_detail"})
            if (p["workflow"].contains(part))
                for (auto& node : p["workflow"][part])
                    if (ids.count(node.value(part == std::string("nodes") ? "id" : "task_id", "")))
                        node["status"] = "cancelled";
    }
}

// Refuses in this order: 400 without a non-empty reason, 404 for the wrong team or an unknown
// task, 409 for a task already ended. Only then are the detail, the task records and the board
// changed, so a refusal leaves them as they were.
static json cancelTask(Data& d, const httplib::Request& req, const std::string& task,
                       const std::string& matrixUser, const json& body) {
    if (!body.contains("reason") || !body["reason"].is_string() ||
        body["reason"].get<std::string>().empty())
        plainError(400, "请填写取消原因");
    // Stays null for a task that exists only on the board or in the records. Its status then comes
    // from boardStatus, which answers 404 if it is not there either.
    json* detail = nullptr;
    for (auto& t : list(d, "task_details"))
        if (t.value("task_id", "") == task) {
            requireScope(req, teamOf(t, "team_id"));
            detail = &t;
        }
    // Copied before the snapshot is overwritten, because the history entry below needs the old
    // status for "from".
    std::string status = detail ? (*detail).value("snapshot", json::object()).value("status", "")
                                : boardStatus(d, task);
    if (status == "cancelled" || status == "completed")
        plainError(409, "任务已结束，无法取消");
    if (detail) {
        (*detail)["snapshot"]["status"] = "cancelled";
        json& meta = (*detail)["meta"];
        meta["status"] = "cancelled";
        meta["cancel_reason"] = body["reason"];
        // push_back turns a missing history, which reads as null, into an array, so the first
        // entry needs no special case.
        meta["history"].push_back({{"ts", nowMs()},
                                   {"action", "cancel_task"},
                                   {"from", status},
                                   {"to", "cancelled"},
                                   {"actor", matrixUser},
                                   {"note", body["reason"]}});
    }
    // Collects the ids to mark on the board, starting with the task itself. With executions e1
    // "pending" and e2 "running", e1 is cancelled and joins the set, e2 keeps its status, and the
    // projection is "pending".
    std::set<std::string> cancelled{task};
    bool pending = false;
    for (auto& record : list(d, "tasks")) {
        if (record.value("task_id", "") == task)
            record["status"] = "cancelled";
        if (record.value("main_task_id", "") != task ||
            record.value("task_kind", "") != "execution")
            continue;
        // Executions still waiting for their agent end with the task; running ones settle only
        // when their agent stops.
        if (unstarted(record.value("status", ""))) {
            record["status"] = "cancelled";
            cancelled.insert(record.value("task_id", ""));
        }
        // Tested after the change above, so an execution cancelled just now counts as settled.
        pending |= !settled(record.value("status", ""));
    }
    // Comes after the loop, when the set holds the executions that ended with the task.
    cancelNodes(d, cancelled);
    return {{"ok", true},
            {"task_id", task},
            {"status", "cancelled"},
            {"projection", pending ? "pending" : "settled"}};
}

static void tasks(Router& r, State& state) {
    get(r, state, "/tasks/:task", [](Data& d, const auto& req, const Path& p) {
        return json{{"task", taskDetail(d, req, p["task"]).value("snapshot", json::object())}};
    });
    get(r, state, "/tasks/:task/meta", [](Data& d, const auto& req, const Path& p) {
        return taskDetail(d, req, p["task"]).value("meta", json::object());
    });
    // One reader serves both trace paths, since the task id and the team are enough to find the
    // detail.
    Read traces = [](Data& d, const auto& req, const Path& p) {
        return taskDetail(d, req, p["task"]).value("traces", json::object());
    };
    get(r, state, "/tasks/:task/traces", traces);
    get(r, state, "/projects/:project/tasks/:task/traces", traces);
    taskFiles(r, state);
    // Serves both cancel paths. The named parts tell which one matched, and for the longer one
    // project() adds its 404 for an unknown project or the wrong team. The body is parsed before
    // the sign-in check here, so malformed input is reported first.
    auto cancel = [&state](const auto& req, auto& res, const Path& p) {
        json body = objectBody(req, false);
        sendJson(res, 200, state.with([&](Data& d) {
            std::string user;
            controllerUser(d, req, &user);
            if (p.named.count("project"))
                project(d, req, p["project"]);
            return cancelTask(d, req, p["task"], user, body);
        }));
    };
    r.add("POST", V1 + "/tasks/:task/cancel", cancel);
    r.add("POST", V1 + "/projects/:project/tasks/:task/cancel", cancel);
}

// A null room gives four false flags. The archive read therefore answers 200 for an unknown room,
// while the actions below turn the same flags into a 404.
static json archiveState(const json* room) {
    auto flag = [&](const char* key) { return room && room->value(key, false); };
    return {{"is_task_room", flag("is_task_room")},
            {"archived", flag("archived")},
            {"can_archive", flag("can_archive")},
            {"can_delete", flag("can_delete")}};
}

static json* taskRoom(Data& d, const std::string& id) {
    for (auto& room : list(d, "task_rooms"))
        if (room.value("room_id", "") == id)
            return &room;
    return nullptr;
}

// Replaces the whole array, so pointers from taskRoom are dead afterwards. The caller does not
// touch its room again after a delete.
static void removeTaskRoom(Data& d, const std::string& id) {
    json kept = json::array();
    for (const auto& room : list(d, "task_rooms"))
        if (room.value("room_id", "") != id)
            kept.push_back(room);
    d.controller["task_rooms"] = kept;
}

static void taskRooms(Router& r, State& state) {
    get(r, state, "/task-rooms/archived", [](Data& d, const auto&, const Path&) {
        json rooms = json::array();
        for (const auto& room : list(d, "task_rooms"))
            if (room.value("archived", false))
                rooms.push_back(
                    withoutKeys(room, {"is_task_room", "archived", "can_archive", "can_delete"}));
        return json{{"rooms", rooms}};
    });
    get(r, state, "/task-rooms/:room/archive",
        [](Data& d, const auto&, const Path& p) { return archiveState(taskRoom(d, p["room"])); });
    post(r, state, "POST", "/task-rooms/:room/:action",
         [](Data& d, const auto&, const Path& p, const json&) {
             json* room = taskRoom(d, p["room"]);
             std::string action = p["action"];
             if (action != "archive" && action != "unarchive" && action != "delete")
                 plainError(404, "未知操作");
             json st = archiveState(room);
             // A room must be archived before it can be deleted, and archiving twice is refused
             // with 409. A null room has is_task_room false and is never allowed, which is what
             // lets the code below dereference the pointer.
             bool allowed = st["is_task_room"] &&
                            ((action == "archive" && !st["archived"] && st["can_archive"]) ||
                             (action == "unarchive" && st["archived"] && st["can_archive"]) ||
                             (action == "delete" && st["archived"] && st["can_delete"]));
             if (!allowed)
                 plainError(st["is_task_room"] ? 409 : 404, "当前状态不允许此操作");
             if (action == "delete")
                 removeTaskRoom(d, p["room"]);
             else
                 (*room)["archived"] = action == "archive";
             return json{{"ok", true}};
         });
}

// A context belongs to one room and one agent together; both must match.
static json& chatContext(Data& d, const std::string& room, const std::string& agent) {
    for (auto& usage : list(d, "chat_context"))
        if (usage.value("room_id", "") == room && usage.value("agent_id", "") == agent)
            return usage;
    plainError(404, "没有该智能体的上下文");
}

static json usageReply(const json& usage) {
    return withoutKeys(usage, {"room_id", "agent_id"});
}

static void contexts(Router& r, State& state) {
    // A compaction moves on by one step per read: queued, compacting, then ready with a quarter
    // of the tokens it held.
    get(r, state, "/chat/context", [](Data& d, const auto& req, const Path&) {
        json& usage = chatContext(d, query(req, "room_id"), query(req, "agent_id"));
        // The reply is copied before the step is taken, so a read shows the state it found. From
        // "queued" with 8000 tokens, three reads give "queued", "compacting" with 8000, and
        // "ready" with 2000. The status is copied as well, so one read cannot take two steps.
        json reply = usageReply(usage);
        std::string status = usage.value("status", "");
        if (status == "queued")
            usage["status"] = "compacting";
        if (status == "compacting") {
            usage["status"] = "ready";
            if (usage.contains("used_tokens") && usage["used_tokens"].is_number_integer())
                usage["used_tokens"] = usage["used_tokens"].get<int64_t>() / 4;
        }
        return reply;
    });
    post(r, state, "POST", "/chat/context/:action",
         [](Data& d, const auto&, const Path& p, const json& body) {
             // Both ids are checked to be strings first, because converting another JSON type to a
             // string would throw.
             if (!body.contains("room_id") || !body["room_id"].is_string() ||
                 !body.contains("agent_id") || !body["agent_id"].is_string())
                 plainError(400, "缺少 room_id 或 agent_id");
             json& usage = chatContext(d, body["room_id"], body["agent_id"]);
             std::string status = usage.value("status", "");
             // Compacting can start from "ready", "busy" or "failed", so a failed one can be tried
             // again. Cancelling goes back to "ready" with the token count as it was. The context
             // is looked up first, so an unknown action on an unknown context reports the missing
             // context.
             if (p["action"] == "compact") {
                 if (usage.value("read_only", false))
                     plainError(403, "只读，无法压缩上下文");
                 if (status != "ready" && status != "busy" && status != "failed")
                     plainError(409, "当前状态无法压缩");
                 usage["status"] = "queued";
             } else if (p["action"] == "cancel") {
                 if (status != "queued" && status != "compacting")
                     plainError(409, "没有可取消的压缩");
                 usage["status"] = "ready";
             } else {
                 plainError(404, "未知操作");
             }
             return usageReply(usage);
         });
}

// The recipient must match as well as the id, so another person's ticket looks the same as one
// that does not exist. The sign-in check is repeated here to learn the user id, which the get and
// post helpers do not pass on.
static json& ticket(Data& d, const httplib::Request& req, const std::string& id) {
    std::string user;
    controllerUser(d, req, &user);
    for (auto& t : list(d, "secure_inputs"))
        if (t.value("id", "") == id && t.value("recipient", "") == user)
            return t;
    plainError(404, "安全输入请求不存在");
}

//! The ticket as the controller sends it: without its private key and the opened credential.
static json ticketReply(const json& t) {
    return withoutKeys(t, {"privateKey", "credential"});
}

//! With a private key in the fixture the envelope must open to the credential, which is kept
//! for the test-control read; without one only its shape is checked.
static void openEnvelope(json& t, const json& body) {
    if (!t.contains("privateKey"))
        return;
    // The ticket's own id goes into the opening along with the sealed parts. A failure leaves
    // before the status is set, so the ticket stays pending and can be submitted again.
    auto credential = openSealedInput(t["privateKey"], t["id"], body["iv"], body["ciphertext"],
                                      body["wrappedKey"]);
    if (!credential)
        plainError(400, "无法解密凭证");
    t["credential"] = *credential;
}

static void secureInputs(Router& r, State& state) {
    get(r, state, "/secure-inputs/:id", [](Data& d, const auto& req, const Path& p) {
        return ticketReply(ticket(d, req, p["id"]));
    });
    post(
        r, state, "POST", "/secure-inputs/:id/:action",
        [](Data& d, const auto& req, const Path& p, const json& body) {
            json& t = ticket(d, req, p["id"]);
            // A ticket is settled once: it goes from "pending" to "saved" or "cancelled", and
            // later actions get 409. This comes before the action is looked at, so even an unknown
            // action on a settled ticket gives 409.
            if (t.value("status", "") != "pending")
                plainError(409, "该请求已处理");
            if (p["action"] == "cancel") {
                t["status"] = "cancelled";
                return ticketReply(t);
            }
            if (p["action"] != "submit")
                plainError(404, "未知操作");
            // Proves that the three parts are non-empty strings of valid base64, which the size
            // test below relies on when it dereferences the decoded values.
            for (const char* key : {"iv", "ciphertext", "wrappedKey"})
                if (!body.contains(key) || !body[key].is_string() ||
                    body[key].get<std::string>().empty() || !base64Decode(body[key]))
                    plainError(400, std::string("缺少或无效的 ") + key);
            // Sizes are of the decoded bytes: 12 bytes arrive as 16 base64 characters and 256
            // bytes as 344.
            if (base64Decode(body["iv"])->size() != 12 ||
                base64Decode(body["wrappedKey"])->size() != 256)
                plainError(400, "密封格式不正确");
            openEnvelope(t, body);
            t["status"] = "saved";
            return ticketReply(t);
        },
        [](const Data& d) { return d.holdSecureInputs; });
}

static json& reminder(Data& d, const httplib::Request& req) {
    // Exactly one of the two must be given, and nothing else. Equal flags mean both or neither,
    // and the count catches extra items as well as a repeated one such as team=a&team=b.
    bool byTeam = req.has_param("team"), byManager = req.has_param("manager");
    if (byTeam == byManager || req.params.size() != 1)
        plainError(400, "需要且只需要 team 或 manager 之一");
    const char* key = byTeam ? "team" : "manager";
    for (auto& c : list(d, "assistant_contexts"))
        if (c.value(key, "") == query(req, key))
            return c;
    plainError(404, "没有助手提醒设置");
}

static json reminderReply(const json& c) {
    return withoutKeys(c, {"team", "manager", "admins"});
}

static void reminders(Router& r, State& state) {
    get(r, state, "/assistant/context",
        [](Data& d, const auto& req, const Path&) { return reminderReply(reminder(d, req)); });
    post(r, state, "PUT", "/assistant/context",
         [](Data& d, const auto& req, const Path&, const json& body) {
             std::string user;
             controllerUser(d, req, &user);
             json& c = reminder(d, req);
             // Reading the settings takes just a profile; changing them takes a place in this
             // list. A setting without admins can be changed by nobody.
             json admins = c.value("admins", json::array());
             if (std::find(admins.begin(), admins.end(), user) == admins.end())
                 plainError(403, "只有管理员可以修改提醒");
             // The size test refuses extra keys, so the body must hold exactly these four.
             // everySeconds must be a whole number above zero: 60 passes, while 0 and 60.0 do not.
             bool shape = body.size() == 4 && body.contains("revision") &&
                          body["revision"].is_string() && body.contains("owner") &&
                          body["owner"].is_string() && body.contains("enabled") &&
                          body["enabled"].is_boolean() && body.contains("everySeconds") &&
                          body["everySeconds"].is_number_integer() &&
                          body["everySeconds"].get<int64_t>() > 0;
             if (!shape)
                 plainError(400, "设置格式不正确");
             // The caller must send back the revision and owner it last read. If two people edit
             // from the same revision, the first write changes it and the second gets 409 instead
             // of overwriting.
             if (body["revision"] != c["revision"] || body["owner"] != c["owner"])
                 plainError(409, "设置已被修改，请刷新");
             c["context"] = {{"enabled", body["enabled"]}, {"everySeconds", body["everySeconds"]}};
             // The position is not moved here, so two writes may share it; the random part keeps
             // their revisions apart.
             c["revision"] = "r" + std::to_string(d.pos) + "-" + randomHex(4);
             return reminderReply(c);
         });
}

void installPersonalFiles(Router& r, State& state);

// The handlers registered above keep a reference to the state, so it must outlive the router.
void installControllerApi(Router& r, State& state) {
    lists(r, state);
    tasks(r, state);
    taskRooms(r, state);
    contexts(r, state);
    secureInputs(r, state);
    reminders(r, state);
    installPersonalFiles(r, state);
}

} // namespace ots
