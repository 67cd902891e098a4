#include "AppStoreKeychainTests.h"

#include "Store/AppStore.h"
#include "Support/FixtureSupport.h"
#include "Support/StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("@zhangwei:orvanta.local");
const QString kLina = QStringLiteral("@lina:orvanta.local");
const QString kHistoryRoom = QStringLiteral("!history:orvanta.local");
constexpr int kHistoryLength = 160;
constexpr int kWait = 20000;

//! The demo with a room of 160 messages from lina, far more than a sync's limited timeline.
QString historyFixture(const QTemporaryDir& folder) {
    return fixtures::demoVariant(folder, "history.json", [](JSONObject& fixture) {
        fixtures::addHistoryRoom(fixture, kHistoryRoom, kLina, kUser, kHistoryLength);
    });
}

//! A launch of the app as start-up builds it, on the given caches folder and the keychain.
std::unique_ptr<AppStore> launch(const QString& caches = {}) {
    std::unique_ptr<MessageCache> cache;
    if (!caches.isEmpty())
        cache = std::make_unique<MessageCache>(caches);
    return std::make_unique<AppStore>(std::nullopt, std::make_unique<APIClient>(),
                                      std::make_unique<SessionVault>(), std::move(cache),
                                      std::make_shared<FakeClock>());
}

const ChatRoom* historyRoom(const AppStore& store) {
    const auto found = store.matrix().rooms.constFind(kHistoryRoom);
    return found == store.matrix().rooms.constEnd() ? nullptr : &*found;
}

QStringList messageIDs(const ChatRoom& room) {
    QStringList ids;
    for (const ChatMessage& message : room.messages())
        ids.append(message.id);
    return ids;
}

QStringList historyIDs(int first, int last) {
    QStringList ids;
    for (int n = first; n <= last; ++n)
        ids.append("$h" + QString::number(n));
    return ids;
}

} // namespace

// Against the real Secret Service that scripts/with-keyring starts.
void AppStoreKeychainTests::savedSessionSurvivesARelaunchAndSignOutDeletesIt() {
    const AccountSession session = sessionFor("@me:x", "http://127.0.0.1:9");
    SessionVault vault;
    awaitTask(vault.save(session));

    auto store = launch();
    awaitTask(store->loadSavedSession(vault));
    QVERIFY(store->session().has_value());
    QCOMPARE(store->session()->id(), session.id());
    QVERIFY(!store->error());

    // Nothing listens at the address, so the server sign-out fails after the local one.
    awaitTask(store->logout());
    QVERIFY(!store->session());
    QVERIFY(store->error()->startsWith("本地登录已清除，服务器注销未完成："));

    auto relaunched = launch();
    awaitTask(relaunched->loadSavedSession(vault));
    QVERIFY(!relaunched->session());
    QVERIFY(!relaunched->error());
}

// A cold start shows the history the last launch kept, not only what the first sync carries.
void AppStoreKeychainTests::secondLaunchMergesTheCachedHistory() {
    QTemporaryDir folder;
    TestDeployment deployment(historyFixture(folder));
    const QString caches = folder.filePath("caches");
    QUuid account;
    {
        auto store = launch(caches);
        QVERIFY(signInAs(*store, deployment, "zhangwei"));
        account = store->session()->id();
        SyncRun run(*store);
        QTRY_VERIFY_WITH_TIMEOUT(historyRoom(*store), kWait);
        // The sync carries the newest messages only; paging brings the rest and asks for a write.
        QVERIFY(messageIDs(*historyRoom(*store)).size() < kHistoryLength);
        for (int page = 0; page < 10 && !historyRoom(*store)->historyExhausted; ++page)
            awaitTask(store->olderMessages(kHistoryRoom));
        QCOMPARE(messageIDs(*historyRoom(*store)), historyIDs(1, kHistoryLength));
        QVERIFY(store->isHistoryPending(kHistoryRoom));
        QTRY_VERIFY_WITH_TIMEOUT(!store->isHistoryPending(kHistoryRoom), kWait);
    } // the cache finishes the submitted write as it goes

    auto store = launch(caches);
    awaitTask(store->loadSavedSession(SessionVault()));
    QVERIFY(store->session());
    QCOMPARE(store->session()->id(), account);
    QCOMPARE(store->session()->userID(), kUser);
    {
        SyncRun run(*store);
        QTRY_VERIFY_WITH_TIMEOUT(store->matrix().nextBatch.has_value(), kWait);
    }
    // After that first sync alone the room holds all of it, and pages no further back.
    const ChatRoom* room = historyRoom(*store);
    QVERIFY(room);
    QCOMPARE(messageIDs(*room), historyIDs(1, kHistoryLength));
    QVERIFY(room->historyExhausted);
    QVERIFY(!room->previousBatch);

    awaitTask(store->logout());
}

void AppStoreKeychainTests::dashboardConnection_data() {
    QTest::addColumn<bool>("connectedBefore");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("failure"); // HTTP status; 0 = connected

    QTest::newRow("first connection") << false << "zhangwei-demo" << 0;
    QTest::newRow("replacing an access") << true << "zhangwei-demo" << 0;
    QTest::newRow("wrong password") << false << "错误的密码" << 401;
    QTest::newRow("wrong password keeps the access") << true << "错误的密码" << 401;
}

void AppStoreKeychainTests::dashboardConnection() {
    QFETCH(bool, connectedBefore);
    QFETCH(QString, password);
    QFETCH(int, failure);
    TestDeployment deployment;
    auto store = launch();
    QVERIFY(signInAs(*store, deployment, "zhangwei"));
    if (connectedBefore)
        awaitTask(store->connectDashboard("zhangwei-demo"));
    const AccountSession before = *store->session();
    QCOMPARE(before.dashboard().has_value(), connectedBefore);
    store->avatarImages().insert("agent/manager-default", new QByteArray("png"));

    int status = 0;
    try {
        awaitTask(store->connectDashboard(password));
    } catch (const APIError& error) {
        QCOMPARE(error.kind(), APIError::Kind::Http);
        status = error.status();
    }
    QCOMPARE(status, failure);
    const AccountSession after = *store->session();
    QCOMPARE(after.id(), before.id());
    const auto saved = awaitTask(SessionVault().load());
    QVERIFY(saved);
    QCOMPARE(saved->jsonObject(), after.jsonObject());
    QVERIFY(!store->error());

    // What the dashboard answers a session's avatar request: 200, or the failure's status.
    auto avatarStatus = [&](const AccountSession& session) {
        try {
            return awaitTask(store->api().dashboardAvatar(session, "manager-default", true))
                           .isEmpty()
                       ? 204
                       : 200;
        } catch (const APIError& error) {
            return error.status();
        }
    };
    if (failure) {
        QCOMPARE(after.dashboardID(), before.dashboardID());
        QCOMPARE(store->avatarImages().count(), 1);
        if (connectedBefore)
            QCOMPARE(avatarStatus(after), 200);
    } else {
        QVERIFY(after.dashboard());
        QVERIFY(after.dashboardID() != before.dashboardID());
        QCOMPARE(store->avatarImages().count(), 0);
        QCOMPARE(avatarStatus(after), 200);
        // The access it replaced is signed out at the dashboard.
        if (connectedBefore)
            QCOMPARE(avatarStatus(before), 401);
    }
    awaitTask(store->logout());
}

QTEST_GUILESS_MAIN(AppStoreKeychainTests)
