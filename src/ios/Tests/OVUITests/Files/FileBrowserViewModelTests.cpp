/*
 * Drives a file browser model over a store and checks which area, folder and content it offers.
 * Areas are chosen by menu index: 0 is the personal area and the teams follow in the store's
 * order. A browsing model writes its team and folders back to the store, while a picking one keeps
 * them to itself. The last test signs in to a test deployment and follows the listing's identity
 * through two dashboard sign-ins.
 */
#include "FileBrowserViewModelTests.h"

#include "Files/FileBrowserViewModel.h"
#include "Support/StoreSupport.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Content = FileBrowserViewModel::Content;

// Without a title the menu falls back to the name, which is why ops appears as itself.
Team team(const QString& name, std::optional<QString> title) {
    Team value;
    value.name = name;
    value.teamName = std::move(title);
    return value;
}

// The store is declared first and so destroyed last: the model holds a raw pointer to it.
struct Browser {
    TestStore store{sessionFor(QStringLiteral("@zhangwei:orvanta.local"))};
    FileBrowserViewModel model;
    explicit Browser(bool picking = false) {
        store->setTeams({team("dev", QStringLiteral("研发团队")), team("ops", QString())});
        // The mode is set before the store, so the model already knows whether it is a picker when
        // the store's state reaches it.
        model.setPicking(picking);
        model.setStore(store.store.get());
    }
};

} // namespace

void FileBrowserViewModelTests::theMenuOffersThePersonalAreaThenEveryTeam() {
    Browser browser;
    QCOMPARE(browser.model.areaOptions(), (QStringList{"个人文件", "研发团队", "ops"}));
    QCOMPARE(browser.model.areaTitle(), QStringLiteral("个人文件"));
    QCOMPARE(browser.model.areaSymbol(), QStringLiteral("person"));
    QCOMPARE(browser.model.content(), Content::Listing);
    // The menu marks the area in force.
    QCOMPARE(browser.model.areaChecks(), (QList<bool>{true, false, false}));
    browser.model.chooseArea(1);
    QCOMPARE(browser.model.areaChecks(), (QList<bool>{false, true, false}));
    QCOMPARE(browser.store->fileTeam(), QStringLiteral("dev"));
    QCOMPARE(browser.model.areaTitle(), QStringLiteral("研发团队"));
    QCOMPARE(browser.model.areaSymbol(), QStringLiteral("person.2"));
    browser.model.chooseArea(2);
    QCOMPARE(browser.model.areaTitle(), QStringLiteral("ops"));
    // The area chosen above, ops, is still in force here, yet the menu drops it with its team.
    browser.store->setTeams({});
    QCOMPARE(browser.model.areaOptions(), QStringList{"个人文件"});
}

void FileBrowserViewModelTests::aTeamAreaNeedsTheDashboardAndAGoneTeamIsUnavailable() {
    Browser browser;
    browser.model.chooseArea(1);
    QCOMPARE(browser.model.content(), Content::Dashboard);
    // The spy starts after the choice of area, so only the change of teams can raise its count.
    QSignalSpy changed(&browser.model, &FileBrowserViewModel::changed);
    browser.store->setTeams({team("ops", QString())});
    QVERIFY(changed.size() > 0);
    QCOMPARE(browser.model.content(), Content::Unavailable);
    // The title went with the team, so the area falls back from 研发团队 to the name dev.
    QCOMPARE(browser.model.areaTitle(), QStringLiteral("dev"));
    browser.model.chooseArea(0);
    QCOMPARE(browser.model.content(), Content::Listing);
}

void FileBrowserViewModelTests::eachAreaReopensAtItsOwnFolder_data() {
    QTest::addColumn<bool>("picking");
    QTest::newRow("browsing") << false;
    QTest::newRow("picking") << true;
}

void FileBrowserViewModelTests::eachAreaReopensAtItsOwnFolder() {
    QFETCH(bool, picking);
    Browser browser(picking);
    browser.model.setFolder({"任务文件", "登录页"});
    browser.model.chooseArea(1);
    // An area that was not visited before opens at its root.
    QCOMPARE(browser.model.folder(), QStringList());
    browser.model.setFolder({"聊天附件"});
    browser.model.chooseArea(0);
    QCOMPARE(browser.model.folder(), (QStringList{"任务文件", "登录页"}));
    browser.model.chooseArea(1);
    QCOMPARE(browser.model.folder(), QStringList{"聊天附件"});
    // Only browsing keeps the place in the store.
    QCOMPARE(browser.store->fileFolders().value("dev"),
             picking ? QStringList() : QStringList{"聊天附件"});
    // The picker's model stands on dev here, but the store's team stays empty.
    QCOMPARE(browser.store->fileTeam(), picking ? QString() : QStringLiteral("dev"));
}

void FileBrowserViewModelTests::thePickerStartsAtThePersonalRootWhateverTheWorkbenchShows() {
    Browser browser;
    browser.model.chooseArea(1);
    browser.model.setFolder({"任务文件"});
    // The second round shows that a picker leaves nothing behind: the first one moved to ops and
    // into x, and the next must still start at the personal root.
    for (int opening = 0; opening < 2; ++opening) {
        FileBrowserViewModel picker;
        picker.setPicking(true);
        picker.setStore(browser.store.store.get());
        QCOMPARE(picker.area(), QString());
        QCOMPARE(picker.folder(), QStringList());
        picker.chooseArea(2);
        picker.setFolder({"x"});
    }
    QCOMPARE(browser.model.area(), QStringLiteral("dev"));
    QCOMPARE(browser.model.folder(), QStringList{"任务文件"});
}

void FileBrowserViewModelTests::choosingTheCurrentAreaChangesNothing() {
    Browser browser;
    browser.model.chooseArea(1);
    QSignalSpy changed(&browser.model, &FileBrowserViewModel::changed);
    QSignalSpy stored(browser.store.store.get(), &AppStore::fileTeamChanged);
    browser.model.chooseArea(1);
    // The menu has three options, so index 7 is out of range and is ignored like the repeated 1.
    browser.model.chooseArea(7);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(stored.size(), 0);
}

void FileBrowserViewModelTests::aDashboardSignInGivesTheListingANewIdentity() {
    TestDeployment deployment;
    // The store starts without a session, and signInAs supplies it from the deployment.
    TestStore store{std::nullopt};
    QVERIFY(signInAs(*store.store, deployment, "zhangwei"));
    awaitTask(store->refresh());
    FileBrowserViewModel model;
    model.setStore(store.store.get());
    const QString personal = model.identity();
    model.chooseArea(1);
    QCOMPARE(model.area(), QStringLiteral("dev"));
    QCOMPARE(model.content(), Content::Dashboard);
    const QString signedOut = model.identity();
    QVERIFY(signedOut != personal);
    awaitTask(store->connectDashboard(QStringLiteral("zhangwei-demo")));
    QCOMPARE(model.content(), Content::Listing);
    const QString first = model.identity();
    QVERIFY(first != signedOut);
    // The same sign-in repeated must still change the identity, so area and sign-in state alone
    // cannot make it up.
    awaitTask(store->connectDashboard(QStringLiteral("zhangwei-demo")));
    QVERIFY(model.identity() != first);
}

// A core application is enough: it gives the awaited tasks an event loop without a display.
QTEST_GUILESS_MAIN(FileBrowserViewModelTests)
