/*
 * Drives the HTTP API under /api/v1 of a running test server, from the account lookup through
 * projects, tasks and rooms to chat, reminders and personal files. The fixture supplies the
 * server, tokens for alice and bob, and helpers that send one request and hand back its status,
 * raw text and parsed body. Many tests are chains in which a later expectation rests on state left
 * by an earlier request, such as archive before delete or a first cancel before the refused second
 * one, so their statements can't be reordered freely. The expected ids, names and counts mirror
 * the fixture's data and must change with it.
 */
#include "Helpers.h"

class Controller : public Deployment {
protected:
    // Takes the path without a leading slash, so "me" becomes "/api/v1/me". Nothing is escaped
    // here: callers run enc() over ids and names that may hold reserved or non-ASCII characters,
    // and append their own query.
    static std::string v1(const std::string& path) { return "/api/v1/" + path; }
};

TEST_F(Controller, BearerTokenIsTheMatrixToken) {
    Reply me = get(v1("me"), alice);
    // Asserts rather than expects, since the body comparison below means little once the request
    // itself has failed; the raw reply is printed to show why.
    ASSERT_EQ(me.status, 200) << me.raw;
    EXPECT_EQ(me.body,
              json({{"name", "alice"}, {"permissionLevel", 2}, {"accessibleTeams", {"dev"}}}));
    EXPECT_EQ(get(v1("me"), "").status, 401);
    EXPECT_EQ(get(v1("me"), "made-up").status, 401);
    EXPECT_TRUE(get(v1("me"), "").body["error"].is_string());
    // A valid login isn't enough: this token is accepted as an identity but refused with 403,
    // whereas the missing and made-up tokens above get 401.
    std::string manager = server->login("manager", "manager-secret");
    EXPECT_EQ(get(v1("me"), manager).status, 403) << "an account without a controller profile";
    // Logging out through the Matrix API must also end the token's use here, which shows that both
    // APIs consult the same sessions. Bob's token is spent from this point on.
    post(kV3 + "/logout", json::object(), bob);
    EXPECT_EQ(get(v1("managers"), bob).status, 401);
}

TEST_F(Controller, ListsComeWrappedInTheirKeys) {
    EXPECT_EQ(get(v1("managers"), alice).body["managers"][0]["name"], "default");
    EXPECT_EQ(get(v1("workers"), alice).body["workers"][0]["matrixUserID"],
              "@worker:orvanta.local");
    EXPECT_EQ(get(v1("teams"), alice).body["teams"][0]["teamName"], "研发团队");
    json tasks = get(v1("tasks"), alice).body;
    // The list says outright that it isn't complete, so a client can't take these four records for
    // the full set.
    EXPECT_EQ(tasks["complete"], false);
    EXPECT_EQ(tasks["tasks"].size(), 4u);
    json projects = get(v1("projects"), alice).body["projects"];
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0]["project_id"], "P-9");
    // The project list leaves the workflow out; it has to be fetched through the project's own
    // workflow route.
    EXPECT_FALSE(projects[0].contains("workflow"));
}

TEST_F(Controller, WorkflowAndAttentionNeedTheProjectScope) {
    // A team's project is found only when the team is named. P-9 answers with team=dev and gives
    // 404 without it, while P-0 is the reverse: it answers without a team and gives 404 with one.
    Reply full = get(v1("projects/P-9/workflow?includeTasks=true&team=dev"), alice);
    ASSERT_EQ(full.status, 200) << full.raw;
    EXPECT_EQ(full.body["project_id"], "P-9");
    EXPECT_EQ(full.body["title"], "登录改版");
    EXPECT_EQ(full.body["team_id"], "dev");
    EXPECT_EQ(full.body["nodes"][0]["id"], "T-1");
    EXPECT_EQ(full.body["tasks_detail"][0]["task_id"], "T-1");
    // The task details are opt-in: without includeTasks the key is absent, not present and empty.
    EXPECT_FALSE(get(v1("projects/P-9/workflow?team=dev"), alice).body.contains("tasks_detail"));
    EXPECT_EQ(get(v1("projects/P-9/workflow?includeTasks=true"), alice).status, 404);
    EXPECT_EQ(get(v1("projects/P-0/workflow?includeTasks=true"), alice).body["status"], "planning");
    EXPECT_EQ(get(v1("projects/P-0/workflow?includeTasks=true&team=dev"), alice).status, 404);
    EXPECT_EQ(get(v1("projects/P-9/attention?team=dev"), alice).body["items"][0]["question"],
              "是否今天发布？");
    // The slash is percent-encoded, so "P/9" travels as a single path segment. It must end as an
    // unknown project, not be split into a different route.
    EXPECT_EQ(get(v1("projects/" + enc("P/9") + "/attention"), alice).status, 404);
}

