/*
 * Checks AppStore's actions around a single room: read receipts, archiving, restoring, deleting,
 * opening an archived room, retrying the connection and signing out. ActionStore puts homeserver
 * and controller behind one loopback server whose answers a test sets through fields. fill loads
 * the task board and then places the same room in the read-only set, archive list, drafts, queue
 * and navigation path. Snapshot copies these parts, so a failed action can be compared as a whole
 * and a deletion can be examined before the refresh that follows it.
 */
#include "AppStoreRoomActionsTests.h"

#include "MatrixTestSession.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QTest>

namespace {

using namespace rooms;

const QString kName = QStringLiteral("任务：登录页");
// The message in this body turns up in the expected error texts, as in "请求失败（500）：坏了".
const char* kBroken = R"({"errcode":"M_UNKNOWN","error":"坏了"})";

//! The controller's task list: the main task T-1 of the room with a running step, a record
//! naming the room with the "room:" prefix, and a task of another room.
const char* kTasks = R"({"complete": true, "tasks": [
    {"task_id": "T-1", "title": "登录页", "room_id": "!r:h", "team_id": "dev", "status": "in_progress"},
    {"task_id": "E-1", "title": "写表单", "task_kind": "execution", "main_task_id": "T-1",
     "team_id": "dev", "status": "running"},
    {"task_id": "T-2", "title": "旧记录", "room_id": "room:!r:h", "team_id": "dev"},
    {"task_id": "T-3", "title": "别的", "room_id": "!else:h", "team_id": "dev"}]})";

// Only the archived flag varies. Both permissions stay true, so a refused action can only come
// from the archive state.
QByteArray archiveStatus(bool archived) {
    return archived
               ? R"({"is_task_room": true, "archived": true, "can_archive": true, "can_delete": true})"
               : R"({"is_task_room": true, "archived": false, "can_archive": true, "can_delete": true})";
}

// Matches a POST for any room action, so counting these tells whether the store got past its own
// check and asked for a change.
bool isAction(const RecordedRequest& request) {
    return request.method == "POST" && request.path().contains("/task-rooms/");
}

bool isStatus(const RecordedRequest& request) {
    return request.method == "GET" && request.path().endsWith("/archive");
}

//! A store around one loopback server for both the homeserver and the controller. The room's
//! archive status and the action's answer are the test's; `atRefresh` runs when the first
//! request of a refresh arrives, so that a test sees the store as the action left it.
struct ActionStore {
    // The defaults describe an archived room whose actions succeed. The three replies and the hook
    // are declared before server, whose handler reads them, and server before store, whose session
    // takes its address.
    bool archived = true;
    CannedReply action{200, {}, "{}"};
    CannedReply history{200, {}, {}};
    std::function<void()> atRefresh;
    LoopbackServer server;
    TestStore store;
    ActionStore()
        : server([this](const RecordedRequest& request) { return answer(request); }),
          store(loopbackSession(server.address())) {}

    // The order matters little for distinct paths, but what matches nothing gets 404. A refresh
    // here thus loads the task list alone, and the account, projects and archive list fail.
    CannedReply answer(const RecordedRequest& request) {
        if (isStatus(request))
            return {200, {}, archiveStatus(archived)};
        if (isAction(request))
            return action;
        if (request.path().endsWith("/messages"))
            return history;
        // The exchange empties atRefresh before the call, so the hook runs for one refresh only.
        // The request then falls through to the 404 below.
        if (request.path() == "/api/v1/me" && atRefresh)
            std::exchange(atRefresh, {})();
        if (request.path() == "/api/v1/tasks")
            return {200, {}, kTasks};
        return {404, {}, R"({"error": "none"})"};
    }
    int count(bool (*kind)(const RecordedRequest&)) const {
        return int(std::count_if(server.requests().begin(), server.requests().end(), kind));
    }
    // A refresh asks for the account, so these requests stand for the number of refreshes.
    int refreshes() const {
        return int(std::count_if(server.requests().begin(), server.requests().end(),
                                 [](const auto& r) { return r.path() == "/api/v1/me"; }));
    }
};

