/*
 * Tests the task detail from its pure text rules up to complete loads. Values such as durations,
 * labels and dependency names are checked on TaskOverview directly, without a server. The loading
 * tests use Screen, which connects a store and a view model to a loopback server; setting the task
 * key starts the requests for snapshot, metadata and files, in that order, and a test waits for
 * loading to end before it looks at the result. The fixtures give the board task and the snapshot
 * different titles, so a title tells which source is on display.
 */
#include "TaskDetailViewModelTests.h"

#include "LoopbackServer.h"
#include "Support/StoreSupport.h"
#include "TaskDetail/TaskDetailViewModel.h"
#include "TaskDetail/TaskOverview.h"
#include "JSON/JSONDecoding.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The id joins team, project and task, and is the key a test passes to setTaskKey(): "T" becomes
// dev/P/T.
BoardTask boardTask(const QString& id, const QString& status = u"in_progress"_s) {
    BoardTask made;
    made.id = u"dev/P/"_s + id;
    made.taskID = id;
    made.projectID = u"P"_s;
    made.teamID = u"dev"_s;
    made.title = u"看板标题 "_s + id;
    made.projectTitle = u"登录改版"_s;
    made.status = status;
    made.assignee = u"leader:h"_s;
    made.roomID = u"!room:h"_s;
    return made;
}

TaskRecord record(const QString& id, const QString& team, const QString& project) {
    TaskRecord made;
    made.task_id = id;
    made.team_id = team;
    made.project_id = project;
    return made;
}

JSONObject object(const QByteArray& json) {
    return decodeJSON<JSONObject>(json);
}

CannedReply json(const QByteArray& body, int status = 200) {
    return {status, {{"Content-Type", "application/json"}}, body};
}

//! The controller of one or more tasks: a snapshot with two nodes, its metadata and one file.
CannedReply controller(const RecordedRequest& request) {
    // The leading slash yields an empty first part, so /api/v1/tasks/T/meta splits into six parts
    // with "tasks" at 3, the id at 4 and "meta" at 5.
    const QList<QByteArray> parts = request.path().split('/');
    // /api/v1/tasks/<id>[/meta|/files]
    if (parts.size() < 5 || parts.at(3) != "tasks")
        return json(R"({"error":"nothing here"})", 404);
    // The id from the path is written into every reply below, so one handler can serve T and U
    // with distinguishable content.
    const QByteArray id = parts.at(4);
    const QByteArray part = parts.size() > 5 ? parts.at(5) : QByteArray();
    if (part == "meta")
        return json(R"({"task_id":")" + id + R"(","team_id":"dev","project_id":"P",
                    "source_room_id":"!source:h","result_path":"out/)" +
                    id + R"(.md"})");
    if (part == "files")
        return json(R"({"taskId":")" + id + R"(","files":[{"name":"listed.md","size":3}]})");
    // The nodes' tasks are named after the requested one, T-1 and T-2 for T. The second depends on
    // the first, and the single artifact belongs to the first, which is how a file row can be
    // traced to the node titled 甲.
    return json(R"({"task":{"id":")" + id + R"(","team":"dev","projectId":"P","title":"快照 )" +
                id + R"(","status":"in_progress","originEventId":"$origin",
                "nodes":[{"id":"n1","taskId":")" +
                id + R"(-1","title":"甲","status":"completed"},
                         {"id":"n2","taskId":")" +
                id + R"(-2","title":"乙","status":"pending",
                          "dependsOn":[")" +
                id + R"(-1"]}],
                "artifacts":[{"taskId":")" +
                id + R"(-1","name":"from-node.md"}]}})");
}

// The store needs the server's address when it is built, so the server has to be declared before
// it. The constructor leaves the key unset: a test can still change the handler or set an entry
// node before open() starts the load.
struct Screen {
    LoopbackServer server;
    TestStore store;
    TaskDetailViewModel detail;