TEST_F(Controller, TaskDocumentsAndFiles) {
    EXPECT_EQ(get(v1("tasks/T-1?team=dev"), alice).body["task"]["id"], "T-1");
    EXPECT_EQ(get(v1("tasks/T-1"), alice).status, 404) << "a team's task needs its team";
    EXPECT_EQ(get(v1("tasks/T-7"), alice).body["task"]["status"], "completed");
    EXPECT_EQ(get(v1("tasks/T-1/meta?team=dev"), alice).body["task_id"], "T-1");
    EXPECT_EQ(get(v1("tasks/T-1/traces?team=dev"), alice).body["traces"][0]["id"], "tr-1");
    // The same traces are reachable through the project's path, so both routes have to keep
    // working for one task.
    EXPECT_EQ(get(v1("projects/P-9/tasks/T-1/traces?team=dev"), alice).status, 200);
    json files = get(v1("tasks/T-1/files?team=dev"), alice).body;
    // Compares the whole object, so an added or renamed field fails too. The size counts UTF-8
    // bytes, not characters: "# 报告" is 2 ASCII bytes plus 2 characters of 3 bytes, which makes 8.
    EXPECT_EQ(files, json({{"taskId", "T-1"},
                           {"files",
                            {{{"taskId", "T-1"},
                              {"artifactId", "art-1"},
                              {"version", "2"},
                              {"name", "报告.md"},
                              {"size", 8}}}}}));
    // One route both lists and downloads: an artifactId with a version, or a name, turns the JSON
    // listing into the file's raw content. The version must match exactly, as version 1 of the
    // same artifact gives 404.
    EXPECT_EQ(get(v1("tasks/T-1/files?artifactId=art-1&team=dev&version=2"), alice).raw, "# 报告");
    EXPECT_EQ(get(v1("tasks/T-1/files?name=" + enc("报告.md") + "&team=dev"), alice).raw, "# 报告");
    EXPECT_EQ(get(v1("tasks/T-1/files?artifactId=art-1&team=dev&version=1"), alice).status, 404);
    // Without a path the route picks the task's result itself, and the request after it gets the
    // same text by naming that file.
    EXPECT_EQ(get(v1("projects/P-9/tasks/T-1/artifact?team=dev"), alice).raw, "结果正文");
    EXPECT_EQ(get(v1("projects/P-9/tasks/T-1/artifact?path=" + enc("shared/tasks/T-1/结果.md") +
                     "&team=dev"),
                  alice)
                  .raw,
              "结果正文");
    // The path belongs to T-2 while the route names T-1, so the file must not be served through
    // another task.
    EXPECT_EQ(get(v1("projects/P-9/tasks/T-1/artifact?path=" + enc("shared/tasks/T-2/别的.md") +
                     "&team=dev"),
                  alice)
                  .status,
              404);
}

TEST_F(Controller, CancellingATaskNeedsAReasonAndHappensOnce) {
    // An empty reason is refused before anything changes; the valid cancel that follows still
    // finds the task open and succeeds.
    EXPECT_EQ(post(v1("tasks/T-1/cancel?team=dev"), {{"reason", ""}}, alice).status, 400);
    Reply r = post(v1("tasks/T-1/cancel?team=dev"), {{"reason", "需求变更"}}, alice);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["projection"], "pending") << "its execution is still running";
    EXPECT_EQ(get(v1("tasks/T-1?team=dev"), alice).body["task"]["status"], "cancelled");
    json meta = get(v1("tasks/T-1/meta?team=dev"), alice).body;
    EXPECT_EQ(meta["cancel_reason"], "需求变更");
    EXPECT_EQ(meta["history"].back()["to"], "cancelled");
    // Positions follow the fixture's order: 0 is the main task, 1 an execution already running and
    // 2 one not yet started. Cancelling ends the first and last at once but leaves the running one
    // alone, which is why the projection above is "pending".
    const json tasks = get(v1("tasks"), alice).body["tasks"];
    EXPECT_EQ(tasks[0]["status"], "cancelled");
    EXPECT_EQ(tasks[1]["status"], "running") << "a running execution waits for its agent";
    EXPECT_EQ(tasks[2]["status"], "cancelled") << "one not started ends with its task";
    EXPECT_EQ(get(v1("tasks/T-1?team=dev"), alice).body["task"]["nodes"][1]["status"], "cancelled");
    // The second attempt goes through the project's route and still conflicts, so both routes act
    // on the same task state.
    EXPECT_EQ(
        post(v1("projects/P-9/tasks/T-1/cancel?team=dev"), {{"reason", "再次"}}, alice).status,
        409);
}

