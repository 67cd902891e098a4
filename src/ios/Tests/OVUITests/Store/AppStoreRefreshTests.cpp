/*
 * Checks what an AppStore refresh keeps, empties and reports when a controller resource fails, and
 * how it derives task progress and the links between rooms and tasks. Controller answers each path
 * from a table of canned replies. The table-driven tests refresh once with healthy replies, swap
 * one of them and refresh again, so that data kept from the first pass can be told from data that
 * was dropped. linkTasks swaps in a task list and a workflow that name rooms, on which the
 * progress, unread and reset tests build.
 */
#include "AppStoreRefreshTests.h"

#include "LoopbackServer.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("@zhangwei:orvanta.local");
const QString kArchivedRoom = QStringLiteral("!archived:orvanta.local");

//! A controller whose every resource loads, until a test swaps one reply.
QMap<QByteArray, QByteArray> healthyController() {
    // The expected counts come from these bodies: workflow node N1 and task record T-1 make two
    // board tasks, and of the two attention items only the unresolved one counts.
    return {
        {"/api/v1/me", R"({"name": "zhangwei", "permissionLevel": 1})"},
        {"/api/v1/teams", R"({"teams": [{"name": "dev"}]})"},
        {"/api/v1/managers", R"({"managers": [{"name": "default"}]})"},
        {"/api/v1/workers", R"({"workers": [{"name": "frontend"}]})"},
        {"/api/v1/tasks", R"({"tasks": [{"task_id": "T-1", "title": "t"}], "complete": true})"},
        {"/api/v1/projects",
         R"({"projects": [{"project_id": "P", "title": "P", "status": "active", "team_id": "dev"}]})"},
        {"/api/v1/projects/P/workflow",
         R"({"project_id": "P", "title": "P", "status": "active", "team_id": "dev",
             "nodes": [{"id": "N1", "name": "n", "status": "running"}]})"},
        {"/api/v1/projects/P/attention",
         R"({"items": [{"task_id": "T-1", "task_title": "t", "kind": "question",
                        "question": "q", "resolved": false},
                       {"task_id": "T-1", "task_title": "t", "kind": "question",
                        "question": "old", "resolved": true}]})"},
        {"/api/v1/task-rooms/archived", R"({"rooms": [{"room_id": "!archived:orvanta.local"}]})"},
    };
}

struct Controller {
    // The handler looks replies up on each request, so a swapped entry counts from the next
    // request on. Declared before server because the handler reads it.
    QMap<QByteArray, CannedReply> replies;
    LoopbackServer server;
    Controller()
        : server([this](const RecordedRequest& request) {
              return replies.value(request.path(), CannedReply{404, {}, R"({"error": "none"})"});
          }) {
        // Filling the table after the server is built is early enough, as no store knows the
        // address yet.
        const auto bodies = healthyController();
        for (auto body = bodies.begin(); body != bodies.end(); ++body)
            replies.insert(body.key(), CannedReply{200, {}, body.value()});
    }
};

// Lets a data row name the part of the store it checks. The profile counts as 0 or 1, and an
// unknown name gives -1, which no row expects, so a misspelled field fails.
qsizetype countOf(const AppStore& store, const QString& field) {
    const QMap<QString, qsizetype> counts{
        {"profile", store.profile() ? 1 : 0},    {"teams", store.teams().size()},
        {"managers", store.managers().size()},   {"workers", store.workers().size()},
        {"taskIndex", store.taskIndex().size()}, {"tasks", store.tasks().size()},
        {"projects", store.projects().size()},   {"attention", store.attention().size()},
        {"archived", store.archived().size()},   {"readOnly", store.readOnly().size()},
    };
    return counts.value(field, -1);
}

//! A room with one message, so that the cache keeps a file for it.
ChatRoom roomWithMessage(const QString& id) {
    ChatRoom room(id);
    MatrixEvent event;
    event.event_id = QStringLiteral("$kept");
    event.sender = kUser;
    event.type = QStringLiteral("m.room.message");
    event.origin_server_ts = 1'700'000'000'000.0;
    event.content = {{"msgtype", "m.text"}, {"body", "kept"}};
    room.ingest({event});
    return room;
}

