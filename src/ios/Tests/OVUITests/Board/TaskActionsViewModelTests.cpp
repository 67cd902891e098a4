/*
 * Checks the action bar of a task: when cancelling is allowed, which room actions are offered, and
 * what the bar says while and after it acts. The rules are tested on a hand-filled store, with a
 * loopback server where a reply matters. Whole cancellations and the restore, archive and delete
 * sequence run against a demo deployment. In each case the bar gets its store first and then the
 * task key or room; room actions appear only after the room's state has been loaded.
 */
#include "TaskActionsViewModelTests.h"

#include "Board/TaskActionsViewModel.h"
#include "LoopbackServer.h"
#include "Support/StoreSupport.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The id is built from team, project and task, such as "dev/P/T", and the bar finds the task by
// it. With an empty project it becomes "dev//T", which is still a usable key.
BoardTask task(const QString& status, const QString& project = QStringLiteral("P"),
               const QString& room = QStringLiteral("!room:h")) {
    BoardTask made;
    made.id = QStringLiteral("dev/") + project + QStringLiteral("/T");
    made.taskID = QStringLiteral("T");
    made.projectID = project;
    made.teamID = QStringLiteral("dev");
    made.title = QStringLiteral("任务");
    made.status = status;
    made.roomID = room;
    return made;
}

// Sets no teams, so a level that needs the task's team is refused.
Profile profile(qint64 level) {
    Profile made;
    made.name = QStringLiteral("me");
    made.permissionLevel = level;
    return made;
}

CannedReply json(const QByteArray& body, int status = 200) {
    return {status, {{"Content-Type", "application/json"}}, body};
}

// The actions come from the server's answer, so they are read only once the load has finished.
QList<RoomAction> actionsAfterLoad(TaskActionsViewModel& bar) {
    awaitTask(bar.loadState());
    return bar.roomActions();
}

const QString kDemoUser = QStringLiteral("zhangwei");

//! The bar over a deployment's refreshed board, for the task with this id.
struct DemoBar {
    TestDeployment deployment{"demo.json"};
    TestStore store{std::nullopt};
    TaskActionsViewModel bar;
    // Kept as a flag because a failed QVERIFY inside the constructor would return from the
    // constructor only, and the test would go on.
    bool ready = false;
    DemoBar(const QString& key, bool main) {
        ready = signInAs(*store.store, deployment, kDemoUser);
        // The board must be loaded before the bar is given its key, or there would be no task to
        // show.
        awaitTask(store->refresh());
        bar.setStore(store.store.get());
        bar.setTaskKey(key);
        bar.setMain(main);
        bar.setName(QStringLiteral("任务"));
    }
    // Looks the task up anew, so after a cancellation it gives the refreshed one.
    std::optional<BoardTask> shown() const { return bar.task(); }
};

} // namespace

// The rows start from an allowed case, a pending task in project P at level 1, and change one
// condition at a time, or two where the main flag lifts the project rule.
void TaskActionsViewModelTests::allowed_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("main");
    QTest::addColumn<qint64>("level");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("pending") << "pending"
                             << "P" << false << qint64(1) << false << true;
    QTest::newRow("active") << "in_progress"
                            << "P" << false << qint64(1) << false << true;
    QTest::newRow("assigned") << "assigned"
                              << "P" << false << qint64(1) << false << true;
    // Work sent back can't be cancelled, although assigned and submitted work can.
    QTest::newRow("sent back") << "revision"
                               << "P" << false << qint64(1) << false << false;
    QTest::newRow("in review") << "submitted"
                               << "P" << false << qint64(1) << false << true;
    QTest::newRow("completed") << "completed"
                               << "P" << false << qint64(1) << false << false;
    QTest::newRow("blocked") << "blocked"
                             << "P" << false << qint64(1) << false << false;
    QTest::newRow("cancelled") << "cancelled"
                               << "P" << false << qint64(1) << false << false;
    // A status the program does not know is refused rather than treated as open.
    QTest::newRow("unknown") << "weird"
                             << "P" << false << qint64(1) << false << false;
    QTest::newRow("no project, not main") << "pending"
                                          << "" << false << qint64(1) << false << false;
    // Only the main task may lack a project; the row before shows the same task refused without
    // the flag.
    QTest::newRow("no project, main") << "pending"
                                      << "" << true << qint64(1) << false << true;
    // A higher number is not a wider right here: level 2 also needs the task's team, which
    // profile() leaves out.
    QTest::newRow("level 2 without the team") << "pending"
                                              << "P" << false << qint64(2) << false << false;
    QTest::newRow("read-only room") << "pending"
                                    << "P" << false << qint64(1) << true << false;
}