//! What the room actions touch, to compare before and after.
struct Snapshot {
    QSet<QString> readOnly;
    QStringList archived;
    QStringList rooms;
    QStringList tasks;
    QStringList records;
    QStringList progress;
    QStringList drafts;
    QStringList queues;
    qsizetype path = 0;
    std::optional<QString> deletedRoom;
    // Compares all the fields, so a test need not name the part that changed.
    bool operator==(const Snapshot&) const = default;

    // Copies ids and keys rather than references, so a snapshot stays as it was while the store
    // moves on. A change inside an entry that keeps its id is not noticed.
    explicit Snapshot(const AppStore& store)
        : readOnly(store.readOnly()), rooms(store.matrix().rooms.keys()),
          drafts(store.drafts().keys()), queues(store.queues().keys()), path(store.path().size()),
          deletedRoom(store.deletedRoom()) {
        for (const auto& entry : store.archived())
            archived.append(entry.room_id);
        for (const BoardTask& task : store.tasks())
            tasks.append(task.id);
        for (const TaskRecord& record : store.taskIndex())
            records.append(record.task_id);
        progress = store.taskProgress().keys();
        progress.sort();
    }
};

// Returns the first match, or an empty string when no board task belongs to the room.
QString boardTaskOf(const AppStore& store, const QString& room) {
    for (const BoardTask& task : store.tasks())
        if (task.roomID == room)
            return task.id;
    return {};
}

//! The archived room "!r:h" of the board's task T-1, open, with drafts of two threads and a
//! queued message; a draft of another room and another open screen stay around it.
void fill(ActionStore& actions) {
    AppStore& store = *actions.store.store;
    // The refresh comes first to load the board and its records; the state set by hand below then
    // goes on top of it.
    awaitTask(store.refresh());
    put(store, room(messages(1, 2)));
    store.setReadOnly({kRoom});
    store.setArchived({{kRoom, kName, {}}, {"!old:h", {}, {}}});
    Draft draft;
    draft.setText("草稿");
    // A key is the room id, a bar and the thread, which is empty for the first and last entry. The
    // draft of "!else:h" must outlive the deletion of this room.
    store.setDrafts({{kRoom + "|", draft}, {kRoom + "|$thread", draft}, {"!else:h|", draft}});
    QueuedMessage queued;
    queued.id = "Q1";
    queued.text = "排队";
    store.setQueues({{kRoom, {queued}}});
    store.setPath({Route::room({"!else:h", "别处", {}, {}, {}, false}),
                   Route::room({kRoom, kName, {}, {}, {}, false})});
}

} // namespace

// Lets QtTest carry RoomAction as a column type. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(RoomAction)

void AppStoreRoomActionsTests::failedReceiptLeavesTheRoom_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("500") << 500;
    QTest::newRow("502") << 502;
    QTest::newRow("503") << 503;
}

void AppStoreRoomActionsTests::failedReceiptLeavesTheRoom() {
    QFETCH(int, status);
    LoopbackServer server;
    server.reply({status, {}, kBroken});
    TestStore store(loopbackSession(server.address()));
    // The room starts with "$1" as its read marker and 4 unread messages; the checks at the end
    // expect exactly these values.
    ChatRoom chat = room(messages(1, 3), "$1", 4);
    chat.highlights = 2;
    put(*store.store, chat);
    QCOMPARE(httpStatusOf(store->markRead(kRoom, "$3")), status);
    // A single request: the failed receipt is not sent again.
    QCOMPARE(server.requests().size(), 1);
    const ChatRoom& after = *store->matrix().rooms.constFind(kRoom);
    QCOMPARE(after.fullyRead, std::optional<QString>("$1"));
    QCOMPARE(after.unread, 4);
    QCOMPARE(after.highlights, 2);
}

