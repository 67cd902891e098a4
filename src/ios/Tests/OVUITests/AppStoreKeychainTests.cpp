/*
 * Takes a saved session through launch, sign-out and relaunch, using a fresh store for each
 * launch. What the second store finds can therefore come only from the vault, not from the first
 * store's memory.
 */
#include "AppStoreKeychainTests.h"

#include "AppStore.h"
#include "StoreSupport.h"
#include "TestSupport.h"

#include <QTest>

// Against the real Secret Service that scripts/with-keyring starts.
void AppStoreKeychainTests::savedSessionSurvivesARelaunchAndSignOutDeletesIt() {
    const AccountSession session = sessionFor("@me:x", "http://127.0.0.1:9");
    SessionVault vault;
    awaitTask(vault.save(session));

    auto launch = [] {
        return std::make_unique<AppStore>(std::nullopt, std::make_unique<APIClient>(),
                                          std::make_unique<SessionVault>(), nullptr,
                                          std::make_shared<FakeClock>());
    };
    // The session was saved before this store existed, so the store must load it.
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
    // No session and no error: an emptied vault counts as signed out, not as a failed load.
    QVERIFY(!relaunched->session());
    QVERIFY(!relaunched->error());
}

QTEST_GUILESS_MAIN(AppStoreKeychainTests)