    explicit Screen(QList<BoardTask> tasks = {boardTask(u"T"_s)})
        : store(sessionFor(u"@me:h"_s, server.address())) {
        server.setHandler(controller);
        store->setTasks(std::move(tasks));
        detail.setStore(store.store.get());
    }
    void open(const QString& key) {
        detail.setTaskKey(key);
        QTRY_VERIFY(!detail.loading());
    }
    QStringList requested() const {
        // Paths come without their query and accumulate over the life of the screen, so a second
        // load is found behind the three requests of the first.
        QStringList paths;
        for (const RecordedRequest& request : server.requests())
            paths.append(QString::fromUtf8(request.path()));
        return paths;
    }
};

} // namespace

// The match is exact: "Completed" with a capital is an unknown status. A revision shares the tone
// of a running task and differs in its label alone.
void TaskDetailViewModelTests::stageColours_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("tone");
    QTest::addColumn<QString>("label");
    QTest::newRow("in progress") << u"in_progress"_s << u"running"_s << u"进行中"_s;
    QTest::newRow("submitted") << u"submitted"_s << u"waiting"_s << u"待验收"_s;
    QTest::newRow("completed") << u"completed"_s << u"success"_s << u"已完成"_s;
    QTest::newRow("revision keeps its stage") << u"revision"_s << u"running"_s << u"需修订"_s;
    QTest::newRow("failed") << u"failed"_s << u"danger"_s << u"失败"_s;
    QTest::newRow("pending") << u"pending"_s << u"muted"_s << u"待开始"_s;
    QTest::newRow("cancelled") << u"cancelled"_s << u"muted"_s << u"已取消"_s;
    QTest::newRow("empty") << QString() << u"muted"_s << u"未知状态"_s;
    QTest::newRow("unknown") << u"Completed"_s << u"muted"_s << u"未知状态"_s;
}

// Nothing is awaited after the key is set, so tone and label must already follow from the board
// task.
void TaskDetailViewModelTests::stageColours() {
    QFETCH(QString, status);
    QFETCH(QString, tone);
    QFETCH(QString, label);
    TestStore store(sessionFor(u"@me:h"_s));
    store->setTasks({boardTask(u"T"_s, status)});
    TaskDetailViewModel detail;
    detail.setStore(store.store.get());
    detail.setTaskKey(u"dev/P/T"_s);
    QCOMPARE(detail.statusTone(), tone);
    QCOMPARE(detail.statusLabel(), label);
}

// Hours are neither padded nor wrapped at a day's or a digit's end, minutes and seconds always
// take two digits: 307 is 5 * 60 + 7, and 36059 is ten hours and 59 seconds.
void TaskDetailViewModelTests::durations_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0:00:00"_s;
    QTest::newRow("minutes") << qint64(307) << u"0:05:07"_s;
    QTest::newRow("hours") << qint64(3661) << u"1:01:01"_s;
    QTest::newRow("many hours") << qint64(36000 + 59) << u"10:00:59"_s;
}

void TaskDetailViewModelTests::durations() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(TaskOverview::hoursMinutesSeconds(seconds), text);
}

// Timestamps may be ISO texts or numbers in milliseconds: 3601000 - 1000 is 3600 seconds, one
// hour. Equal times are a valid run of zero, while a completion before the start, a missing one or
// an unreadable text gives no run time.
void TaskDetailViewModelTests::runTime_data() {
    QTest::addColumn<QByteArray>("meta");
    QTest::addColumn<QString>("shown");
    QTest::newRow("iso texts") << QByteArray(R"({"created_at":"2026-12-01T09:00:00Z",
        "completed_at":"2026-12-01T09:05:07Z"})")
                               << u"0:05:07"_s;
    QTest::newRow("milliseconds") << QByteArray(R"({"created_at":1000,"completed_at":3601000})")
                                  << u"1:00:00"_s;
    QTest::newRow("equal") << QByteArray(R"({"created_at":5000,"completed_at":5000})")
                           << u"0:00:00"_s;
    QTest::newRow("completed first")
        << QByteArray(R"({"created_at":9000,"completed_at":5000})") << QString();
    QTest::newRow("no completion") << QByteArray(R"({"created_at":5000})") << QString();
    QTest::newRow("unreadable") << QByteArray(R"({"created_at":"soon","completed_at":5000})")
                                << QString();
}

