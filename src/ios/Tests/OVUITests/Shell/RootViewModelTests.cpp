/*
 * Tests the view models behind the main window against a real AppStore built by TestStore. Each
 * test attaches a model with setStore, changes the store or calls the model, and then reads the
 * model's properties, so both directions of the link are covered. RootViewModel derives page,
 * banner, alert and account sheet from the store; RouteNavigator turns path changes into
 * navigation signals; DestinationViewModel resolves one route by its index in the path. Stores are
 * declared before the models that point to them, so the models are destroyed first.
 */
#include "RootViewModelTests.h"

#include "Shell/DestinationViewModel.h"
#include "Shell/RootViewModel.h"
#include "Shell/RouteNavigator.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Routes = QList<Route>;
const QString kUser = QStringLiteral("@zhangwei:orvanta.local");

// Puts the store in the state the models treat as connected. It takes both a profile and a Matrix
// sync token; the resource panel test sets the two separately to show that one is not enough.
void markConnected(AppStore& store) {
    store.setProfile(Profile{QStringLiteral("张伟"), 2, std::nullopt});
    store.changeMatrix([](MatrixState& matrix) { matrix.nextBatch = QStringLiteral("s1"); });
}

// Uses the id for both leading values and leaves the rest empty, so two rooms built from the same
// id compare equal.
Route room(const QString& id) {
    return Route::room(RoomDestination{id, id, std::nullopt, std::nullopt, std::nullopt, false});
}

// Only the name is set, since that is what a team route looks up.
Team team(const QString& name) {
    Team team;
    team.name = name;
    return team;
}

// The id doubles as the key that task routes carry, as in "/p/t1".
BoardTask task(const QString& id, const QString& title) {
    BoardTask task;
    task.id = id;
    task.title = title;
    return task;
}

} // namespace

// Walks the main area through three states: Connecting before any answer, Failure when the first
// refresh ends without a profile, and Pages once connected. The sync banner is hidden only in the
// Failure state, where the page shows the error itself.
void RootViewModelTests::mainAreaFollowsTheConnection() {
    TestStore store(sessionFor(kUser));
    RootViewModel model;
    model.setStore(store.store.get());
    QVERIFY(model.signedIn());
    QCOMPARE(model.userID(), kUser);
    QCOMPARE(model.mainArea(), RootViewModel::MainArea::Connecting);
    QVERIFY(model.syncFailureVisible());
    // Nothing listens on port 9: the first refresh fails before any profile arrived.
    awaitTask(store->refresh());
    QCOMPARE(model.mainArea(), RootViewModel::MainArea::Failure);
    // The page shows the first of the collected errors, not a joined list.
    QCOMPARE(model.connectionError(), store->resourceErrors().first());
    QVERIFY(!model.syncFailureVisible());
    QVERIFY(model.retryEnabled());
    markConnected(*store.store);
    QCOMPARE(model.mainArea(), RootViewModel::MainArea::Pages);
    QVERIFY(model.syncFailureVisible());
}

// The errors exist from the failed refresh on, but the panel stays hidden until the profile and
// the sync token are both there. The check after the profile alone guards that middle step.
void RootViewModelTests::resourcePanelNeedsAConnectionWithoutSyncTrouble() {
    TestStore store(sessionFor(kUser));
    RootViewModel model;
    model.setStore(store.store.get());
    awaitTask(store->refresh());
    QVERIFY(!store->resourceErrors().isEmpty());
    QVERIFY(!model.resourcePanelVisible());
    store->setProfile(Profile{QStringLiteral("张伟"), 2, std::nullopt});
    QVERIFY(!model.resourcePanelVisible());
    store->changeMatrix([](MatrixState& matrix) { matrix.nextBatch = QStringLiteral("s1"); });
    QVERIFY(model.resourcePanelVisible());
    QCOMPARE(model.resourceErrors(), store->resourceErrors());
}

void RootViewModelTests::selectingTheSameTabWritesNothing() {
    TestStore store(sessionFor(kUser));
    RootViewModel model;
    model.setStore(store.store.get());
    // Watches the store's signal, not the model's, because the point is whether a write reaches
    // the store.
    QSignalSpy writes(store.store.get(), &AppStore::selectedTabChanged);
    // The store starts on tab 0, so this asks for the tab already selected and has to cause no
    // signal.
    model.setSelectedTab(0);
    QCOMPARE(writes.count(), 0);
    model.setSelectedTab(2);
    QCOMPARE(store->selectedTab(), 2);
    QCOMPARE(writes.count(), 1);
}

