/*
 * Runs a real store against a test deployment and checks sign-in, sync, refresh, token expiry,
 * rate limits, sending and shutdown. Tests sign in first, then start syncing through a scoped
 * SyncRun or the scene's own loops, and poll the store until the expected state appears. Control
 * requests to the deployment inject messages, expire tokens or limit requests at a chosen moment.
 * The last two tests own the store directly, so that they can destroy it while its work is still
 * waiting.
 */
#include "AppStoreIntegrationTests.h"

#include "Support/StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("@zhangwei:orvanta.local");
const QString kRoom = QStringLiteral("!manager-zhangwei:orvanta.local");
// Milliseconds that a polled condition may take before the test fails.
constexpr int kWait = 20000;

// The space and the newline around the name are deliberate: the session must still belong to
// "@zhangwei:orvanta.local".
bool signIn(AppStore& store, const TestDeployment& deployment) {
    return signInAs(store, deployment, " zhangwei\n");
}

// Gives false while the room itself is missing, so it can be polled before the room has arrived.
bool roomHolds(const AppStore& store, const QString& event) {
    const auto room = store.matrix().rooms.constFind(kRoom);
    return room != store.matrix().rooms.constEnd() && room->events().contains(event);
}

} // namespace

void AppStoreIntegrationTests::signsInSyncsAndSeesAnIncomingMessage() {
    TestDeployment deployment("demo.json", {"--test-control"});
    // Declared before the store so that the cache's folder is still there when the store goes.
    QTemporaryDir folder;
    TestStore store(std::nullopt, std::make_unique<MessageCache>(folder.path()));
    QVERIFY(signIn(*store.store, deployment));
    QCOMPARE(store->session()->userID(), kUser);
    QCOMPARE(store.vault->stored->id(), store->session()->id());
    QVERIFY(!store->authenticating());
    SyncRun run(*store.store);
    // A batch token means that the first sync is in. The message is injected only after that, so
    // it has to arrive through a later sync.
    QTRY_VERIFY_WITH_TIMEOUT(store->matrix().nextBatch.has_value(), kWait);
    QVERIFY(store->matrix().rooms.contains(kRoom));
    const JSONValue injected =
        testControl(deployment, "inject",
                    {{"room_id", kRoom},
                     {"sender", kUser},
                     {"content", JSONObject{{"msgtype", "m.text"}, {"body", "来自测试"}}}});
    const QString event = injected.object()->value("event_id").string().value();
    QTRY_VERIFY_WITH_TIMEOUT(roomHolds(*store.store, event), kWait);
    QVERIFY(!store->syncError());
}