// archived is what the server reports, answer the status of the POST, and status the failure the
// caller sees. In the 403 rows the POST would succeed, but the store refuses after reading the
// archive state, hence no posts.
void AppStoreRoomActionsTests::failedActionLeavesTheStore_data() {
    QTest::addColumn<RoomAction>("action");
    QTest::addColumn<bool>("archived");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("posts");
    QTest::newRow("archive of an archived room") << RoomAction::Archive << true << 200 << 403 << 0;
    QTest::newRow("archive failing") << RoomAction::Archive << false << 500 << 500 << 1;
    QTest::newRow("restore of an active room") << RoomAction::Unarchive << false << 200 << 403 << 0;
    QTest::newRow("restore failing") << RoomAction::Unarchive << true << 500 << 500 << 1;
    QTest::newRow("delete of a restored room") << RoomAction::Delete << false << 200 << 403 << 0;
    QTest::newRow("delete failing") << RoomAction::Delete << true << 502 << 502 << 1;
}

void AppStoreRoomActionsTests::failedActionLeavesTheStore() {
    QFETCH(RoomAction, action);
    QFETCH(bool, archived);
    QFETCH(int, answer);
    QFETCH(int, status);
    QFETCH(int, posts);
    ActionStore actions;
    fill(actions);
    // Set after fill, so in the 403 rows for restore and delete the store still lists the room as
    // archived while the server already says otherwise.
    actions.archived = archived;
    actions.action = {answer, {}, kBroken};
    const Snapshot before(*actions.store.store);
    const int refreshes = actions.refreshes();
    const auto failure = failureOf<APIError>(actions.store->mutate(kRoom, kName, action));
    QVERIFY(failure);
    QCOMPARE(failure->status(), status);
    if (status == 403)
        QCOMPARE(failure->serverText(), QStringLiteral("权限或归档状态已改变，请刷新。"));
    QCOMPARE(actions.count(isAction), posts);
    // A failed action must not start a refresh, which could hide or change what it left behind.
    QCOMPARE(actions.refreshes(), refreshes);
    QCOMPARE(Snapshot(*actions.store.store), before);
}

void AppStoreRoomActionsTests::deleteRemovesTheRoomBeforeTheRefresh() {
    ActionStore actions;
    fill(actions);
    // Read before the deletion, as the board can no longer tell which task belonged to the room.
    const QString task = boardTaskOf(*actions.store.store, kRoom);
    QVERIFY(!task.isEmpty());
    QVERIFY(actions.store->taskProgress().contains(task));
    std::optional<Snapshot> local;
    // Installed after fill, whose own refresh would have used up the hook. It captures the store
    // after the deletion but before any new data arrives.
    actions.atRefresh = [&] { local.emplace(*actions.store.store); };
    awaitTask(actions.store->mutate(kRoom, kName, RoomAction::Delete));
    QCOMPARE(actions.count(isAction), 1);
    QVERIFY(local);
    QVERIFY(!local->readOnly.contains(kRoom));
    QCOMPARE(local->archived, QStringList{"!old:h"});
    QVERIFY(!local->rooms.contains(kRoom));
    QVERIFY(!local->tasks.contains(task));
    // T-1 and T-2 name the deleted room, the latter with the "room:" prefix. E-1 carries no room
    // id and stays, as does T-3 of another room.
    QCOMPARE(local->records, (QStringList{"E-1", "T-3"}));
    QVERIFY(!local->progress.contains(task));
    QCOMPARE(local->drafts, QStringList{"!else:h|"});
    QVERIFY(local->queues.isEmpty());
    // The whole path is emptied, including the screen of the other room beneath.
    QCOMPARE(local->path, 0);
    QCOMPARE(local->deletedRoom, std::optional<QString>(kName));
    // Checked again after the refresh, which must neither reopen a screen nor clear the notice
    // about the deleted room.
    QVERIFY(actions.store->path().isEmpty());
    QCOMPARE(actions.store->deletedRoom(), std::optional<QString>(kName));
}