void TaskDetailViewModelTests::runTime() {
    QFETCH(QByteArray, meta);
    QFETCH(QString, shown);
    // A missing run time is compared as an empty text, which keeps the expected column a plain
    // string.
    QCOMPARE(TaskOverview::runTime(object(meta)).value_or(QString()), shown);
}

void TaskDetailViewModelTests::overviewTexts_data() {
    QTest::addColumn<QByteArray>("snapshot");
    QTest::addColumn<QByteArray>("meta");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("progress");
    // No snapshot: the metadata's texts, then the board task's summary.
    QTest::newRow("no snapshot") << QByteArray() << QByteArray(R"({"summary":"元数据结果"})")
                                 << u"任务信息"_s << u"元数据结果"_s << QString() << QString();
    QTest::newRow("metadata spec")
        << QByteArray() << QByteArray(R"({"spec":"说明","result_status":"BLOCKED"})")
        << u"任务说明"_s << u"看板摘要"_s << u"阻塞"_s << QString();
    // A summary that is present but empty still wins over the metadata and the board. The row
    // below has no summary in its snapshot at all, and there the board's text is used.
    QTest::newRow("empty snapshot summary hides it")
        << QByteArray(R"({"id":"T","summary":"","resultStatus":"SUCCESS_WITH_NOTES"})")
        << QByteArray(R"({"summary":"元数据结果"})") << u"任务信息"_s << QString()
        << u"成功（附注）"_s << QString();
    // A result status without a translation is shown as it was sent. One of the two nodes is
    // completed, hence 1 / 2.
    QTest::newRow("unknown result as sent")
        << QByteArray(R"({"id":"T","spec":"快照说明","resultStatus":"PARTIAL",
            "nodes":[{"id":"a","taskId":"a","status":"completed"},
                     {"id":"b","taskId":"b","status":"in_progress","title":"写代码"}]})")
        << QByteArray("{}") << u"任务说明"_s << u"看板摘要"_s << u"PARTIAL"_s
        << u"子任务 · 1 / 2"_s;
}

void TaskDetailViewModelTests::overviewTexts() {
    QFETCH(QByteArray, snapshot);
    QFETCH(QByteArray, meta);
    QFETCH(QString, label);
    QFETCH(QString, summary);
    QFETCH(QString, result);
    QFETCH(QString, progress);
    TaskDetailState state;
    state.task = boardTask(u"T"_s);
    state.task.summary = u"看板摘要"_s;
    // An empty column means that no snapshot was loaded, which is a different state from a
    // snapshot without texts.
    if (!snapshot.isEmpty())
        state.snapshot = decodeJSON<TaskSnapshot::Detail>(snapshot);
    state.meta = object(meta);
    const TaskOverview overview = TaskOverview::make(state, {});
    QCOMPARE(overview.descriptionLabel, label);
    QCOMPARE(overview.summary, summary);
    QCOMPARE(overview.result, result);
    QCOMPARE(overview.progressTitle, progress);
    // The flag and the title must agree: a row without a progress title expects no progress at
    // all.
    QCOMPARE(overview.progress, !progress.isEmpty());
    // The assignee's name stands beside the avatar; the group is the project.
    QCOMPARE(overview.assigneeName, u"leader"_s);
    QCOMPARE(overview.assignee, u"leader:h"_s);
    QCOMPARE(overview.group, u"登录改版"_s);
    QCOMPARE(overview.groupSymbol, u"folder"_s);
    QVERIFY(!overview.roomNotice);
}

