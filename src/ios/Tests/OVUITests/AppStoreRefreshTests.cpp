/*
 * Runs the store's refresh against a loopback controller and checks what survives when a reply
 * goes wrong. Controller starts with a good reply for each path, and a test overwrites one of them
 * before or between refreshes. The table-driven test refreshes twice, so that data kept from the
 * first pass can be told from data that never arrived. The other two cover an expired account,
 * which stops the refresh, and the message history of a room that becomes archived.
 */
#include "AppStoreRefreshTests.h"

#include "LoopbackServer.h"
#include "StoreSupport.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("@zhangwei:orvanta.local");
const QString kArchivedRoom = QStringLiteral("!archived:orvanta.local");

//! A controller whose every resource loads, until a test swaps one reply.
QMap<QByteArray, QByteArray> healthyController() {
    // The workflow node N1 and the record T-1 make two tasks. Of the two attention items only the
    // unresolved one is counted, so a healthy refresh shows one.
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

// The handler holds this object's address, so a Controller must stay where it was built. The
// replies are declared before the server and so outlive it.
struct Controller {
    QMap<QByteArray, CannedReply> replies;
    LoopbackServer server;
    Controller()
        : server([this](const RecordedRequest& request) {
              return replies.value(request.path(), CannedReply{404, {}, R"({"error": "none"})"});
          }) {
        const auto bodies = healthyController();
        for (auto body = bodies.begin(); body != bodies.end(); ++body)
            replies.insert(body.key(), CannedReply{200, {}, body.value()});
    }
};

// Lets a table row name the collection it checks. The profile is no list and counts as 1 when
// present.
qsizetype countOf(const AppStore& store, const QString& field) {
    const QMap<QString, qsizetype> counts{
        {"profile", store.profile() ? 1 : 0},    {"teams", store.teams().size()},
        {"managers", store.managers().size()},   {"workers", store.workers().size()},
        {"taskIndex", store.taskIndex().size()}, {"tasks", store.tasks().size()},
        {"projects", store.projects().size()},   {"attention", store.attention().size()},
        {"archived", store.archived().size()},   {"readOnly", store.readOnly().size()},
    };
    // An unknown field gives -1, which no row expects, so a misspelt name fails the test.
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

// Reads the history back through the cache itself. The tests don't await save(), so they rely on a
// read seeing the saves issued before it.
bool cached(MessageCache& cache, const QUuid& account) {
    return awaitTask(cache.read(account, {kArchivedRoom})).contains(kArchivedRoom);
}

} // namespace

// Each row breaks one path and names the expected error lines by their beginnings, the board's
// text, and one collection with its size afterwards. A size of 0 means the old data was dropped,
// while 1 or more means some or all of it stayed.
void AppStoreRefreshTests::failureLines_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("field");
    QTest::addColumn<qsizetype>("count");

    // An empty body stands for the general error reply that failureLines() puts in.
    const QByteArray none;
    QTest::newRow("account unreachable keeps the profile")
        << QByteArray("/api/v1/me") << 500 << none << QStringList{"账号："} << QString()
        << "profile" << qsizetype(1);
    // A 403 empties the teams, while the 500 in the next row leaves the list from the first
    // refresh in place.
    QTest::newRow("teams refused are emptied")
        << QByteArray("/api/v1/teams") << 403 << none << QStringList{"团队："} << QString()
        << "teams" << qsizetype(0);
    QTest::newRow("teams failing are kept")
        << QByteArray("/api/v1/teams") << 500 << none << QStringList{"团队："} << QString()
        << "teams" << qsizetype(1);
    // Only a 401 from /api/v1/me ends the session; from here it is reported like other failures,
    // and the profile stays.
    QTest::newRow("a 401 on teams is only a line")
        << QByteArray("/api/v1/teams") << 401 << none << QStringList{"团队："} << QString()
        << "profile" << qsizetype(1);
    QTest::newRow("managers refused are emptied")
        << QByteArray("/api/v1/managers") << 403 << none << QStringList{"Manager："} << QString()
        << "managers" << qsizetype(0);
    // Unlike teams and managers, the workers survive a 403.
    QTest::newRow("workers refused are kept")
        << QByteArray("/api/v1/workers") << 403 << none << QStringList{"助手："} << QString()
        << "workers" << qsizetype(1);
    QTest::newRow("task list refused is emptied")
        << QByteArray("/api/v1/tasks") << 403 << none << QStringList{"任务列表："}
        << "没有查看任务的权限"
        << "taskIndex" << qsizetype(0);
    // Of the two tasks, T-1 came from the refused list and goes; the workflow node N1 remains.
    QTest::newRow("task list refused leaves only workflow tasks")
        << QByteArray("/api/v1/tasks") << 403 << none << QStringList{"任务列表："}
        << "没有查看任务的权限"
        << "tasks" << qsizetype(1);
    // A 200 reply can still produce a line: "complete": false is reported, yet the one record
    // received is used.
    QTest::newRow("incomplete task list")
        << QByteArray("/api/v1/tasks") << 200
        << QByteArray(R"({"tasks": [{"task_id": "T-1", "title": "t"}], "complete": false})")
        << QStringList{"部分项目的任务尚未加载"} << "部分项目的任务尚未加载"
        << "taskIndex" << qsizetype(1);
    QTest::newRow("projects refused are emptied")
        << QByteArray("/api/v1/projects") << 403 << none << QStringList{"任务看板："}
        << "没有查看任务的权限"
        << "projects" << qsizetype(0);
    // The reverse of the refused task list: N1 goes with its project and the record T-1 remains.
    QTest::newRow("projects refused leave the task records only")
        << QByteArray("/api/v1/projects") << 403 << none << QStringList{"任务看板："}
        << "没有查看任务的权限"
        << "tasks" << qsizetype(1);
    // Attention is fetched per project, so without projects none is left.
    QTest::newRow("projects refused empty the attention")
        << QByteArray("/api/v1/projects") << 403 << none << QStringList{"任务看板："}
        << "没有查看任务的权限"
        << "attention" << qsizetype(0);
    // A 503 says nothing about permission, so both tasks stay and the board asks for a retry
    // instead of naming a missing right.
    QTest::newRow("projects unreachable keep the board")
        << QByteArray("/api/v1/projects") << 503 << none << QStringList{"任务看板："}
        << "任务加载失败，请刷新重试"
        << "tasks" << qsizetype(2);
    QTest::newRow("workflow busy keeps that project's tasks")
        << QByteArray("/api/v1/projects/P/workflow") << 503 << none << QStringList{"任务 P："}
        << "任务加载失败，请刷新重试"
        << "tasks" << qsizetype(2);
    // The refusal reaches only the tasks drawn from this workflow: N1 goes and T-1 stays, which
    // leaves 1.
    QTest::newRow("workflow refused drops that project's tasks")
        << QByteArray("/api/v1/projects/P/workflow") << 403 << none << QStringList{"任务 P："}
        << "没有查看任务的权限"
        << "tasks" << qsizetype(1);
    // Attention is not kept over a failure, even a 500, and the board text stays empty because the
    // tasks themselves loaded.
    QTest::newRow("attention failing")
        << QByteArray("/api/v1/projects/P/attention") << 500 << none << QStringList{"待办 P："}
        << QString() << "attention" << qsizetype(0);
    QTest::newRow("archive failing keeps the list")
        << QByteArray("/api/v1/task-rooms/archived") << 500 << none << QStringList{"归档："}
        << QString() << "archived" << qsizetype(1);
    // If a failed archive request cleared this set, an archived room would look writable again.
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
    // This first, healthy pass fills the store. Without it a count of 0 could mean "never loaded"
    // rather than "dropped".
    awaitTask(store->refresh());
    QCOMPARE(store->resourceErrors(), QStringList());
    QCOMPARE(store->tasks().size(), 2); // the workflow node and the task record
    QCOMPARE(store->attention().size(), 1);

    // Only this path changes, so each difference after the next refresh comes from it.
    controller.replies[path] =
        CannedReply{status, {}, body.isEmpty() ? QByteArray(R"({"error": "boom"})") : body};
    awaitTask(store->refresh());
    // The number of lines must match too, which shows that one failed resource does not make
    // others report errors.
    QCOMPARE(store->resourceErrors().size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(store->resourceErrors()[i].startsWith(lines[i]),
                 qPrintable(store->resourceErrors()[i]));
    QCOMPARE(store->boardErrorText(), board);
    QCOMPARE(countOf(*store.store, field), count);
    // The archive has an error of its own beside the shared lines, set only in the rows that break
    // the archive path.
    QCOMPARE(store->archiveError().has_value(), path.endsWith("archived"));
    QVERIFY(store->session());
    // A partly failed refresh still counts as done and keeps the person signed in.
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
    // One request in all: the account is asked for first, and after its 401 nothing else is sent.
    QCOMPARE(controller.server.requests().size(), 1);
    QVERIFY(!store->refreshed());
    // The expiry is told once, through error(), and not repeated as a resource line.
    QVERIFY(store->resourceErrors().isEmpty());
}

void AppStoreRefreshTests::newlyArchivedRoomLosesItsHistoryOnce() {
    Controller controller;
    // Declared before the store, so the folder is removed only after the cache using it is gone.
    QTemporaryDir folder;
    const AccountSession session = sessionFor(kUser, controller.server.address());
    TestStore store(session, std::make_unique<MessageCache>(folder.path()));
    MessageCache& cache = *store->messageCache();
    cache.save(roomWithMessage(kArchivedRoom), session.id(), true);
    QVERIFY(cached(cache, session.id()));
    awaitTask(store->refresh());
    // The room was not read-only before this refresh, and that change is what removes its history.
    QCOMPARE(store->readOnly(), QSet<QString>{kArchivedRoom});
    QVERIFY(!cached(cache, session.id()));

    // Already read-only: a history written since stays.
    cache.save(roomWithMessage(kArchivedRoom), session.id(), true);
    awaitTask(store->refresh());
    QVERIFY(cached(cache, session.id()));
}

QTEST_GUILESS_MAIN(AppStoreRefreshTests)