// Asks the cache for this one room and account; a room without stored history is expected to be
// absent from the answer.
bool cached(MessageCache& cache, const QUuid& account) {
    return awaitTask(cache.read(account, {kArchivedRoom})).contains(kArchivedRoom);
}

} // namespace

// Each row swaps the reply of one path. The lines are beginnings of the expected error lines,
// board is the whole board text, and count is the size that field must have afterwards. An empty
// body is replaced by a generic error object in the test.
void AppStoreRefreshTests::failureLines_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("field");
    QTest::addColumn<qsizetype>("count");

    const QByteArray none;
    QTest::newRow("account unreachable keeps the profile")
        << QByteArray("/api/v1/me") << 500 << none << QStringList{"账号："} << QString()
        << "profile" << qsizetype(1);
    // Together with the next row this shows the rule for teams: a refusal (403) empties the list,
    // while a server failure (500) keeps the last known one.
    QTest::newRow("teams refused are emptied")
        << QByteArray("/api/v1/teams") << 403 << none << QStringList{"团队："} << QString()
        << "teams" << qsizetype(0);
    QTest::newRow("teams failing are kept")
        << QByteArray("/api/v1/teams") << 500 << none << QStringList{"团队："} << QString()
        << "teams" << qsizetype(1);
    // Only a 401 on the account path ends the session; accountExpiryEndsTheRefresh covers that
    // case.
    QTest::newRow("a 401 on teams is only a line")
        << QByteArray("/api/v1/teams") << 401 << none << QStringList{"团队："} << QString()
        << "profile" << qsizetype(1);
    QTest::newRow("managers refused are emptied")
        << QByteArray("/api/v1/managers") << 403 << none << QStringList{"Manager："} << QString()
        << "managers" << qsizetype(0);
    // Unlike teams and managers, workers stay in the store even when refused.
    QTest::newRow("workers refused are kept")
        << QByteArray("/api/v1/workers") << 403 << none << QStringList{"助手："} << QString()
        << "workers" << qsizetype(1);
    QTest::newRow("task list refused is emptied")
        << QByteArray("/api/v1/tasks") << 403 << none << QStringList{"任务列表："}
        << "没有查看任务的权限"
        << "taskIndex" << qsizetype(0);
    // Of the two board tasks the record T-1 goes and the workflow node N1 stays, hence one.
    QTest::newRow("task list refused leaves only workflow tasks")
        << QByteArray("/api/v1/tasks") << 403 << none << QStringList{"任务列表："}
        << "没有查看任务的权限"
        << "tasks" << qsizetype(1);
    // A successful reply can still produce an error line: the records it carries are taken over,
    // but the list is reported as partial.
    QTest::newRow("incomplete task list")
        << QByteArray("/api/v1/tasks") << 200
        << QByteArray(R"({"tasks": [{"task_id": "T-1", "title": "t"}], "complete": false})")
        << QStringList{"部分项目的任务尚未加载"} << "部分项目的任务尚未加载"
        << "taskIndex" << qsizetype(1);
    QTest::newRow("projects refused are emptied")
        << QByteArray("/api/v1/projects") << 403 << none << QStringList{"任务看板："}
        << "没有查看任务的权限"
        << "projects" << qsizetype(0);
    // The reverse of the refused task list: node N1 goes with its project and the record T-1
    // stays.
    QTest::newRow("projects refused leave the task records only")
        << QByteArray("/api/v1/projects") << 403 << none << QStringList{"任务看板："}
        << "没有查看任务的权限"
        << "tasks" << qsizetype(1);
    // Attention is loaded per project, so it cannot outlast a refused project list.
    QTest::newRow("projects refused empty the attention")
        << QByteArray("/api/v1/projects") << 403 << none << QStringList{"任务看板："}
        << "没有查看任务的权限"
        << "attention" << qsizetype(0);
    QTest::newRow("projects unreachable keep the board")
        << QByteArray("/api/v1/projects") << 503 << none << QStringList{"任务看板："}
        << "任务加载失败，请刷新重试"
        << "tasks" << qsizetype(2);
    QTest::newRow("workflow busy keeps that project's tasks")
        << QByteArray("/api/v1/projects/P/workflow") << 503 << none << QStringList{"任务 P："}
        << "任务加载失败，请刷新重试"
        << "tasks" << qsizetype(2);
    // A refusal removes N1 and leaves T-1, whereas the busy workflow in the row above keeps both.
    QTest::newRow("workflow refused drops that project's tasks")
        << QByteArray("/api/v1/projects/P/workflow") << 403 << none << QStringList{"任务 P："}
        << "没有查看任务的权限"
        << "tasks" << qsizetype(1);
    // Attention is not carried over from the last refresh: even a 500 leaves it empty, and the
    // board text stays empty too.
    QTest::newRow("attention failing")
        << QByteArray("/api/v1/projects/P/attention") << 500 << none << QStringList{"待办 P："}
        << QString() << "attention" << qsizetype(0);
    QTest::newRow("archive failing keeps the list")
        << QByteArray("/api/v1/task-rooms/archived") << 500 << none << QStringList{"归档："}
        << QString() << "archived" << qsizetype(1);
    // The read-only rooms must survive as well, or an archived room would become writable after a
    // passing failure.
    QTest::newRow("archive failing keeps the read-only rooms")
        << QByteArray("/api/v1/task-rooms/archived") << 500 << none << QStringList{"归档："}
        << QString() << "readOnly" << qsizetype(1);
}