void TaskDetailViewModelTests::dependencyNames() {
    const BoardTask task = boardTask(u"T"_s);
    TaskRecord titled = record(u"A"_s, u"dev"_s, u"P"_s);
    titled.title = u"需求梳理"_s;
    TaskRecord otherTeam = record(u"B"_s, u"ops"_s, u"P"_s);
    otherTeam.title = u"别的团队"_s;
    const TaskRecord untitled = record(u"C"_s, u"dev"_s, u"P"_s);
    // A title is used when the record matches the task's team as well as the id. B belongs to
    // another team, C has no title and D has no record, so all three fall back to their ids.
    QCOMPARE(TaskOverview::dependencyNames({u"A"_s, u"B"_s, u"C"_s, u"D"_s}, task,
                                           {titled, otherTeam, untitled}),
             u"需求梳理、B、C、D"_s);
    // A task without project or team shows neither a group nor its symbol's text.
    TaskDetailState state;
    // The same state is stripped and then partly restored: with neither project nor team there is
    // no group, and with the team alone the symbol changes from the folder to the people.
    state.task = task;
    state.task.projectID.clear();
    state.task.teamID.reset();
    state.task.roomID.reset();
    const TaskOverview bare = TaskOverview::make(state, {});
    QCOMPARE(bare.group, QString());
    QVERIFY(bare.roomNotice);
    state.task.teamID = u"dev"_s;
    QCOMPARE(TaskOverview::make(state, {}).groupSymbol, u"person.2"_s);
}

// Two board tasks share the task id T and differ in having a team. The index holds a record of a
// foreign team and one without a team; the latter belongs to the teamless task alone, so the task
// of team dev is left without a main record and without a source room.
void TaskDetailViewModelTests::recordMatchesTeamProjectAndTask() {
    TestStore store(sessionFor(u"@me:h"_s));
    BoardTask teamless = boardTask(u"T"_s);
    teamless.teamID.reset();
    teamless.id = u"/P/T"_s;
    store->setTasks({boardTask(u"T"_s), teamless});
    TaskRecord other = record(u"T"_s, u"ops"_s, u"P"_s);
    other.task_kind = u"main"_s;
    TaskRecord none;
    none.task_id = u"T"_s;
    none.project_id = u"P"_s;
    none.task_kind = u"main"_s;
    none.source_room_id = u"!asked:h"_s;
    store->setTaskIndex({other, none});
    TaskDetailViewModel detail;
    detail.setStore(store.store.get());
    detail.setTaskKey(u"dev/P/T"_s);
    // The record of another team is not this task's.
    QVERIFY(!detail.main());
    QCOMPARE(detail.source(), QString());
    detail.setTaskKey(u"/P/T"_s);
    QVERIFY(detail.main());
    QCOMPARE(detail.source(), u"!asked:h"_s);
}

// The revision lists the executions whose main task is T as id/status. They come out ordered by
// id, although the index has T-e2 first, and an execution without a status keeps its slash. U-e1
// belongs to another task and is left out.
void TaskDetailViewModelTests::revisionFollowsTheTasksExecutions() {
    TestStore store(sessionFor(u"@me:h"_s));
    store->setTasks({boardTask(u"T"_s)});
    TaskDetailViewModel detail;
    detail.setStore(store.store.get());
    detail.setTaskKey(u"dev/P/T"_s);
    TaskRecord mine = record(u"T-e2"_s, u"dev"_s, u"P"_s);
    mine.main_task_id = u"T"_s;
    mine.status = u"in_progress"_s;
    TaskRecord earlier = record(u"T-e1"_s, u"dev"_s, u"P"_s);
    earlier.main_task_id = u"T"_s;
    TaskRecord foreign = record(u"U-e1"_s, u"dev"_s, u"P"_s);
    foreign.main_task_id = u"U"_s;
    foreign.status = u"in_progress"_s;
    store->setTaskIndex({mine, earlier, foreign});
    const QStringList before = detail.revision();
    QCOMPARE(before, (QStringList{u"dev/P/T"_s, u"0"_s, u"in_progress"_s, u"T-e1/"_s,
                                  u"T-e2/in_progress"_s}));
    // A change in another task's execution must not alter the revision.
    foreign.status = u"completed"_s;
    store->setTaskIndex({mine, earlier, foreign});
    QCOMPARE(detail.revision(), before);
    // A change in one of the task's own executions must.
    mine.status = u"completed"_s;
    store->setTaskIndex({mine, earlier, foreign});
    QCOMPARE(detail.revision().last(), u"T-e2/completed"_s);
}