void AppStoreRoomActionsTests::opensAnArchivedRoom() {
    ActionStore actions;
    MatrixEvent topic = message("$topic", 30 * 60'000);
    topic.type = "m.room.topic";
    topic.state_key = QString();
    actions.history = {200, {}, pageBody(messages(5, 7) + QList<MatrixEvent>{topic}, "t-old")};
    // Needed for the opening to succeed; restoredRoomIsNotOpenedAsArchived leaves this out and
    // gets no room.
    actions.store->setReadOnly({kRoom});
    BoardTask task;
    task.id = task.taskID = "T-1";
    // Differs from kName, so the check of the destination's name shows that the board task's title
    // wins over the name passed in.
    task.title = "登录页";
    task.roomID = kRoom;
    actions.store->setTasks({task});
    awaitTask(actions.store->openArchive({kRoom, kName, {}}));
    QVERIFY(!actions.store->error());
    const ChatRoom& chat = *actions.store->matrix().rooms.constFind(kRoom);
    // The page carries four events: messages 5 to 7 are kept and the topic event is left out.
    QCOMPARE(chat.events().size(), 3);
    QVERIFY(!chat.events().contains("$topic"));
    // The token of the page is kept, from which older history can be loaded.
    QCOMPARE(chat.previousBatch, std::optional<QString>("t-old"));
    QCOMPARE(actions.store->path().size(), 1);
    QCOMPARE(actions.store->path().first().destination()->id, kRoom);
    QCOMPARE(actions.store->path().first().destination()->name, QStringLiteral("登录页"));
    QVERIFY(actions.store->readOnly().contains(kRoom));
}

void AppStoreRoomActionsTests::failedArchiveOpeningIsReported() {
    ActionStore actions;
    actions.history = {500, {}, kBroken};
    actions.store->setReadOnly({kRoom});
    awaitTask(actions.store->openArchive({kRoom, kName, {}}));
    QCOMPARE(actions.store->error(), std::optional<QString>("请求失败（500）：坏了"));
    // Neither the room nor a screen is added when its history cannot be loaded.
    QVERIFY(!actions.store->matrix().rooms.contains(kRoom));
    QVERIFY(actions.store->path().isEmpty());
    // A lost connection shows the failure's own description (our own wording of the transport
    // error, which the connection wording now shares).
    actions.store->setError(std::nullopt);
    actions.history = {200, {}, {}, false, true};
    awaitTask(actions.store->openArchive({kRoom, kName, {}}));
    QCOMPARE(actions.store->error(), std::optional<QString>("网络连接已中断。"));
    QVERIFY(!actions.store->matrix().rooms.contains(kRoom));
    QVERIFY(actions.store->path().isEmpty());
}

void AppStoreRoomActionsTests::restoredRoomIsNotOpenedAsArchived() {
    ActionStore actions;
    actions.history = {200, {}, pageBody(messages(5, 7), "t-old")};
    awaitTask(actions.store->openArchive({kRoom, kName, {}}));
    // The history is still requested once, but its result is dropped without an error because the
    // room is not read-only in the store.
    QCOMPARE(requestsTo(actions.server, "/messages"), 1);
    QVERIFY(!actions.store->matrix().rooms.contains(kRoom));
    QVERIFY(actions.store->path().isEmpty());
    QVERIFY(!actions.store->error());
}

// A failed sync is retried by renewing the retry id, failed resources by a new refresh, and a
// running rate-limit wait is left alone. shown is the connection error expected after the retry.
void AppStoreRoomActionsTests::retryConnection_data() {
    QTest::addColumn<int>("sync"); // how the one sync pass before is answered; 0: none
    QTest::addColumn<bool>("profileLoaded");
    QTest::addColumn<bool>("controllerHealed");
    QTest::addColumn<bool>("renewed");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sync failed, resources loaded")
        << 500 << true << false << true << false << "请求失败（500）：坏了";
    QTest::newRow("resources failed, now load") << 0 << false << true << false << true << "";
    QTest::newRow("resources fail again")
        << 0 << false << false << false << true << "账号：请求失败（500）：坏了";
    QTest::newRow("a rate-limit wait runs") << 429 << false << true << false << false << "";
}

void AppStoreRoomActionsTests::retryConnection() {
    QFETCH(int, sync);
    QFETCH(bool, profileLoaded);
    QFETCH(bool, controllerHealed);
    QFETCH(bool, renewed);
    QFETCH(bool, refreshed);
    QFETCH(QString, shown);
    // Stays false while the state is prepared, so the first refresh fails; the server reads it by
    // reference.
    bool healed = false;
    LoopbackServer server([&](const RecordedRequest& request) {
        if (request.path() == "/api/v1/me" && healed)
            return CannedReply{200, {}, R"({"name": "me", "permissionLevel": 0})"};
        if (request.path().endsWith("/sync") && sync == 429)
            return CannedReply{429, {}, R"({"errcode":"M_LIMIT_EXCEEDED","retry_after_ms":5000})"};
        return CannedReply{500, {}, kBroken};
    });
    const AccountSession session = loopbackSession(server.address());
    TestStore store(session);
    if (sync) {
        std::stop_source stop;
        // Stops the sync loop as soon as it wants to wait after its failed pass, so exactly one
        // pass is made without real waiting.
        store.clock->onSleep = [&] { stop.request_stop(); };
        awaitTask(store->syncContinuously(session, stop.get_token()));
        QVERIFY(store->syncError());
    }
    // Setting the profile directly stands for loaded resources, which leaves the sync as the only
    // failure; the other branch lets the account request fail.
    if (profileLoaded)
        store->setProfile(Profile{"me", 0, {}});
    else
        awaitTask(store->refresh());
    // While a rate-limit wait runs, no failure is shown.
    QCOMPARE(store->initialConnectionError().has_value(), sync != 429);
    // Only now may the account load, so that success can come from the retry alone.
    healed = controllerHealed;
    const QUuid retry = store->syncRetry();
    const qsizetype before = server.requests().size();
    awaitTask(store->retryConnection());
    QCOMPARE(store->syncRetry() != retry, renewed);
    // No sync loop is running here, so renewing the retry id sends nothing by itself and more
    // requests mean a refresh.
    QCOMPARE(server.requests().size() > before, refreshed);
    QCOMPARE(store->initialConnectionError().value_or(QString()), shown);
    // Present if set beforehand or loaded by the retry: true when the resources heal, false when
    // they fail again, and false for the rate-limit row, where the server has healed but nobody
    // asks it.
    QCOMPARE(store->profile().has_value(), profileLoaded || (controllerHealed && refreshed));
}

void AppStoreRoomActionsTests::failedKeychainKeepsTheAccountSignedIn() {
    LoopbackServer server;
    server.reply({200, {}, "{}"});
    const AccountSession session = loopbackSession(server.address());
    TestStore store(session);
    // Makes clearing the stored session fail, which must stop the sign-out before it touches
    // anything else.
    store.vault->failClear = true;
    put(*store.store, room(messages(1, 2)));
    Draft draft;
    draft.setText("草稿");
    store->setDrafts({{kRoom + "|", draft}});
    awaitTask(store->logout());
    QVERIFY(store->session());
    QCOMPARE(store->session()->id(), session.id());
    // The user sees the vault's own description of the failure.
    QCOMPARE(store->error(), std::optional<QString>(VaultError(-25308).description()));
    // Rooms and drafts must survive, since the account is still in use.
    QVERIFY(store->matrix().rooms.contains(kRoom));
    QVERIFY(store->drafts().contains(kRoom + "|"));
    // The server session is not signed out either.
    QCOMPARE(server.requests().size(), 0);
}

QTEST_GUILESS_MAIN(AppStoreRoomActionsTests)