void AppStoreRefreshTests::failureLines() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, lines);
    QFETCH(QString, board);
    QFETCH(QString, field);
    QFETCH(qsizetype, count);

    Controller controller;
    TestStore store(sessionFor(kUser, controller.server.address()));
    // The healthy pass fills the fields; without it, "kept" and "never loaded" would look the
    // same.
    awaitTask(store->refresh());
    QCOMPARE(store->resourceErrors(), QStringList());
    QCOMPARE(store->tasks().size(), 2); // the workflow node and the task record
    QCOMPARE(store->attention().size(), 1);

    // Replaces one entry only, so the other resources load again and the error lines can come from
    // this path alone.
    controller.replies[path] =
        CannedReply{status, {}, body.isEmpty() ? QByteArray(R"({"error": "boom"})") : body};
    awaitTask(store->refresh());
    // The sizes are compared first because a mismatch leaves the test, which keeps the index below
    // within resourceErrors.
    QCOMPARE(store->resourceErrors().size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(store->resourceErrors()[i].startsWith(lines[i]),
                 qPrintable(store->resourceErrors()[i]));
    QCOMPARE(store->boardErrorText(), board);
    QCOMPARE(countOf(*store.store, field), count);
    // The archive failure is also exposed on its own, and for no other path.
    QCOMPARE(store->archiveError().has_value(), path.endsWith("archived"));
    // A partial failure still finishes the refresh: the session stays, refreshed is set and
    // loading is cleared.
    QVERIFY(store->session());
    QVERIFY(store->refreshed());
    QVERIFY(!store->loading());
}

void AppStoreRefreshTests::accountExpiryEndsTheRefresh() {
    Controller controller;
    controller.replies["/api/v1/me"] = CannedReply{401, {}, R"({"error": "expired"})"};
    TestStore store(sessionFor(kUser, controller.server.address()));
    awaitTask(store->refresh());
    QVERIFY(!store->session());
    QCOMPARE(store->error(), std::optional<QString>("登录已过期，请重新登录。"));
    // The account is asked first and its 401 stops the refresh, so no other resource is requested.
    QCOMPARE(controller.server.requests().size(), 1);
    QVERIFY(!store->refreshed());
    QVERIFY(store->resourceErrors().isEmpty());
}