void TaskActionsViewModelTests::allowed() {
    QFETCH(QString, status);
    QFETCH(QString, project);
    QFETCH(bool, main);
    QFETCH(qint64, level);
    QFETCH(bool, readOnly);
    QFETCH(bool, allowed);
    TestStore store(sessionFor(QStringLiteral("@me:h")));
    const BoardTask shown = task(status, project);
    store->setTasks({shown});
    store->setProfile(profile(level));
    if (readOnly)
        store->setReadOnly({QStringLiteral("!room:h")});
    TaskActionsViewModel bar;
    bar.setStore(store.store.get());
    bar.setTaskKey(shown.id);
    bar.setMain(main);
    // The room is set in all rows, so the read-only row differs only in the store's set.
    bar.setRoom(QStringLiteral("!room:h"));
    QCOMPARE(bar.allowed(), allowed);
    // Without a request of this bar there is no status line, also for a cancelled task.
    QVERIFY(!bar.cancellationStatus());
    // A read-only room can't be entered from the bar, whatever the task's status.
    QCOMPARE(bar.showTaskRoom(), !readOnly);
    // No room state was loaded, so cancelling is all the menu could hold.
    QCOMPARE(bar.showMenu(), allowed);
}

// The server sends separate rights, and the bar combines them with the archived flag. Archive and
// restore share can_archive, and the flag decides which of the two is offered.
void TaskActionsViewModelTests::roomActions_data() {
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QList<RoomAction>>("actions");
    QTest::addColumn<bool>("archived");
    // This local hides the task() helper in this function and holds the opening field shared by
    // four of the rows.
    const QByteArray task = R"("is_task_room":true,)";
    // can_delete is true here, yet Delete is missing: a room must be archived before it can be
    // deleted.
    QTest::newRow("active, may archive")
        << QByteArray("{" + task + R"("archived":false,"can_archive":true,"can_delete":true})")
        << QList<RoomAction>{RoomAction::Archive} << false;
    QTest::newRow("archived, may restore and delete")
        << QByteArray("{" + task + R"("archived":true,"can_archive":true,"can_delete":true})")
        << QList<RoomAction>{RoomAction::Unarchive, RoomAction::Delete} << true;
    QTest::newRow("archived, may only delete")
        << QByteArray("{" + task + R"("archived":true,"can_archive":false,"can_delete":true})")
        << QList<RoomAction>{RoomAction::Delete} << true;
    QTest::newRow("archived, may do nothing")
        << QByteArray("{" + task + R"("archived":true,"can_archive":false,"can_delete":false})")
        << QList<RoomAction>{} << true;
    // The rights are all granted, but without is_task_room none of them counts.
    QTest::newRow("not a task room")
        << QByteArray(
               R"({"is_task_room":false,"archived":false,"can_archive":true,"can_delete":true})")
        << QList<RoomAction>{} << false;
}

void TaskActionsViewModelTests::roomActions() {
    QFETCH(QByteArray, state);
    QFETCH(QList<RoomAction>, actions);
    QFETCH(bool, archived);
    LoopbackServer server;
    server.reply(json(state));
    TestStore store(sessionFor(QStringLiteral("@me:h"), server.address()));
    TaskActionsViewModel bar;
    bar.setStore(store.store.get());
    bar.setRoom(QStringLiteral("!room:h"));
    QCOMPARE(actionsAfterLoad(bar), actions);
    QCOMPARE(bar.archived(), archived);
    // An archived room becomes read-only in the store; an active one is left as it was.
    QCOMPARE(store->readOnly().contains("!room:h"), archived);
    QCOMPARE(bar.showTaskRoom(), !archived);
    // No task is set, so the menu depends on the room actions alone.
    QCOMPARE(bar.showMenu(), !actions.isEmpty());
    // The room id is one path segment, so its "!" and ":" must be percent-encoded.
    QCOMPARE(server.requests().last().path(), "/api/v1/task-rooms/%21room%3Ah/archive");
}

void TaskActionsViewModelTests::shortcuts() {
    TestStore store(sessionFor(QStringLiteral("@me:h")));
    TaskActionsViewModel bar;
    bar.setStore(store.store.get());
    QVERIFY(!bar.showSource());
    bar.setSource(QStringLiteral("room:room:!src:h"));
    QVERIFY(bar.showSource());
    QCOMPARE(bar.sourceLabel(), QString("进入来源会话"));
    // With a known source message the label promises to go to that message, not just to the
    // conversation.
    bar.setOriginEvent(QStringLiteral("$ask"));
    QCOMPARE(bar.sourceLabel(), QString("进入来源会话并定位来源消息"));
    // Only one leading "room:" goes; the unknown room lands in the store's error.
    bar.openSource();
    QVERIFY(store->error());
    QVERIFY(!bar.showTaskRoom()); // no room
}