void AppStoreIntegrationTests::refreshLoadsEveryResource() {
    TestDeployment deployment("demo.json", {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    awaitTask(store->refresh());
    QVERIFY(store->profile().has_value());
    // Compared as a list rather than tested for emptiness, so a failure prints which resources had
    // errors.
    QCOMPARE(store->resourceErrors(), QStringList());
    QVERIFY(!store->teams().isEmpty());
    QVERIFY(store->refreshed());
    QVERIFY(!store->loading());
}

void AppStoreIntegrationTests::expiryKeepsThePathForTheSameAccount() {
    TestDeployment deployment("demo.json", {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    const QList<Route> path{Route::room({kRoom, "R", {}, {}, {}, false})};
    {
        // The scope stops this sync before the second sign-in, which starts a run of its own.
        SyncRun run(*store.store);
        QTRY_VERIFY_WITH_TIMEOUT(store->matrix().rooms.contains(kRoom), kWait);
        store->setPath(path);
        testControl(deployment, "expire_token", {{"user_id", kUser}});
        // The waiting long poll still holds the old token's request: cut it.
        testControl(deployment, "drop_connections", {});
        QTRY_VERIFY_WITH_TIMEOUT(!store->session(), kWait);
    }
    // Expiry clears the session, its saved copy and the visible path, but keeps the path aside for
    // restoring.
    QCOMPARE(store->error(), std::optional<QString>("登录已过期，请重新登录。"));
    QVERIFY(!store.vault->stored);
    QVERIFY(store->path().isEmpty());
    QCOMPARE(store->restorePath(), path);

    QVERIFY(signIn(*store.store, deployment));
    // Signing in again does not yet forget the expired session. It and the kept path last until a
    // sync brings the rooms, and a refresh alone is not enough.
    QVERIFY(store->expiredSession().has_value());
    awaitTask(store->refresh());
    QVERIFY(store->path().isEmpty()); // the first sync is not in yet
    SyncRun run(*store.store);
    QTRY_COMPARE_WITH_TIMEOUT(store->path(), path, kWait);
    QVERIFY(!store->expiredSession());
    QVERIFY(store->restorePath().isEmpty());
}

void AppStoreIntegrationTests::rateLimitIsWaitedOutWithoutBackoff() {
    TestDeployment deployment("demo.json", {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    // Switched on only after sign-in, so the limit meets the sync and not the login.
    testControl(deployment, "rate_limit", {{"enabled", true}, {"retry_after_ms", 3000}});
    SyncRun run(*store.store);
    // Seeing the error proves that a request was really refused before the limit is lifted.
    QTRY_COMPARE_WITH_TIMEOUT(store->syncError(), std::optional<QString>("同步请求过于频繁。"),
                              kWait);
    testControl(deployment, "rate_limit", {{"enabled", false}});
    QTRY_VERIFY_WITH_TIMEOUT(store->matrix().nextBatch.has_value(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!store->syncError(), kWait);
    // Every wait was the server's 3 seconds: no back-off sleep, although each 429 failed a pass.
    QVERIFY(!store.clock->sleeps.isEmpty());
    // A single growing or default back-off delay among the recorded sleeps would fail here.
    for (const qint64 sleep : std::as_const(store.clock->sleeps))
        QCOMPARE(sleep, qint64(3000));
}

void AppStoreIntegrationTests::sentMessageIsConfirmedByItsEcho() {
    TestDeployment deployment("demo.json", {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    SyncRun run(*store.store);
    // The room must be present before sending, and it also makes the unchecked lookup in `echoed`
    // valid.
    QTRY_VERIFY_WITH_TIMEOUT(store->matrix().rooms.contains(kRoom), kWait);
    const QString transaction = newTransactionID();
    // The test picks the transaction id itself, so that it can recognise the echo by it later.
    QVERIFY(awaitTask(store->send(kRoom, "你好", std::nullopt, transaction, {})));
    QVERIFY(!store->sending(kRoom));
    // Looks the room up again on each poll and matches on transaction, room and sender, not on the
    // text, which another message could share.
    auto echoed = [&] {
        const ChatRoom& room = *store->matrix().rooms.constFind(kRoom);
        return std::any_of(room.events().cbegin(), room.events().cend(), [&](const auto& e) {
            return e.confirmsSend(transaction, kRoom, kUser, false);
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(echoed(), kWait);
}

// The generated main needs only the class from the header, so the slots defined further down run
// as well.
QTEST_GUILESS_MAIN(AppStoreIntegrationTests)

// Where the loops wait when their store goes.
enum class LoopWait { FirstRequests, LongPollAndPause, RateLimit };
// Lets the enum be used as a test data column.
Q_DECLARE_METATYPE(LoopWait)

void AppStoreIntegrationTests::sceneLoopsRunAndEndWithTheStore_data() {
    QTest::addColumn<LoopWait>("wait");
    QTest::newRow("first requests") << LoopWait::FirstRequests;
    QTest::newRow("long poll and 15-second pause") << LoopWait::LongPollAndPause;
    QTest::newRow("rate-limit wait") << LoopWait::RateLimit;
}

// The window's scene drives the three loops. A store that goes while they wait stops them, and
// each loop still finishes (its frame freed) without touching the store.
void AppStoreIntegrationTests::sceneLoopsRunAndEndWithTheStore() {
    QFETCH(LoopWait, wait);
    TestDeployment deployment("demo.json", {"--test-control"});
    auto memory = std::make_unique<MemoryVault>();
    // Built by hand instead of through TestStore, so that the test can destroy it with reset().
    auto store = std::make_unique<AppStore>(std::nullopt, std::make_unique<APIClient>(),
                                            std::move(memory), std::unique_ptr<MessageCache>());
    QVERIFY(signIn(*store, deployment));
    // Set before the loops start, so that their first sync is refused. The 60 seconds exceed
    // kWait, so a loop that sat out the limit would fail the final check.
    if (wait == LoopWait::RateLimit)
        testControl(deployment, "rate_limit", {{"enabled", true}, {"retry_after_ms", 60000}});
    store->setSceneActive(true);
    switch (wait) {
    // No event loop runs between starting the loops and destroying the store, so no reply can be
    // handled in between.
    case LoopWait::FirstRequests:
        // Every loop has sent its first request and waits for the reply.
        QVERIFY(store->loading());
        break;
    case LoopWait::LongPollAndPause:
        QTRY_VERIFY_WITH_TIMEOUT(store->matrix().nextBatch.has_value(), kWait);
        // Both the first sync and the first refresh must be over before the loops reach their
        // later waits.
        QTRY_VERIFY_WITH_TIMEOUT(store->refreshed() && !store->loading(), kWait);
        QVERIFY(store->matrix().rooms.contains(kRoom));
        QVERIFY(store->profile().has_value());
        break;
    case LoopWait::RateLimit:
        QTRY_VERIFY_WITH_TIMEOUT(store->syncLimitedUntil().has_value(), kWait);
        break;
    }
    // Taken before the reset, and weak so that the test itself does not keep the token alive.
    const std::weak_ptr<const void> loops = store->loopsRunning();
    store.reset();
    // The token outlives the store, which shows that something was still waiting when the store
    // went. It expires once the last holder is done.
    QVERIFY(!loops.expired());
    QTRY_VERIFY_WITH_TIMEOUT(loops.expired(), kWait);
}

// A screen's refresh carries no stop of its own. A store that goes while it waits for a reply
// ends it all the same, and it touches neither the store nor its client afterwards.
void AppStoreIntegrationTests::aRefreshWithoutAStopOfItsOwnEndsWithTheStore() {
    TestDeployment deployment("demo.json", {"--test-control"});
    auto store = std::make_unique<AppStore>(std::nullopt, std::make_unique<APIClient>(),
                                            std::make_unique<MemoryVault>(),
                                            std::unique_ptr<MessageCache>());
    QVERIFY(signIn(*store, deployment));
    // Lets earlier loading finish, so that the check after the next refresh starts can only be
    // about that refresh.
    QTRY_VERIFY_WITH_TIMEOUT(!store->loading(), kWait);
    // A QCoro task starts at once and runs to its first wait, so loading is already true on
    // return. The test holds the task, which therefore outlives the store.
    QCoro::Task<> refresh = store->refresh();
    QVERIFY(store->loading());
    store.reset();
    QTRY_VERIFY_WITH_TIMEOUT(refresh.isReady(), kWait);
}
