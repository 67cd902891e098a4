/*
 * Runs a file listing model against a signed-in test deployment and compares its rows, rendered as
 * short strings, with the folders and files expected. Once a store is set and the listing is
 * shown, loads run through the event loop, so the tests wait until loading ends before they read
 * rows. Folder changes in list mode travel out as a signal and back in through setFolder. Access
 * is withdrawn by logging out through the API, which makes the next request fail. The last tests
 * use a model without a store, since modes, crumbs and picking need no request.
 */
#include "FileListingViewModelTests.h"

#include "Files/FileListingViewModel.h"
#include "Support/StoreSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

using Kind = FileListingRow::Kind;

// The deployment is declared before the store and so outlives it. Passing false skips the refresh,
// which leaves the store without a profile.
struct SignedIn {
    TestDeployment deployment;
    TestStore store{std::nullopt};
    explicit SignedIn(bool refreshed = true) {
        // No test means anything without a session, so a failed sign-in aborts the whole run
        // instead of failing one check.
        if (!signInAs(*store.store, deployment, "zhangwei"))
            qFatal("sign-in failed");
        if (refreshed)
            awaitTask(store->refresh());
    }
};

//! A shown listing whose folder requests are followed as the browser follows them.
std::unique_ptr<FileListingViewModel> listing(AppStore* store, const QString& team = {}) {
    auto model = std::make_unique<FileListingViewModel>();
    // The model only asks for a folder and leaves the move to its owner. Without this connection
    // openCrumb would emit its signal and the rows would stay as they are.
    QObject::connect(model.get(), &FileListingViewModel::folderRequested, model.get(),
                     &FileListingViewModel::setFolder);
    // Team and store are in place before the listing is shown, so the first load already goes to
    // the right area.
    model->setTeam(team);
    model->setStore(store);
    model->setShown(true);
    return model;
}

// Gives each row as two blanks per depth, a mark for its kind and its name, so a file one level
// down in the tree reads "  f 需求说明.md". A loading row has no name, which leaves a blank after its
// mark.
QStringList texts(FileListingViewModel& model) {
    QStringList rows;
    for (const FileListingRow& row : model.rowModel()->rows()) {
        const QString kind = row.kind == Kind::Folder    ? QStringLiteral("d ")
                             : row.kind == Kind::File    ? QStringLiteral("f ")
                             : row.kind == Kind::Loading ? QStringLiteral("… ")
                                                         : QStringLiteral("e ");
        rows.append(QString(row.depth * 2, QLatin1Char(' ')) + kind + row.name);
    }
    return rows;
}

// Joins the parts of each path with slashes and keeps the order of the files, so a comparison also
// checks the sorting.
QStringList paths(const QList<BrowserFile>& files) {
    QStringList result;
    for (const BrowserFile& file : files)
        result.append(file.path().join(QLatin1Char('/')));
    return result;
}

} // namespace

void FileListingViewModelTests::thePersonalAreaOpensIntoAFolderAndBack() {
    SignedIn account;
    auto model = listing(account.store.store.get());
    // The tester follows the row model through all the changes below and reports a broken signal
    // or index as a test failure.
    QAbstractItemModelTester tester(model->rowModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model->loading());
    // The empty text stays away during a load, since the folder cannot be called empty before the
    // reply.
    QCOMPARE(model->emptyText(), QString());
    QTRY_VERIFY(!model->loading());
    QCOMPARE(texts(*model), (QStringList{"d 任务文件", "d 周报", "d 聊天附件"}));
    QVERIFY(!model->crumbsShown());

    model->tapFolder(QStringLiteral("任务文件"));
    QCOMPARE(model->folder(), QStringList{"任务文件"});
    QVERIFY(model->crumbsShown());
    QTRY_VERIFY(!model->loading());
    // A sub-folder is listed with "list" = "1": without it the server would answer with bytes.
    QCOMPARE(texts(*model), (QStringList{"d 登录页", "f 需求说明.md"}));
    const BrowserFile file = model->rowModel()->rows().at(1).file;
    QCOMPARE(file.path(), (QStringList{"任务文件", "需求说明.md"}));
    // The source names the area and the folders above the file, but not the file itself.
    QCOMPARE(file.source(), QStringLiteral("个人文件 / 任务文件"));
    QCOMPARE(model->rowModel()->rows().at(1).symbol, QStringLiteral("paperclip"));

    // Step -1 stands for the root, before the first folder of the path.
    model->openCrumb(-1);
    QCOMPARE(model->folder(), QStringList());
    QTRY_VERIFY(!model->loading());
    QCOMPARE(texts(*model), (QStringList{"d 任务文件", "d 周报", "d 聊天附件"}));
    QCOMPARE(model->failure(), std::nullopt);
}