void RootViewModelTests::titleIsTheSelectedTabsLabel() {
    TestStore store(sessionFor(kUser));
    RootViewModel model;
    model.setStore(store.store.get());
    QCOMPARE(model.labels(), QStringList({"助手", "我的团队", "工作台"}));
    QCOMPARE(model.icons(), QStringList({"bubble.left", "person.2", "briefcase"}));
    QCOMPARE(model.title(), QStringLiteral("助手"));
    QSignalSpy changes(&model, &RootViewModel::changed);
    // The tab is changed in the store behind the model's back; the title must follow and the model
    // must announce it. The number of signals is left open, only zero is wrong.
    store->setSelectedTab(1);
    QCOMPARE(model.title(), QStringLiteral("我的团队"));
    QVERIFY(changes.count() > 0);
}

void RootViewModelTests::alertOnlyWhileSignedInAndDismissClears() {
    // Without a session the same kind of error must not raise the alert here; the sign-in form
    // shows it as its own banner.
    TestStore signedOut(std::nullopt);
    RootViewModel outside;
    outside.setStore(signedOut.store.get());
    signedOut->setError(QStringLiteral("登录已过期，请重新登录。"));
    QVERIFY(!outside.alertVisible());

    TestStore store(sessionFor(kUser));
    RootViewModel model;
    model.setStore(store.store.get());
    store->setError(QStringLiteral("房间权限已变化，请重试。"));
    QVERIFY(model.alertVisible());
    QCOMPARE(model.alertText(), QStringLiteral("房间权限已变化，请重试。"));
    // Dismissing clears the error in the store rather than hiding it in the model, so the old text
    // cannot come back with the next change.
    model.dismissAlert();
    QVERIFY(!store->error());
    QVERIFY(!model.alertVisible());
}

void RootViewModelTests::accountSheetFollowsItsButtonAndTheSession() {
    TestStore store(sessionFor(kUser));
    RootViewModel model;
    model.setStore(store.store.get());
    QVERIFY(!model.accountPresented());
    model.presentAccount();
    QVERIFY(model.accountPresented());
    model.dismissAccount();
    QVERIFY(!model.accountPresented());
    // A session change that keeps a session (Dashboard access, say) leaves the sheet open.
    model.presentAccount();
    emit store->sessionChanged();
    QVERIFY(model.accountPresented());
    // Created after the sheet was opened, so the single signal counted below is the one for
    // closing at logout.
    QSignalSpy presented(&model, &RootViewModel::accountPresentedChanged);
    awaitTask(store->logout());
    QVERIFY(!model.accountPresented());
    QCOMPARE(presented.count(), 1);
}

void RootViewModelTests::syncRetryRenewsOnlyTheToken() {
    // No profile yet: the failure page's retry would refresh, the banner's must not.
    TestStore store(sessionFor(kUser));
    RootViewModel model;
    model.setStore(store.store.get());
    // The token is an opaque id that changes with each retry, so comparing it with the earlier
    // value shows that the press took effect. Loading staying false shows that no refresh was
    // started alongside.
    const QUuid first = store->syncRetry();
    model.retrySync();
    const QUuid second = store->syncRetry();
    QVERIFY(second != first);
    QVERIFY(!store->loading());
    model.retrySync();
    QVERIFY(store->syncRetry() != second);
    QVERIFY(!store->loading());
}

// keep is the number of leading routes that are equal in both paths, meaning the pages that can
// stay when the path changes.
void RootViewModelTests::navigatorKeepsTheCommonPrefix_data() {
    QTest::addColumn<Routes>("old");
    QTest::addColumn<Routes>("current");
    QTest::addColumn<int>("keep");
    QTest::newRow("push onto empty") << Routes() << Routes{room("!a")} << 0;
    QTest::newRow("push one more")
        << Routes{room("!a")} << Routes{room("!a"), Route::task("t")} << 1;
    QTest::newRow("back") << Routes{room("!a"), Route::task("t")} << Routes{room("!a")} << 1;
    QTest::newRow("replace the top")
        << Routes{room("!a"), Route::task("t")} << Routes{room("!a"), Route::team("x")} << 1;
    // The second routes are equal, but counting stops at the first difference, so the result is 0
    // and not 1.
    QTest::newRow("other root") << Routes{room("!a"), Route::task("t")}
                                << Routes{room("!b"), Route::task("t")} << 0;
    QTest::newRow("same") << Routes{Route::team("x")} << Routes{Route::team("x")} << 1;
}

void RootViewModelTests::navigatorKeepsTheCommonPrefix() {
    QFETCH(Routes, old);
    QFETCH(Routes, current);
    QTEST(RouteNavigator::commonPrefix(old, current), "keep");
}