void AppStoreRefreshTests::newlyArchivedRoomLosesItsHistoryOnce() {
    Controller controller;
    QTemporaryDir folder;
    const AccountSession session = sessionFor(kUser, controller.server.address());
    TestStore store(session, std::make_unique<MessageCache>(folder.path()));
    // The test works on the store's own cache, so it sees what the refresh deletes there.
    MessageCache& cache = *store->messageCache();
    cache.save(roomWithMessage(kArchivedRoom), session.id(), true);
    // Proves the history was there, so that its absence after the refresh means something.
    QVERIFY(cached(cache, session.id()));
    awaitTask(store->refresh());
    // The archive reply names this room, which makes it read-only for the first time; that
    // transition deletes its history.
    QCOMPARE(store->readOnly(), QSet<QString>{kArchivedRoom});
    QVERIFY(!cached(cache, session.id()));

    // Already read-only: a history written since stays.
    cache.save(roomWithMessage(kArchivedRoom), session.id(), true);
    awaitTask(store->refresh());
    QVERIFY(cached(cache, session.id()));
}

namespace {

// A main task T-1 asked from room "!ask" with two nodes, one of them blocked; the workflow of
// project P replies to room "!wf".
QByteArray taskList(const QByteArray& second = "blocked", const QByteArray& complete = "true") {
    // The literal is cut so that second lands between quotes as a status, while complete stays
    // bare and becomes a JSON boolean. With the defaults one of the two execution tasks is
    // completed; with "completed" both are.
    return R"({"tasks": [
        {"task_id": "T-1", "main_task_id": "T-1", "team_id": "dev", "project_id": "P",
         "title": "t", "status": "running", "source_room_id": "room:!ask"},
        {"task_id": "E-1", "task_kind": "execution", "main_task_id": "T-1", "team_id": "dev",
         "project_id": "P", "title": "one", "status": "completed"},
        {"task_id": "E-2", "task_kind": "execution", "main_task_id": "T-1", "team_id": "dev",
         "project_id": "P", "title": "two", "status": ")" +
           second + R"("}], "complete": )" + complete + "}";
}

// The room id has no "room:" prefix here, unlike the one in taskList; both forms must lead to a
// plain room id.
const QByteArray kLinkedWorkflow = R"({"project_id": "P", "title": "P", "status": "active",
    "team_id": "dev", "source_room_id": "!wf",
    "nodes": [{"id": "N1", "name": "n", "status": "running"}]})";

//! A controller whose task list and workflow link tasks to rooms.
void linkTasks(Controller& controller) {
    // The project list stays as healthyController wrote it, since project P is what leads the
    // refresh to this workflow.
    controller.replies["/api/v1/tasks"] = CannedReply{200, {}, taskList()};
    controller.replies["/api/v1/projects/P/workflow"] = CannedReply{200, {}, kLinkedWorkflow};
}

// Writes one line per room, such as "!wf: dev/P/N1". The keys within a room are sorted, so the
// comparison does not depend on the order of the set; the lines follow the order of byRoom.
QStringList roomLinks(const AppStore& store) {
    QStringList lines;
    const auto& byRoom = store.conversationTasks().byRoom;
    for (auto room = byRoom.cbegin(); room != byRoom.cend(); ++room) {
        QStringList keys = room.value().values();
        keys.sort();
        lines.append(room.key() + QStringLiteral(": ") + keys.join(u' '));
    }
    return lines;
}

} // namespace