void FileListingViewModelTests::aSearchCrossesEveryPageAndFiltersOnEachKeystroke_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // The search looks at the whole path: neither of these file names holds 登录页, only the folder
    // above them does.
    QTest::newRow("Chinese, in a folder name")
        << QStringLiteral("登录页")
        << QStringList{"任务文件/登录页/Login-Flow.txt", "任务文件/登录页/设计稿说明.md"};
    QTest::newRow("capitals find small letters")
        << QStringLiteral("LOGIN-") << QStringList{"任务文件/登录页/Login-Flow.txt"};
    QTest::newRow("the last page's file") << QStringLiteral("纪要")
                                          << QStringList{"聊天附件/8F2C1D3E-4B5A-4C6D-9E7F-"
                                                         "0A1B2C3D4E5F-会议纪要.txt"};
    // The leading blank is part of the search. No path has a blank before 周报, so nothing is found
    // although a folder has that name.
    QTest::newRow("untrimmed") << QStringLiteral(" 周报") << QStringList();
}

void FileListingViewModelTests::aSearchCrossesEveryPageAndFiltersOnEachKeystroke() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    SignedIn account;
    auto model = listing(account.store.store.get());
    QTRY_VERIFY(!model->loading());
    // The first search text starts a load of the whole area. Which text it is does not matter
    // here, because matches() holds the fetched files and results() those that fit the text.
    model->setSearch(QStringLiteral("x"));
    QVERIFY(model->loading());
    QTRY_VERIFY(!model->loading());
    // The demo pages its five files in twos.
    QCOMPARE(model->matches().size(), 5);
    QSignalSpy loads(model.get(), &FileListingViewModel::changed);
    model->setSearch(text);
    // The second text is answered at once from the files already fetched, so a keystroke costs no
    // load.
    QVERIFY(!model->loading());
    QCOMPARE(paths(model->results()), found);
    QCOMPARE(model->rowModel()->rowCount(), found.size());
    QCOMPARE(model->emptyText(),
             found.isEmpty() ? QStringLiteral("此文件区中没有匹配项") : QString());
    if (!found.isEmpty())
        QVERIFY(model->rowModel()->rows().first().source.startsWith(QStringLiteral("个人文件")));
    // Folders are never results themselves.
    for (const FileListingRow& row : model->rowModel()->rows())
        QCOMPARE(row.kind, Kind::File);
}

void FileListingViewModelTests::treeFoldersOpenInPlaceAndCloseWithoutARequest() {
    SignedIn account;
    auto model = listing(account.store.store.get());
    QTRY_VERIFY(!model->loading());
    // In tree mode a tap puts the folder's entries below it instead of moving into it, so folder()
    // stays at the root throughout.
    model->toggleTree();
    model->tapFolder(QStringLiteral("任务文件"));
    QCOMPARE(model->folder(), QStringList());
    // A loading row one level deeper holds the place until the child's listing arrives. The other
    // rows stay usable, and the listing does not count as empty.
    QCOMPARE(texts(*model), (QStringList{"d 任务文件", "  … ", "d 周报", "d 聊天附件"}));
    QCOMPARE(model->emptyText(), QString());
    QTRY_COMPARE(texts(*model), (QStringList{"d 任务文件", "  d 登录页", "  f 需求说明.md",
                                             "d 周报", "d 聊天附件"}));
    // An inner folder is named by its path from the root, since its name alone could occur in
    // several places.
    model->tapFolder(QStringLiteral("任务文件/登录页"));
    // Three top folders, two entries of 任务文件 and two files of 登录页 make the 7 rows.
    QTRY_COMPARE(texts(*model).size(), 7);
    QCOMPARE(texts(*model).mid(2, 2), (QStringList{"    f Login-Flow.txt", "    f 设计稿说明.md"}));
    QCOMPARE(model->rowModel()->rows().at(0).symbol, QStringLiteral("folder.fill"));

    // Closing the outer folder hides both levels below it, but the inner folder's open state is
    // kept for the next opening.
    model->tapFolder(QStringLiteral("任务文件"));
    QCOMPARE(texts(*model), (QStringList{"d 任务文件", "d 周报", "d 聊天附件"}));
    QCOMPARE(model->rowModel()->rows().at(0).symbol, QStringLiteral("folder"));
    // Reopened, the loaded entries show at once, the inner folder still open.
    model->tapFolder(QStringLiteral("任务文件"));
    QCOMPARE(texts(*model).size(), 7);
    QVERIFY(!model->loading());
}