void RootViewModelTests::navigatorAnnouncesOnlyChangedPaths() {
    TestStore store(sessionFor(kUser));
    store->setPath({room("!a")});
    RouteNavigator navigator;
    QSignalSpy moves(&navigator, &RouteNavigator::navigated);
    // Attaching a store that already has a path announces it at once, which is why the spy is
    // created beforehand.
    navigator.setStore(store.store.get());
    QCOMPARE(moves.count(), 1);
    QCOMPARE(moves.last(), QVariantList({0, 1}));
    store->setPath({room("!a"), Route::task("t")});
    // The two arguments are the routes kept and the new path length. Going from one route to two
    // keeps 1 and ends at 2; a count of added pages would have been 1.
    QCOMPARE(moves.last(), QVariantList({1, 2}));
    // Setting an equal path again must stay silent, so the count remains at 2.
    store->setPath({room("!a"), Route::task("t")});
    QCOMPARE(moves.count(), 2);
    store->setPath({});
    QCOMPARE(moves.last(), QVariantList({0, 0}));
    QCOMPARE(navigator.depth(), 0);
}

void RootViewModelTests::backDropsTheTopRoute() {
    TestStore store(sessionFor(kUser));
    store->setPath({room("!a"), Route::team("x")});
    RouteNavigator navigator;
    navigator.setStore(store.store.get());
    navigator.back();
    QCOMPARE(store->path(), Routes{room("!a")});
    navigator.back();
    // The path had two routes and this is the third step back, so it meets an empty path and must
    // leave it empty.
    navigator.back();
    QVERIFY(store->path().isEmpty());
}

// Each page finds its route through its index in the store's path and then looks the target up in
// the store's lists. When the target leaves the list, the page reports it as unavailable and the
// team page gives up its name, while its title stays.
void RootViewModelTests::destinationTurnsUnavailableWhenItsTargetGoes() {
    TestStore store(sessionFor(kUser));
    store->setTeams({team("alpha")});
    store->setTasks({task("/p/t1", "整理周报")});
    store->setPath({Route::team("alpha"), Route::task("/p/t1")});
    DestinationViewModel teamPage;
    teamPage.setStore(store.store.get());
    teamPage.setIndex(0);
    DestinationViewModel taskPage;
    taskPage.setStore(store.store.get());
    taskPage.setIndex(1);
    QCOMPARE(teamPage.title(), QStringLiteral("团队详情"));
    QCOMPARE(teamPage.unavailableText(), QString());
    QCOMPARE(teamPage.teamName(), QStringLiteral("alpha"));
    QCOMPARE(taskPage.title(), QStringLiteral("任务详情"));
    QCOMPARE(taskPage.taskKey(), QStringLiteral("/p/t1"));
    QCOMPARE(taskPage.unavailableText(), QString());
    store->setTeams({});
    QCOMPARE(teamPage.unavailableText(), QStringLiteral("团队已不可访问"));
    QCOMPARE(teamPage.teamName(), QString());
    QCOMPARE(teamPage.title(), QStringLiteral("团队详情"));
    store->setTasks({});
    QCOMPARE(taskPage.unavailableText(), QStringLiteral("任务已不可访问"));
}
void RootViewModelTests::aTaskRouteHandsItsNodeToTheTaskScreen() {
    TestStore store(sessionFor(kUser));
    store->setTasks({task("/p/t1", "整理周报")});
    // Three routes cover a known task with a node, the same task without one, and a task missing
    // from the store.
    store->setPath({Route::task("/p/t1", QStringLiteral("t1-a")), Route::task("/p/t1"),
                    Route::task("/p/gone", QStringLiteral("x"))});
    DestinationViewModel withNode;
    withNode.setStore(store.store.get());
    withNode.setIndex(0);
    QCOMPARE(withNode.taskKey(), QStringLiteral("/p/t1"));
    QCOMPARE(withNode.taskNode(), QStringLiteral("t1-a"));
    DestinationViewModel plain;
    plain.setStore(store.store.get());
    plain.setIndex(1);
    QCOMPARE(plain.taskNode(), QString());
    // A task that is gone opens no node either.
    DestinationViewModel gone;
    gone.setStore(store.store.get());
    gone.setIndex(2);
    QCOMPARE(gone.taskNode(), QString());
    QCOMPARE(gone.unavailableText(), QStringLiteral("任务已不可访问"));
    // The same task at another node is another route.
    QVERIFY(Route::task("/p/t1", QStringLiteral("t1-a")) != Route::task("/p/t1"));
    // Equality alone does not demand different hashes; this pins that the node takes part in qHash
    // as well as in the comparison.
    QVERIFY(qHash(Route::task("/p/t1", QStringLiteral("t1-a"))) != qHash(Route::task("/p/t1")));
}

QTEST_GUILESS_MAIN(RootViewModelTests)