void TaskActionsViewModelTests::confirmation() {
    TestStore store(sessionFor(QStringLiteral("@me:h")));
    TaskActionsViewModel bar;
    bar.setStore(store.store.get());
    bar.setRoom(QStringLiteral("!r:h"));
    bar.setName(QStringLiteral("任务房间"));
    // Each message gives the name, the id and the consequence, so two rooms with the same name can
    // be told apart before a deletion.
    QCOMPARE(bar.confirmationMessage(RoomAction::Archive),
             QString("任务房间\n!r:h\n归档后所有成员将停止同步，消息与产物仍可查看。"));
    QCOMPARE(bar.confirmationMessage(RoomAction::Delete),
             QString("任务房间\n!r:"
                     "h\n该房间的消息和关联任务文件将永久删除，无法恢复。请先保存需要的产物。"));
    QCOMPARE(bar.cancelMessage(), QString("任务房间\n已完成的结果会保留。"));
    // The reason is judged after trimming: spaces, a line break and a tab count as nothing.
    bar.setReason(QStringLiteral(" \n\t"));
    QVERIFY(!bar.confirmEnabled());
    bar.setReason(QStringLiteral(" 重复 "));
    QVERIFY(bar.confirmEnabled());
    // A room action not offered asks for nothing.
    bar.request(int(RoomAction::Delete));
    QCOMPARE(bar.pendingValue(), -1);
}

void TaskActionsViewModelTests::archiveStateFailureShowsTheError() {
    LoopbackServer server;
    server.reply(json(R"({"error":"无权访问"})", 403));
    TestStore store(sessionFor(QStringLiteral("@me:h"), server.address()));
    TaskActionsViewModel bar;
    bar.setStore(store.store.get());
    bar.setRoom(QStringLiteral("!room:h"));
    // A refused load offers nothing, since the rights are unknown.
    QVERIFY(actionsAfterLoad(bar).isEmpty());
    QVERIFY(!bar.failure().isEmpty());
    QVERIFY(!bar.status());
    // A later good answer must clear the old error as well as bring the actions, or the bar would
    // show both.
    server.reply(
        json(R"({"is_task_room":true,"archived":false,"can_archive":true,"can_delete":false})"));
    awaitTask(bar.loadState());
    QCOMPARE(bar.failure(), QString());
    QCOMPARE(bar.roomActions(), QList<RoomAction>{RoomAction::Archive});
}

void TaskActionsViewModelTests::blankReasonIsRefusedBeforeSending() {
    LoopbackServer server;
    server.reply(json("{}"));
    TestStore store(sessionFor(QStringLiteral("@me:h"), server.address()));
    store->setTasks({task("pending")});
    store->setProfile(profile(1));
    TaskActionsViewModel bar;
    bar.setStore(store.store.get());
    bar.setTaskKey(task("pending").id);
    // Counted after the setup, so only a request sent by cancelTask() could change it.
    const qsizetype before = server.requests().size();
    bar.setReason(QStringLiteral("  "));
    // Called directly, without confirmEnabled(), so cancelTask() has to check the reason itself.
    awaitTask(bar.cancelTask());
    QCOMPARE(server.requests().size(), before);
    QVERIFY(bar.failed());
    // The refusal appears on the status line like a failed request, though nothing was sent.
    QCOMPARE(bar.cancellationStatus(), std::optional<QString>("服务返回了无法识别的响应。"));
    // A failed request offers the cancel entry again.
    QVERIFY(bar.allowed());
    QVERIFY(!bar.busy());
}

void TaskActionsViewModelTests::cancelErrorAfterSignOutIsDropped() {
    LoopbackServer server;
    TestStore store(sessionFor(QStringLiteral("@me:h"), server.address()));
    // A copy taken now, because the handler needs the session at the moment the store gives it up.
    const AccountSession session = *store->session();
    // The person's session ends while the cancellation is on its way; then it fails.
    server.setHandler([&](const RecordedRequest&) {
        store->expire(session);
        return json(R"({"error":"服务器错误"})", 500);
    });
    store->setTasks({task("pending")});
    store->setProfile(profile(1));
    TaskActionsViewModel bar;
    bar.setStore(store.store.get());
    bar.setTaskKey(task("pending").id);
    bar.setReason(QStringLiteral("不再需要"));
    awaitTask(bar.cancelTask());
    QVERIFY(!store->signedIn());
    QVERIFY(!bar.busy());
    // The 500 belongs to a session that is over, so it leaves neither a failure nor a status line,
    // and the bar is no longer busy.
    QVERIFY(!bar.failed());
    QVERIFY(!bar.cancellationStatus());
}