TEST_F(Controller, TaskRoomArchiveFollowsItsPermissions) {
    std::string room = enc(kTeam);
    EXPECT_EQ(get(v1("task-rooms/" + room + "/archive"), alice).body, json({{"is_task_room", true},
                                                                            {"archived", false},
                                                                            {"can_archive", true},
                                                                            {"can_delete", true}}));
    EXPECT_EQ(get(v1("task-rooms/" + enc(kDm) + "/archive"), alice).body["is_task_room"], false);
    // Deleting is allowed only after archiving, so this early attempt conflicts even though
    // can_delete is true above. The flag tells of permission, not of the room's current state.
    EXPECT_EQ(post(v1("task-rooms/" + room + "/delete"), json::object(), alice).status, 409);
    EXPECT_EQ(post(v1("task-rooms/" + room + "/archive"), json::object(), alice).status, 200);
    json archived = get(v1("task-rooms/archived"), alice).body["rooms"];
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0], json({{"room_id", kTeam},
                                 {"name", "研发团队"},
                                 {"room_meta", {{"teamName", "研发团队"}}}}));
    EXPECT_EQ(post(v1("task-rooms/" + room + "/delete"), json::object(), alice).status, 200);
    // A deleted room leaves the archive list as well, and the list stays an empty array instead of
    // going missing.
    EXPECT_EQ(get(v1("task-rooms/archived"), alice).body["rooms"], json::array());
}

TEST_F(Controller, ChatContextCompactsAndCancels) {
    std::string agent = "@manager:orvanta.local";
    Reply usage = get(v1("chat/context?agent_id=" + enc(agent) + "&room_id=" + enc(kDm)), alice);
    EXPECT_EQ(usage.body,
              json({{"status", "ready"}, {"used_tokens", 1000}, {"window_tokens", 8000}}));
    json pair{{"room_id", kDm}, {"agent_id", agent}};
    // Walks the state from ready to queued and back. A second compact while one is queued
    // conflicts, and cancelling returns the pair to ready.
    EXPECT_EQ(post(v1("chat/context/compact"), pair, alice).body["status"], "queued");
    EXPECT_EQ(post(v1("chat/context/compact"), pair, alice).status, 409);
    EXPECT_EQ(post(v1("chat/context/cancel"), pair, alice).body["status"], "ready");
    // The same agent is refused in the team room, so permission depends on the room and not on the
    // agent alone.
    EXPECT_EQ(
        post(v1("chat/context/compact"), {{"room_id", kTeam}, {"agent_id", agent}}, alice).status,
        403);
    EXPECT_EQ(post(v1("chat/context/compact"), {{"room_id", kDm}}, alice).status, 400);
    // Goes through raw() because the body has to be malformed JSON, which a helper that takes a
    // json value can't send.
    EXPECT_EQ(server
                  ->raw("POST", v1("chat/context/compact"), "{", "application/json",
                        {{"Authorization", "Bearer " + alice}})
                  .status,
              400);
}

TEST_F(Controller, SecureInputTicketsBelongToTheirRecipient) {
    std::string mine = v1("secure-inputs/0123456789abcdef0123456789abcdef");
    EXPECT_EQ(get(mine, alice).body["recipient"], "@alice:orvanta.local");
    // Someone else's ticket answers 404 rather than 403, so the reply doesn't reveal that it
    // exists.
    EXPECT_EQ(get(mine, bob).status, 404);
    EXPECT_EQ(post(mine + "/submit", {{"iv", "x"}}, alice).status, 400);
    // The fields have to be well-formed base64 of plausible length. The iv's 16 characters stand
    // for 12 bytes. The wrapped key is 344 characters whose last two, at positions 342 and 343,
    // become padding: 344 / 4 * 3 - 2 = 256 bytes.
    json envelope{{"iv", "AAAAAAAAAAAAAAAA"},
                  {"ciphertext", "c2VjcmV0"},
                  {"wrappedKey", std::string(344, 'A').replace(342, 2, "==")}};
    Reply saved = post(mine + "/submit", envelope, alice);
    ASSERT_EQ(saved.status, 200) << saved.raw;
    EXPECT_EQ(saved.body["status"], "saved");
    // A ticket takes one submission; even an identical envelope conflicts afterwards.
    EXPECT_EQ(post(mine + "/submit", envelope, alice).status, 409);
    EXPECT_EQ(post(v1("secure-inputs/fedcba9876543210fedcba9876543210/cancel"), json::object(), bob)
                  .body["status"],
              "cancelled");
}