void FileListingViewModelTests::aFailedChildLoadClosesItsFolderWithTheFailure() {
    SignedIn account;
    auto model = listing(account.store.store.get());
    // The root must be loaded while the token still works, so that the child's request is the one
    // that fails.
    QTRY_VERIFY(!model->loading());
    model->toggleTree();
    // The token is refused from now on: the child's listing fails.
    awaitTask(account.store->api().logout(*account.store->session()));
    model->tapFolder(QStringLiteral("周报"));
    QCOMPARE(texts(*model), (QStringList{"d 任务文件", "d 周报", "  … ", "d 聊天附件"}));
    QTRY_VERIFY(model->failure().has_value());
    // The loading row goes and the folder closes, so the failure is not mistaken for an open,
    // empty folder.
    QCOMPARE(texts(*model), (QStringList{"d 任务文件", "d 周报", "d 聊天附件"}));
    QCOMPARE(model->rowModel()->rows().at(1).symbol, QStringLiteral("folder"));
    // The expired state belongs to the dashboard, which a personal folder does not use.
    QVERIFY(!model->expired());
}

void FileListingViewModelTests::aFolderOpenedDuringALoadDropsTheOlderReply() {
    SignedIn account;
    auto model = listing(account.store.store.get());
    QTRY_VERIFY(!model->loading());
    model->tapFolder(QStringLiteral("任务文件"));
    QVERIFY(model->loading());
    // The request for 任务文件 is still under way here. Its reply must neither end the new load nor
    // fill the rows, or 周报 would show the entries of another folder.
    model->setFolder({"周报"});
    QVERIFY(model->loading());
    QTRY_VERIFY(!model->loading());
    QCOMPARE(texts(*model), QStringList{"f 第12周.md"});
    // The listing's value is "list" followed by the folder path, so it tells which folder the rows
    // answer for.
    QCOMPARE(model->listing(), (QStringList{"list", "周报"}));
}

void FileListingViewModelTests::aTeamAreaListsAndSearchesThroughTheDashboard() {
    SignedIn account;
    awaitTask(account.store->connectDashboard(QStringLiteral("zhangwei-demo")));
    // Checked first, so that a failed dashboard sign-in is not taken for a fault of the listing.
    QVERIFY(account.store->session()->dashboardID());
    auto model = listing(account.store.store.get(), QStringLiteral("dev"));
    QTRY_VERIFY(!model->loading());
    QCOMPARE(model->failure(), std::nullopt);
    // The dashboard's order, unsorted.
    QCOMPARE(texts(*model), (QStringList{"d 任务文件", "f 团队介绍.txt", "d 聊天附件"}));
    // Files of a team area carry the link symbol, those of the personal area the paperclip.
    QCOMPARE(model->rowModel()->rows().at(1).symbol, QStringLiteral("link"));
    model->tapFolder(QStringLiteral("聊天附件"));
    QTRY_VERIFY(!model->loading());
    QCOMPARE(model->emptyText(), QStringLiteral("此目录为空"));

    // The model stands in the empty folder 聊天附件, yet the search covers the whole team area.
    model->setSearch(QStringLiteral("说明"));
    QTRY_VERIFY(!model->loading());
    QCOMPARE(paths(model->results()), QStringList{"任务文件/登录页/接口说明.md"});
    // The source begins with the team as it was given to setTeam, followed by the folders.
    QCOMPARE(model->rowModel()->rows().at(0).source, QStringLiteral("dev / 任务文件 / 登录页"));
    // Depth-first, the last-listed folder first.
    QCOMPARE(paths(model->matches()),
             (QStringList{"团队介绍.txt", "任务文件/测试计划.md", "任务文件/登录页/接口说明.md"}));
}