void TaskDetailViewModelTests::loadsSnapshotMetadataAndFiles() {
    Screen screen;
    screen.open(u"dev/P/T"_s);
    QCOMPARE(screen.requested(), (QStringList{u"/api/v1/tasks/T"_s, u"/api/v1/tasks/T/meta"_s,
                                              u"/api/v1/tasks/T/files"_s}));
    // The team travels in the query, which path() leaves out, so the whole target is searched.
    QVERIFY(screen.server.requests().first().target.contains("team=dev"));
    QCOMPARE(screen.detail.title(), u"快照 T"_s);
    QCOMPARE(screen.detail.failures(), QStringList());
    // The source room comes from the metadata and the origin event from the snapshot.
    QCOMPARE(screen.detail.source(), u"!source:h"_s);
    QCOMPARE(screen.detail.originEvent(), u"$origin"_s);
    // One row stems from the snapshot's artifact and one from the file list; the result path in
    // the metadata adds no third.
    const QList<OriginFile> files = screen.detail.fileRows();
    QCOMPARE(files.size(), 2);
    // The snapshot's file names its node; the listed one belongs to the task itself.
    QCOMPARE(files.at(0).origin, u"甲"_s);
    QCOMPARE(files.at(1).origin, QString());
    const QList<NodeListRow> rows = screen.detail.nodeRows();
    QCOMPARE(rows.size(), 2);
    // The dividing line is drawn between rows, so the last one has none.
    QVERIFY(rows.at(0).hairline);
    QVERIFY(!rows.at(1).hairline);
    QCOMPARE(screen.detail.topology()->cards()->rowCount(), 2);
}

// Both tasks have the same status, so the change of key alone must discard the old content. Until
// the snapshot of U arrives, the title falls back to the board's.
void TaskDetailViewModelTests::switchingBetweenTasksOfEqualStatusShowsTheNewTask() {
    Screen screen({boardTask(u"T"_s), boardTask(u"U"_s)});
    screen.open(u"dev/P/T"_s);
    QCOMPARE(screen.detail.title(), u"快照 T"_s);
    screen.detail.setTaskKey(u"dev/P/U"_s);
    // Nothing of the first task stays while the second one loads.
    QCOMPARE(screen.detail.title(), u"看板标题 U"_s);
    QCOMPARE(screen.detail.fileRows().size(), 0);
    QTRY_VERIFY(!screen.detail.loading());
    QCOMPARE(screen.detail.title(), u"快照 U"_s);
    QCOMPARE(screen.detail.nodes().first().taskId, u"U-1"_s);
    // The first three requests belong to T and are skipped.
    QCOMPARE(
        screen.requested().mid(3),
        (QStringList{u"/api/v1/tasks/U"_s, u"/api/v1/tasks/U/meta"_s, u"/api/v1/tasks/U/files"_s}));
}

// The session expires while the server answers the metadata request. The snapshot was applied
// before that and stays, the metadata reply is dropped although it is valid, and loading still
// ends without a failure line.
void TaskDetailViewModelTests::sessionChangeDuringMetadataAppliesNothing() {
    Screen screen;
    // A copy is kept, since the handler needs to name the session that it ends.
    const AccountSession session = *screen.store->session();
    screen.server.setHandler([&](const RecordedRequest& request) {
        if (request.path().endsWith("/meta"))
            screen.store->expire(session);
        return controller(request);
    });
    screen.open(u"dev/P/T"_s);
    QCOMPARE(screen.detail.title(), u"快照 T"_s);
    QCOMPARE(screen.detail.source(), QString());
    QCOMPARE(screen.detail.fileRows().size(), 0);
    QCOMPARE(screen.detail.failures(), QStringList());
    // The files were never asked for.
    QCOMPARE(screen.requested().size(), 2);
}