TEST_F(Controller, ReminderSettingsCheckRevisionAndAdmin) {
    Reply read = get(v1("assistant/context?team=dev"), alice);
    ASSERT_EQ(read.status, 200) << read.raw;
    EXPECT_EQ(read.body, json({{"owner", "leader"},
                               {"revision", "r1"},
                               {"roomId", kTeam},
                               {"context", {{"enabled", true}, {"everySeconds", 600}}}}));
    // Exactly one scope must be given: neither a manager nor a team is a bad request, and so are
    // both together.
    EXPECT_EQ(get(v1("assistant/context"), alice).status, 400);
    EXPECT_EQ(get(v1("assistant/context?manager=x&team=dev"), alice).status, 400);
    // Carries the revision read above. Bob's refused write must leave that revision in place, or
    // Alice's write with the same body would already be stale.
    json body{{"revision", "r1"}, {"owner", "leader"}, {"enabled", false}, {"everySeconds", 1200}};
    EXPECT_EQ(put(v1("assistant/context?team=dev"), body, bob).status, 403);
    Reply saved = put(v1("assistant/context?team=dev"), body, alice);
    ASSERT_EQ(saved.status, 200) << saved.raw;
    EXPECT_EQ(saved.body["context"], json({{"enabled", false}, {"everySeconds", 1200}}));
    EXPECT_NE(saved.body["revision"], "r1");
    // Her first write replaced r1, so repeating the same body now conflicts instead of silently
    // overwriting newer settings.
    EXPECT_EQ(put(v1("assistant/context?team=dev"), body, alice).status, 409) << "stale revision";
}

TEST_F(Controller, PersonalFilesAreCreatedOnceListedAndPaged) {
    // "If-None-Match: *" makes a PUT succeed only where nothing exists yet: the first gives 201,
    // the second 412, and the read afterwards still finds the first content.
    httplib::Headers createOnly{{"Authorization", "Bearer " + alice}, {"If-None-Match", "*"}};
    std::string path = v1("humans/alice/files/" + enc("聊天附件") + "/" + enc("新文件.txt"));
    EXPECT_EQ(server->raw("PUT", path, "内容", "text/plain", createOnly).status, 201);
    EXPECT_EQ(server->raw("PUT", path, "别的", "text/plain", createOnly).status, 412);
    EXPECT_EQ(get(path, alice).raw, "内容");
    EXPECT_EQ(get(path, bob).status, 403);
    EXPECT_EQ(get(v1("humans/alice/files"), alice).body,
              json({{"entries", {{{"name", "聊天附件"}, {"type", "directory"}}}}}));
    json folder =
        get(v1("humans/alice/files/" + enc("聊天附件") + "?list=1"), alice).body["entries"];
    // Two entries: the file created above and 旧文件.txt, which the fixture already holds.
    EXPECT_EQ(folder.size(), 2u);
    EXPECT_EQ(get(v1("humans/alice/files/" + enc("无此目录") + "?list=1"), alice).status, 404);
    // The slash is already encoded in the literal, so the server receives "..%2Fx" as one segment
    // and has to reject it after decoding.
    EXPECT_EQ(
        server->raw("PUT", v1("humans/alice/files/..%2Fx"), "x", "text/plain", createOnly).status,
        400);

    // Numbering from 100 to 159 keeps the names equally long, so text order matches number order.
    // Sixty files are enough to make the recursive search need a cursor.
    for (int i = 0; i < 60; ++i)
        server->raw("PUT", v1("humans/alice/files/bulk/f" + std::to_string(100 + i) + ".txt"), "x",
                    "text/plain", createOnly);
    std::set<std::string> paths;
    std::string cursor;
    // The cap of five pages stops the loop if the cursor never runs out. Collecting into a set
    // means a repeated entry can't make up for a skipped one: 60 bulk files plus the 2 in the
    // folder must give 62.
    for (int pages = 0; pages < 5; ++pages) {
        json page = get(v1("humans/alice/files?recursive=1" +
                           (cursor.empty() ? "" : "&cursor=" + enc(cursor))),
                        alice)
                        .body;
        for (const auto& e : page["entries"])
            paths.insert(e["path"]);
        if (!page.contains("nextKey"))
            break;
        cursor = page["nextKey"];
    }
    EXPECT_EQ(paths.size(), 62u);
    EXPECT_TRUE(paths.count("files/聊天附件/旧文件.txt"));
}