void AppStoreRefreshTests::fillsTaskProgressAndRoomTasks() {
    Controller controller;
    linkTasks(controller);
    TestStore store(sessionFor(kUser, controller.server.address()));
    // Both spies exist before the first refresh, so their counts include it.
    QSignalSpy progressChanged(store.store.get(), &AppStore::taskProgressChanged);
    QSignalSpy recordChanged(store.store.get(), &AppStore::conversationTasksChanged);
    awaitTask(store->refresh());

    // The key is built from team, project and main task; the two execution tasks get no entry of
    // their own.
    QCOMPARE(store->taskProgress().keys(), QStringList{"dev/P/T-1"});
    // E-1 is completed and E-2 blocked, which gives 1 of 2 with "two" as the current step.
    const TaskProgress progress = store->taskProgress().value("dev/P/T-1");
    QCOMPARE(progress.completed, qint64(1));
    QCOMPARE(progress.total, qint64(2));
    QCOMPARE(progress.current->title, QString("two"));
    QCOMPARE(progressChanged.count(), 1);
    QCOMPARE(roomLinks(*store.store), QStringList({"!ask: dev/P/T-1", "!wf: dev/P/N1"}));
    QCOMPARE(recordChanged.count(), 1); // one in-place update per refresh
    // The first refresh only sets the state to compare with: E-1 is already completed, yet nothing
    // is unread.
    QVERIFY(store->conversationTasks().unread().isEmpty());

    // The blocked node finishes: the task's room shows an unseen change.
    controller.replies["/api/v1/tasks"] = CannedReply{200, {}, taskList("completed")};
    awaitTask(store->refresh());
    QCOMPARE(store->taskProgress().value("dev/P/T-1").completed, qint64(2));
    // Only the room of T-1 is marked, as node N1 behind "!wf" did not change.
    QCOMPARE(store->conversationTasks().unread(), QSet<QString>{"!ask"});
    QCOMPARE(recordChanged.count(), 2);
}

void AppStoreRefreshTests::taskListDecidesTheProgress_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("kept");

    QTest::newRow("refused empties it") << 403 << QByteArray(R"({"error": "no"})") << false;
    QTest::newRow("incomplete empties it") << 200 << taskList("blocked", "false") << false;
    // Cutting the field out of the body shows that a list saying nothing about completeness is
    // treated like an incomplete one.
    QTest::newRow("completeness absent empties it")
        << 200 << taskList().replace(R"(, "complete": true)", "") << false;
    QTest::newRow("a failure keeps it") << 500 << QByteArray(R"({"error": "boom"})") << true;
}

void AppStoreRefreshTests::taskListDecidesTheProgress() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, kept);

    Controller controller;
    linkTasks(controller);
    TestStore store(sessionFor(kUser, controller.server.address()));
    awaitTask(store->refresh());
    QCOMPARE(store->taskProgress().size(), 1);

    controller.replies["/api/v1/tasks"] = CannedReply{status, {}, body};
    // Created after the first refresh, so it counts only what the swapped reply causes.
    QSignalSpy progressChanged(store.store.get(), &AppStore::taskProgressChanged);
    awaitTask(store->refresh());
    QCOMPARE(store->taskProgress().size(), kept ? 1 : 0);
    // Emptying the progress is announced once; progress kept after a 500 is unchanged and sends no
    // signal.
    QCOMPARE(progressChanged.count(), status == 500 ? 0 : 1);
}

// Each row leaves the refresh incomplete in a different place; in the first, the task list that
// carries the change is itself the partial one.
void AppStoreRefreshTests::incompleteRefreshMarksNothing_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("incomplete task list")
        << QByteArray("/api/v1/tasks") << 200 << taskList("completed", "false");
    QTest::newRow("busy workflow")
        << QByteArray("/api/v1/projects/P/workflow") << 503 << QByteArray(R"({"error": "busy"})");
    QTest::newRow("projects unreachable")
        << QByteArray("/api/v1/projects") << 500 << QByteArray(R"({"error": "boom"})");
    QTest::newRow("archive failing")
        << QByteArray("/api/v1/task-rooms/archived") << 500 << QByteArray(R"({"error": "boom"})");
}

void AppStoreRefreshTests::incompleteRefreshMarksNothing() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    Controller controller;
    linkTasks(controller);
    TestStore store(sessionFor(kUser, controller.server.address()));
    awaitTask(store->refresh());

    // The node finishes while part of the refresh fails: nothing is marked yet.
    controller.replies["/api/v1/tasks"] = CannedReply{200, {}, taskList("completed")};
    // Saved after the task list was switched to "completed". In the row that replaces the task
    // list itself, restoring this reply therefore still delivers the finished node.
    const CannedReply healthy = controller.replies[path];
    controller.replies[path] = CannedReply{status, {}, body};
    awaitTask(store->refresh());
    // Confirms that the refresh really was incomplete, so the empty unread set below is not
    // accidental.
    QVERIFY(!store->resourceErrors().isEmpty());
    QVERIFY(store->conversationTasks().unread().isEmpty());

    // The next complete refresh marks the change.
    controller.replies[path] = healthy;
    // The change is still measured against the first refresh. If the incomplete one had become the
    // basis for comparison, the finished node would look unchanged now and "!ask" would not be
    // marked.
    awaitTask(store->refresh());
    QCOMPARE(store->resourceErrors(), QStringList());
    QCOMPARE(store->conversationTasks().unread(), QSet<QString>{"!ask"});
}