// One failed request does not stop the next: all three are made, and their lines stand in the
// order of the requests.
void TaskDetailViewModelTests::everyFailureAddsItsLine() {
    Screen screen;
    screen.server.setHandler(
        [](const RecordedRequest&) { return json(R"({"error":"服务器错误"})", 500); });
    screen.open(u"dev/P/T"_s);
    const QStringList lines = screen.detail.failures();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith(u"概要 · "_s));
    QVERIFY(lines.at(1).startsWith(u"事件 · "_s));
    QVERIFY(lines.at(2).startsWith(u"产物 · "_s));
    QCOMPARE(screen.detail.fileRows().size(), 0);
    // A reload clears them and keeps what was shown.
    screen.server.setHandler(controller);
    screen.detail.reload();
    QTRY_VERIFY(!screen.detail.loading());
    QCOMPARE(screen.detail.failures(), QStringList());
    QCOMPARE(screen.detail.fileRows().size(), 2);
}

// A 404 shows the server's message alone, while a 500 puts the status code in front of it.
void TaskDetailViewModelTests::aFailureNamesItsCause_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    // The interface answered: the task is what is missing.
    QTest::newRow("a missing task") << 404 << u"概要 · 任务不存在"_s;
    QTest::newRow("a server fault") << 500 << u"概要 · 请求失败（500）：任务不存在"_s;
}

void TaskDetailViewModelTests::aFailureNamesItsCause() {
    QFETCH(int, status);
    Screen screen;
    screen.server.setHandler(
        [&](const RecordedRequest&) { return json(R"({"error":"任务不存在"})", status); });
    screen.open(u"dev/P/T"_s);
    // value(0) yields an empty text when there is no failure, so the comparison fails instead of
    // reading past the end. QTEST takes the expected text from the "line" column.
    QTEST(screen.detail.failures().value(0), "line");
}

// The reloaded snapshot has the right task id but another team, so it is rejected as an
// unrecognized response and the earlier title stays. The metadata and files are still requested,
// which makes six requests over both loads.
void TaskDetailViewModelTests::foreignSnapshotKeepsTheEarlierOne() {
    Screen screen;
    screen.open(u"dev/P/T"_s);
    screen.server.setHandler([](const RecordedRequest& request) {
        // The exact path singles out the snapshot; metadata and files still come from the usual
        // controller.
        if (request.path() == "/api/v1/tasks/T")
            return json(R"({"task":{"id":"T","team":"ops","title":"别的团队"}})");
        return controller(request);
    });
    screen.detail.reload();
    QTRY_VERIFY(!screen.detail.loading());
    QCOMPARE(screen.detail.failures(), QStringList{u"概要 · 服务返回了无法识别的响应。"_s});
    QCOMPARE(screen.detail.title(), u"快照 T"_s);
    QCOMPARE(screen.requested().size(), 6);
}

void TaskDetailViewModelTests::entryOpensItsNodeOnce() {
    Screen screen;
    QSignalSpy selections(&screen.detail, &TaskDetailViewModel::selectionChanged);
    // Set before the load, since the node can be looked up once the snapshot has arrived.
    screen.detail.setEntryNode(u"T-2"_s);
    screen.open(u"dev/P/T"_s);
    QCOMPARE(screen.detail.tab(), 1);
    QVERIFY(screen.detail.hasSelection());
    QCOMPARE(screen.detail.selectedTask(), u"T-2"_s);
    QCOMPARE(screen.detail.focusedNode(), u"T-2"_s);
    QVERIFY(!screen.detail.entryNotice());
    // Closing the selection does not take the focus off the node.
    screen.detail.clearSelection();
    QCOMPARE(screen.detail.focusedNode(), u"T-2"_s);
    screen.detail.setTab(0);
    // The entry was used up by the first load: a reload neither selects the node again nor leaves
    // the first tab.
    screen.detail.reload();
    QTRY_VERIFY(!screen.detail.loading());
    QVERIFY(!screen.detail.hasSelection());
    QCOMPARE(screen.detail.tab(), 0);
}

