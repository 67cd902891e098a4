/*
 * Drives the store against a running demo deployment instead of canned replies. One test archives
 * and restores a task room and compares the store with the server after each step. The other keeps
 * a sync loop running, injects an invitation through the deployment's test route, and waits for
 * the loop to deliver it before accepting.
 */
#include "AppStoreRoomsIntegrationTests.h"

#include "StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QTest>

namespace {

const QString kUser = QStringLiteral("@zhangwei:orvanta.local");
const QString kTaskRoom = QStringLiteral("!task-login:orvanta.local");
const QString kForeignRoom = QStringLiteral("!manager-lina:orvanta.local");
// Milliseconds, as the QTRY macros take them: up to 20 s for each awaited sync result.
constexpr int kWait = 20000;

// Answers no to a local trust prompt, so a sign-in that depended on such trust would not get it.
QCoro::Task<bool> decline(LocalTrustPrompt) {
    co_return false;
}

// Posts to a _test route without a session; the tests start the deployment with --test-control.
JSONValue control(const TestDeployment& deployment, const QString& route, JSONObject body) {
    APIClient client;
    return awaitTask(client.request<JSONValue>(ServerAddress(deployment.address()),
                                               {"_test", route}, std::nullopt, "POST", {},
                                               std::move(body)));
}

bool signIn(AppStore& store, const TestDeployment& deployment) {
    return awaitTask(store.login(deployment.address(), deployment.address(), "zhangwei",
                                 "zhangwei-demo", std::nullopt, decline));
}

// Keeps the sync loop alive for one scope. Declare it after the store, so that it is destroyed
// first and the loop never outlives the store it works on.
struct SyncRun {
    std::stop_source stop;
    std::optional<QCoro::Task<>> task;
    explicit SyncRun(AppStore& store) {
        task.emplace(store.syncContinuously(*store.session(), stop.get_token()));
    }
    ~SyncRun() {
        // The stop must come before the wait, since the loop runs until told to end. The
        // destructor also covers a test that returns early on a failed check.
        stop.request_stop();
        awaitTask(std::move(*task));
    }
};

} // namespace

void AppStoreRoomsIntegrationTests::archivesAndRestoresATaskRoom() {
    TestDeployment deployment("demo.json", {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    awaitTask(store->mutate(kTaskRoom, "任务：实现登录页面", RoomAction::Archive));
    // No sync runs here, so mutate() itself must update the set; the next line asks the server
    // separately.
    QVERIFY(store->readOnly().contains(kTaskRoom));
    QVERIFY(awaitTask(store->api().archiveStatus(*store->session(), kTaskRoom)).archived);
    awaitTask(store->mutate(kTaskRoom, "任务：实现登录页面", RoomAction::Unarchive));
    QVERIFY(!store->readOnly().contains(kTaskRoom));
    QVERIFY(!awaitTask(store->api().archiveStatus(*store->session(), kTaskRoom)).archived);
}

void AppStoreRoomsIntegrationTests::acceptsAnInvitation() {
    TestDeployment deployment("demo.json", {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    SyncRun run(*store.store);
    // Waiting for the first sync makes the invitation arrive as an update to a running loop.
    QTRY_VERIFY_WITH_TIMEOUT(store->matrix().nextBatch.has_value(), kWait);
    control(deployment, "inject",
            {{"room_id", kForeignRoom},
             {"sender", "@lina:orvanta.local"},
             {"type", "m.room.member"},
             {"state_key", kUser},
             {"content", JSONObject{{"membership", "invite"}}}});
    QTRY_VERIFY_WITH_TIMEOUT(store->matrix().invites.contains(kForeignRoom), kWait);
    awaitTask(store->respondToInvite(kForeignRoom, true));
    QVERIFY(store->inviteErrors().isEmpty());
    QVERIFY(store->matrix().rooms.contains(kForeignRoom));
    QVERIFY(!store->matrix().invites.contains(kForeignRoom));
    // Accepting also opens the room: it becomes the single entry on the navigation path.
    QCOMPARE(store->path().size(), 1);
    QCOMPARE(store->path().first().destination()->id, kForeignRoom);
}

QTEST_GUILESS_MAIN(AppStoreRoomsIntegrationTests)