// The same rule at two levels: a busy or unreachable resource keeps the links from the last
// refresh, while a refusal removes them.
void AppStoreRefreshTests::failedWorkflowKeepsRoomLinks_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("kept");

    QTest::newRow("busy workflow") << QByteArray("/api/v1/projects/P/workflow") << 503 << true;
    QTest::newRow("refused workflow") << QByteArray("/api/v1/projects/P/workflow") << 403 << false;
    QTest::newRow("projects unreachable") << QByteArray("/api/v1/projects") << 502 << true;
    QTest::newRow("projects refused") << QByteArray("/api/v1/projects") << 403 << false;
}

void AppStoreRefreshTests::failedWorkflowKeepsRoomLinks() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(bool, kept);

    Controller controller;
    linkTasks(controller);
    TestStore store(sessionFor(kUser, controller.server.address()));
    awaitTask(store->refresh());
    QVERIFY(store->conversationTasks().byRoom.contains("!wf"));

    controller.replies[path] = CannedReply{status, {}, R"({"error": "boom"})"};
    awaitTask(store->refresh());
    // Asking through value gives an empty set when the whole room entry is gone, so the same check
    // serves both outcomes.
    QCOMPARE(store->conversationTasks().byRoom.value("!wf").contains("dev/P/N1"), kept);
    QCOMPARE(store->conversationTasks().workflowRooms.contains("!wf"), kept);
    // This link comes from the task list, which still loads, so a workflow or project failure must
    // not touch it.
    QVERIFY(store->conversationTasks().byRoom.contains("!ask"));
}

void AppStoreRefreshTests::resetEmptiesTheTaskFields() {
    Controller controller;
    linkTasks(controller);
    TestStore store(sessionFor(kUser, controller.server.address()));
    awaitTask(store->refresh());
    // Both objects get values that differ from the default, so that being equal to a default
    // object after the reset proves they were cleared.
    TaskBoardFilter board;
    board.byProject = true;
    board.setSearch(QStringLiteral("报告"));
    ArtifactSelection artifacts;
    artifacts.chooseTeam(QStringLiteral("dev"));
    artifacts.openProject(QStringLiteral("dev/P"));

    // Screens write the board filter and the selection; every write announces, equal or not.
    QSignalSpy boardChanged(store.store.get(), &AppStore::boardChanged);
    // The board is written twice with the same value and counts two signals; the selection is
    // written once.
    QSignalSpy artifactsChanged(store.store.get(), &AppStore::artifactsChanged);
    store->setBoard(board);
    store->setBoard(board);
    store->setArtifacts(artifacts);
    QCOMPARE(boardChanged.count(), 2);
    QCOMPARE(artifactsChanged.count(), 1);
    QCOMPARE(store->board(), board);

    // These spies start just before the reset and therefore count it alone.
    QSignalSpy progressChanged(store.store.get(), &AppStore::taskProgressChanged);
    QSignalSpy recordChanged(store.store.get(), &AppStore::conversationTasksChanged);
    store->reset();
    QVERIFY(store->taskProgress().isEmpty());
    QCOMPARE(store->conversationTasks(), ConversationTasks());
    QCOMPARE(store->board(), TaskBoardFilter());
    QCOMPARE(store->artifacts(), ArtifactSelection());
    QCOMPARE(progressChanged.count(), 1);
    QCOMPARE(recordChanged.count(), 1);
    // The two earlier writes plus one from the reset; for the artifacts it is one plus one.
    QCOMPARE(boardChanged.count(), 3);
    QCOMPARE(artifactsChanged.count(), 2);
}

QTEST_GUILESS_MAIN(AppStoreRefreshTests)