// An entry node missing from the loaded snapshot raises the notice and opens nothing. Removing the
// entry takes the notice away without another load.
void TaskDetailViewModelTests::missingEntryNodeShowsTheNotice() {
    Screen screen;
    screen.detail.setEntryNode(u"gone"_s);
    screen.open(u"dev/P/T"_s);
    QVERIFY(screen.detail.entryNotice());
    QVERIFY(!screen.detail.hasSelection());
    QCOMPARE(screen.detail.tab(), 0);
    screen.detail.setEntryNode(QString());
    QVERIFY(!screen.detail.entryNotice());
}

// The board counts a main task's execution records, the detail its snapshot's nodes: over the
// demo both tell one progress, and the detail knows the task for a main task.
void TaskDetailViewModelTests::theDemoBoardAndDetailTellOneProgress() {
    TestDeployment deployment(u"demo.json"_s);
    // The store starts without a session; signing in supplies one, and refresh() then fills the
    // board that the key is looked up in.
    TestStore store(std::nullopt);
    QVERIFY(signInAs(*store.store, deployment, u"zhangwei"_s));
    awaitTask(store->refresh());
    const QString key = u"dev/P-1/T-100"_s;
    // Checked first because value() would return a default progress for a missing key.
    QVERIFY(store->taskProgress().contains(key));
    const TaskProgress board = store->taskProgress().value(key);
    TaskDetailViewModel detail;
    detail.setStore(store.store.get());
    detail.setTaskKey(key);
    QTRY_VERIFY(!detail.loading());
    // A failed load could leave the overview without the snapshot's nodes, so the comparison below
    // needs this to hold.
    QCOMPARE(detail.failures(), QStringList());
    const TaskOverview overview = detail.overview();
    QVERIFY(overview.progress);
    QCOMPARE(board.completed, qint64(overview.completed));
    QCOMPARE(board.total, qint64(overview.total));
    QCOMPARE(board.step(u"in_progress"_s).value_or(QString()), overview.progressStep);
    QVERIFY(detail.main());
}

// For an agent both the user id and the agent name are expected; a person has an empty agent.
void TaskDetailViewModelTests::theAssigneesAvatarIsTheAgentsOwn_data() {
    QTest::addColumn<QString>("assignee");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("agent");
    // Named by its name or its id, an agent is drawn as itself, as on its topology card.
    QTest::newRow("agent's name") << u"leader-dev"_s << u"@leader-dev:h"_s << u"leader-dev"_s;
    QTest::newRow("agent's id") << u"@leader-dev:h"_s << u"@leader-dev:h"_s << u"leader-dev"_s;
    QTest::newRow("a person") << u"@lina:h"_s << u"@lina:h"_s << QString();
}

void TaskDetailViewModelTests::theAssigneesAvatarIsTheAgentsOwn() {
    QFETCH(QString, assignee);
    QFETCH(QString, user);
    QFETCH(QString, agent);
    Assistant leader;
    leader.name = u"leader-dev"_s;
    leader.matrixUserID = u"@leader-dev:h"_s;
    TaskDetailState state;
    state.task = boardTask(u"T"_s);
    state.task.assignee = assignee;
    // The third argument lists the known agents. The assignee text itself must come through
    // unchanged, whichever form it was given in.
    const TaskOverview overview = TaskOverview::make(state, {}, {leader});
    QCOMPARE(overview.avatarUser, user);
    QCOMPARE(overview.avatarAgent, agent);
    QCOMPARE(overview.assignee, assignee);
}

// Runs the slots under a QCoreApplication, which supplies the event loop for the network without a
// display.
QTEST_GUILESS_MAIN(TaskDetailViewModelTests)