void FileListingViewModelTests::aDashboardRefusalEndsTheTeamAreasAccess_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("shown");
    // Under the dashboard sign-in: a folder of unknown entries says nothing, a search its
    // empty result.
    QTest::addColumn<QString>("emptyText");
    // An empty search leaves the root listing in force, with its two folders and one file.
    QTest::newRow("listing") << QString() << 3 << QString();
    // Of the three files in the team area two hold md, 测试计划.md and 接口说明.md; 团队介绍.txt does not.
    QTest::newRow("search") << QStringLiteral("md") << 2 << QStringLiteral("此文件区中没有匹配项");
}

void FileListingViewModelTests::aDashboardRefusalEndsTheTeamAreasAccess() {
    QFETCH(QString, search);
    QFETCH(int, shown);
    QFETCH(QString, emptyText);
    SignedIn account;
    awaitTask(account.store->connectDashboard(QStringLiteral("zhangwei-demo")));
    auto model = listing(account.store.store.get(), QStringLiteral("dev"));
    QTRY_VERIFY(!model->loading());
    model->setSearch(search);
    QTRY_VERIFY(!model->loading());
    QCOMPARE(model->rowModel()->rowCount(), shown);
    // The logout goes straight to the API, and the model has to notice it from the refused reload.
    awaitTask(account.store->api().logoutDashboard(*account.store->session()));
    model->reload();
    QTRY_VERIFY(!model->loading());
    QVERIFY(model->expired());
    // The fetched files are dropped as well, so nothing of the team stays visible without access.
    // The refusal shows in expired() alone and sets no failure.
    QVERIFY(model->matches().isEmpty());
    QCOMPARE(model->rowModel()->rowCount(), 0);
    QCOMPARE(model->failure(), std::nullopt);
    QCOMPARE(model->emptyText(), emptyText);
}

void FileListingViewModelTests::aRefusalOfThePersonalAreaIsAFailureLine() {
    SignedIn account;
    auto personal = listing(account.store.store.get());
    QTRY_VERIFY(!personal->loading());
    // The rows are loaded before the token is refused, which gives the failed reload something to
    // keep.
    awaitTask(account.store->api().logout(*account.store->session()));
    personal->reload();
    QTRY_VERIFY(!personal->loading());
    // Never the dashboard's state: the rows stay, with the failure.
    QVERIFY(!personal->expired());
    QVERIFY(personal->failure());
    QCOMPARE(personal->rowModel()->rowCount(), 3);
}

void FileListingViewModelTests::anUnsafeProfileNameLoadsNothing() {
    SignedIn account;
    Profile profile = *account.store->profile();
    // In a path this name means the parent folder, so a request built from it would leave the
    // person's own folder. The rest of the profile stays as it was, so the name alone stops the
    // load.
    profile.name = QStringLiteral("..");
    account.store->setProfile(profile);
    auto model = listing(account.store.store.get());
    // No load starts, and neither a failure nor an empty text appears: the page stays blank and
    // does not claim that the folder is empty.
    QVERIFY(!model->loading());
    QCOMPARE(model->failure(), std::nullopt);
    QCOMPARE(model->rowModel()->rowCount(), 0);
    QCOMPARE(model->emptyText(), QString());
}

void FileListingViewModelTests::aListingShownBeforeTheProfileLoadsWhenItArrives() {
    SignedIn account(false);
    QVERIFY(!account.store->profile());
    // The listing has its store and is shown, but without a profile it has no personal folder to
    // ask for.
    auto model = listing(account.store.store.get());
    QVERIFY(!model->loading());
    QCOMPARE(model->rowModel()->rowCount(), 0);
    // No setter is called again: the arrival of the profile alone has to start the load.
    awaitTask(account.store->refresh());
    QTRY_COMPARE(texts(*model), (QStringList{"d 任务文件", "d 周报", "d 聊天附件"}));
}