void TaskActionsViewModelTests::cancelSettlesAfterTheRefresh() {
    DemoBar demo(QStringLiteral("dev/P-1/T-103"), false);
    QVERIFY(demo.ready);
    QVERIFY(demo.bar.allowed());
    // The space around the reason must not stop the request.
    demo.bar.setReason(QStringLiteral("  需求已调整\n"));
    // Attached just before the cancellation, so signals from the setup are not counted.
    QSignalSpy busy(&demo.bar, &TaskActionsViewModel::changed);
    awaitTask(demo.bar.cancelTask());
    QVERIFY(!demo.bar.busy());
    // The stage is read from the store's board, so cancelTask() must have refreshed it before
    // finishing.
    QCOMPARE(demo.shown()->stage(), TaskStage::Cancelled);
    QCOMPARE(demo.bar.cancellationStatus(),
             std::optional<QString>("已确认任务状态为已取消，已完成的结果仍保留。"));
    QVERIFY(!demo.bar.allowed()); // accepted: the entry is not offered again
    // At least two signals: the bar has to announce both that it became busy and that it settled.
    QVERIFY(busy.size() >= 2);
}

// The main task and its nodes are cancelled separately, so the main task can reach its final stage
// while a node still lags. The status line then names the number left instead of reporting full
// success.
void TaskActionsViewModelTests::mainTaskCancelWaitsForItsNodes() {
    DemoBar demo(QStringLiteral("dev/P-1/T-100"), true);
    QVERIFY(demo.ready);
    QVERIFY(demo.shown());
    demo.bar.setReason(QStringLiteral("改版延期"));
    awaitTask(demo.bar.cancelTask());
    QCOMPARE(demo.shown()->stage(), TaskStage::Cancelled);
    // With a complete index, the 1 node named below is not the result of a partly loaded list.
    QVERIFY(demo.store->taskIndexComplete());
    QCOMPARE(demo.bar.cancellationStatus(),
             std::optional<QString>("主任务已取消，仍有 1 个节点等待同步。"));
}

// The steps build on each other: the room starts archived, is restored, and is archived again
// because only an archived room can be deleted.
void TaskActionsViewModelTests::restoreArchiveAndDelete() {
    TestDeployment deployment("demo.json");
    TestStore store(std::nullopt);
    QVERIFY(signInAs(*store.store, deployment, kDemoUser));
    awaitTask(store->refresh());
    const QString room = QStringLiteral("!task-archived:orvanta.local");
    QVERIFY(store->readOnly().contains(room));
    TaskActionsViewModel bar;
    bar.setStore(store.store.get());
    bar.setName(QStringLiteral("任务：需求梳理"));
    bar.setRoom(room);
    awaitTask(bar.loadState());
    QCOMPARE(bar.roomActions(), (QList<RoomAction>{RoomAction::Unarchive, RoomAction::Delete}));

    // request() only fills the confirmation's title and button; nothing is sent until perform().
    bar.request(int(RoomAction::Unarchive));
    QCOMPARE(bar.pendingTitle(), QString("恢复房间？"));
    QCOMPARE(bar.pendingButton(), QString("恢复房间"));
    awaitTask(bar.perform(RoomAction::Unarchive));
    // The actions have changed without another loadState(), so perform() brings the bar up to date
    // itself. The store's read-only set and archive list must follow too.
    QCOMPARE(bar.roomActions(), QList<RoomAction>{RoomAction::Archive});
    QVERIFY(!store->readOnly().contains(room));
    QVERIFY(std::ranges::none_of(store->archived(), [&](const ArchivedRoomList::Room& archived) {
        return archived.room_id == room;
    }));

    awaitTask(bar.perform(RoomAction::Archive));
    QVERIFY(bar.archived());
    QVERIFY(store->readOnly().contains(room));
    QCOMPARE(bar.roomActions(), (QList<RoomAction>{RoomAction::Unarchive, RoomAction::Delete}));

    awaitTask(bar.perform(RoomAction::Delete));
    QVERIFY(!bar.busy());
    // The store keeps the name given to the bar, since the room can no longer be looked up.
    QCOMPARE(store->deletedRoom(), std::optional<QString>("任务：需求梳理"));
    // Empty, so the deleted room was the last one in the archive.
    QVERIFY(store->archived().isEmpty());
    // A room action the controller refuses shows its own words.
    awaitTask(bar.perform(RoomAction::Delete));
    QVERIFY(!bar.failure().isEmpty());
}

QTEST_GUILESS_MAIN(TaskActionsViewModelTests)