void FileListingViewModelTests::modeButtonsSwitchBetweenListTreeAndGrid_data() {
    // Each letter is one press, t for the tree button and g for the grid button. The labels name
    // the mode the next press leads to, so an active tree offers 目录列表 and an active grid 列表.
    QTest::addColumn<QString>("presses");
    QTest::addColumn<bool>("tree");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QString>("treeLabel");
    QTest::addColumn<QString>("gridLabel");
    QTest::newRow("none") << "" << false << false << "目录树"
                          << "网格";
    QTest::newRow("tree") << "t" << true << false << "目录列表"
                          << "网格";
    QTest::newRow("tree twice") << "tt" << false << false << "目录树"
                                << "网格";
    QTest::newRow("grid") << "g" << false << true << "目录树"
                          << "列表";
    // The modes exclude each other: g in tree mode turns the tree off, and t in grid mode turns
    // the grid off.
    QTest::newRow("grid in tree mode") << "tg" << false << true << "目录树"
                                       << "列表";
    QTest::newRow("tree in grid mode") << "gt" << true << false << "目录列表"
                                       << "网格";
}

void FileListingViewModelTests::modeButtonsSwitchBetweenListTreeAndGrid() {
    QFETCH(QString, presses);
    QFETCH(bool, tree);
    QFETCH(bool, grid);
    QFETCH(QString, treeLabel);
    QFETCH(QString, gridLabel);
    FileListingViewModel model;
    for (QChar press : presses)
        press == QLatin1Char('t') ? model.toggleTree() : model.toggleGrid();
    QCOMPARE(model.tree(), tree);
    QCOMPARE(model.grid(), grid);
    QCOMPARE(model.columns(), grid ? 2 : 1);
    QCOMPARE(model.treeLabel(), treeLabel);
    QCOMPARE(model.gridLabel(), gridLabel);
    // An active mode's button shows the plain list symbol, because pressing it again returns to
    // the list.
    QCOMPARE(model.treeSymbol(), tree ? "list.bullet" : "list.bullet.indent");
    QCOMPARE(model.gridSymbol(), grid ? "list.bullet" : "square.grid.2x2");
}

void FileListingViewModelTests::breadcrumbsAskForTheFolderUpToTheirStep_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("folder");
    // Step n keeps the first n + 1 folders: step 1 of a, b, c gives a, b, and -1 keeps none.
    QTest::newRow("root") << -1 << QStringList();
    QTest::newRow("first") << 0 << QStringList{"a"};
    QTest::newRow("middle") << 1 << QStringList{"a", "b"};
    QTest::newRow("last") << 2 << QStringList{"a", "b", "c"};
}

void FileListingViewModelTests::breadcrumbsAskForTheFolderUpToTheirStep() {
    QFETCH(int, step);
    QFETCH(QStringList, folder);
    FileListingViewModel model;
    // Nothing connects the request back to setFolder here, so the model stays at a, b, c and its
    // crumbs remain even after the root is asked for.
    model.setFolder({"a", "b", "c"});
    QSignalSpy asked(&model, &FileListingViewModel::folderRequested);
    model.openCrumb(step);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).at(0).toStringList(), folder);
    QVERIFY(model.crumbsShown());
    // Search results come from the whole area, so the crumbs hide while there is a text, although
    // the folder is still set.
    model.setSearch(QStringLiteral("x"));
    QVERIFY(!model.crumbsShown());
}

void FileListingViewModelTests::onlyAPickerReportsAPickedFile() {
    const BrowserFile file =
        BrowserFile::team({"dev", "teams/研发团队/shared/", {"a.md"}, false, 3});
    FileListingViewModel model;
    // One spy covers both picks, so a final count of 1 also shows that the first pick was dropped
    // and not held back until picking was turned on.
    QSignalSpy picked(&model, &FileListingViewModel::picked);
    model.pick(file);
    QCOMPARE(picked.size(), 0);
    model.setPicking(true);
    model.pick(file);
    QCOMPARE(picked.size(), 1);
    // The file is read back from the variant the spy recorded, so BrowserFile must stay usable as
    // a meta type and comparable.
    QCOMPARE(picked.at(0).at(0).value<BrowserFile>(), file);
}

QTEST_GUILESS_MAIN(FileListingViewModelTests)
