/*
 * Drives the artifacts list and the file preview against a test deployment, and checks rows,
 * levels, filters, load state and navigation. Each test signs in an account of its own, so no
 * state passes from one to the next. Loading goes on after the model is made, so tests that need
 * the loaded files wait until loaded() holds a key. The models keep a pointer to the store, which
 * is why the account is declared before them and outlives them.
 */
#include "ArtifactsViewModelTests.h"

#include "Files/ArtifactsViewModel.h"
#include "Files/FilePreviewViewModel.h"
#include "Support/StoreSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

using Kind = ArtifactRow::Kind;

// Members are built in the order they are declared and destroyed in reverse: the deployment is up
// before the store signs in to it, and the store is gone before the deployment is.
struct SignedIn {
    TestDeployment deployment;
    TestStore store{std::nullopt};
    explicit SignedIn(const QStringList& extra = {})
        : deployment(QStringLiteral("demo.json"), extra) {
        // qFatal ends the whole run. A QVERIFY would only return from this constructor, and the
        // test would go on without a session.
        if (!signInAs(*store.store, deployment, "zhangwei"))
            qFatal("sign-in failed");
        // Tests read tasks() and teams() straight after construction, so the first refresh has to
        // be finished here.
        awaitTask(store->refresh());
    }
};

// The store is set before the model is shown, so that there is something to load from at that
// moment. This returns before loading ends; the caller waits for loaded().
std::unique_ptr<ArtifactsViewModel> artifacts(AppStore* store) {
    auto model = std::make_unique<ArtifactsViewModel>();
    model->setStore(store);
    model->setShown(true);
    return model;
}

// The result points into the model's own rows, so look the file up again after a filter or level
// change. It is null when no file row has exactly this title; header, group and task rows with
// that title are passed over.
const ArtifactRow* fileRow(ArtifactsViewModel& model, const QString& name) {
    for (const ArtifactRow& row : model.rowModel()->rows())
        if (row.kind == Kind::File && row.title == name)
            return &row;
    return nullptr;
}

} // namespace

void ArtifactsViewModelTests::drillsDownToATasksFilesWithTheirOriginsAndTargets() {
    SignedIn account;
    auto model = artifacts(account.store.store.get());
    // Watches the row model through every change below and reports a broken index or signal as a
    // test failure. Declared after the model, it is destroyed first.
    QAbstractItemModelTester tester(model->rowModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTRY_VERIFY(model->loaded().has_value());
    QVERIFY(model->rowModel()->rowCount() > 0);
    QCOMPARE(model->rowModel()->rows().first().kind, Kind::Group);
    const auto group =
        std::find_if(model->rowModel()->rows().begin(), model->rowModel()->rows().end(),
                     [](const ArtifactRow& row) { return row.title == "会员登录改版 · dev"; });
    QVERIFY(group != model->rowModel()->rows().end());
    // The id is copied because openGroup() puts other rows in place, after which the iterator must
    // not be used.
    const QString project = group->id;
    model->openGroup(project);
    QCOMPARE(model->level(), project);
    QVERIFY(model->crumbsShown());
    QVERIFY(!model->taskShown());
    QCOMPARE(model->projectCrumb(), QStringLiteral("会员登录改版 · dev"));
    const auto task = std::find_if(model->rowModel()->rows().begin(),
                                   model->rowModel()->rows().end(), [](const ArtifactRow& row) {
                                       return row.kind == Kind::Task && row.title == "会员登录改版";
                                   });
    QVERIFY(task != model->rowModel()->rows().end());
    // Only the part before the first separator is compared: "2 个文件 · x" gives "2 个文件", so whatever
    // follows it may vary.
    QCOMPARE(task->subtitle.section(" · ", 0, 0), QStringLiteral("2 个文件"));
    const QString board = task->id;
    model->openTask(board);
    QVERIFY(model->taskShown());
    QCOMPARE(model->rowModel()->rows().first().kind, Kind::Header);
    QCOMPARE(model->rowModel()->rows().first().subtitle, QStringLiteral("查看任务详情"));

    // A file of the task itself has an empty origin and no node in its target. A file of a node
    // has the node's title as origin and the node's id in the target; the board is the same for
    // both.
    const ArtifactRow* own = fileRow(*model, "总体方案.md");
    QVERIFY(own);
    QCOMPARE(own->origin, QString());
    QCOMPARE(own->target.boardID, board);
    QCOMPARE(own->target.nodeID, std::nullopt);
    const ArtifactRow* node = fileRow(*model, "登录页截图.png");
    QVERIFY(node);
    QCOMPARE(node->origin, QStringLiteral("实现登录页面"));
    QCOMPARE(node->target.boardID, board);
    QCOMPARE(node->target.nodeID, std::optional<QString>("T-102"));

    // The type filter narrows the task's files; the extension menu offers what loaded.
    QCOMPARE(model->extensionOptions(), (QStringList{"MD", "PNG"}));
    // Index 1 of {MD, PNG} is PNG, so the .md row must go and the .png row must stay.
    model->chooseExtension(1);
    QCOMPARE(model->typeLabel(), QStringLiteral("PNG"));
    QVERIFY(!fileRow(*model, "总体方案.md"));
    QVERIFY(fileRow(*model, "登录页截图.png"));
    // The way back goes one level at a time, from the task to its project and then to the list of
    // all.
    model->showProject();
    QCOMPARE(model->level(), project);
    model->showAll();
    QCOMPARE(model->level(), QStringLiteral("all"));
}

void ArtifactsViewModelTests::aTaskWithoutDetailsListsItsFailuresAndStaysListed() {
    SignedIn account({QStringLiteral("--test-control")});
    // A task the controller lists without any document of its own.
    testControl(account.deployment, "task",
                {{"task_id", "T-300"}, {"title", "整理季报模板"}, {"status", "pending"}});
    // The refresh in the constructor ran before T-300 was added, so the store has to refresh again
    // before a model loads from it.
    awaitTask(account.store->refresh());
    auto model = artifacts(account.store.store.get());
    QTRY_VERIFY(model->loaded().has_value());
    const auto failed =
        std::find_if(account.store->tasks().begin(), account.store->tasks().end(),
                     [](const BoardTask& task) { return task.title == "整理季报模板"; });
    QVERIFY(failed != account.store->tasks().end());
    // value() gives a default entry for an unknown id, so the check of the error below also proves
    // that an entry was stored for the failed task.
    const Artifacts::Entry entry = model->entries().value(failed->id);
    QVERIFY(entry.error);
    // Both reads failed, and each leaves one line: the file directory first, the delivery list
    // second. The load as a whole still completes, as loaded() has a value by now.
    const QStringList lines = entry.error->split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("文件目录 · ")));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("交付清单 · ")));
    QVERIFY(entry.origins.nodes.isEmpty());
    // The task may stand in any group, so all of them are searched by id.
    bool listed = false;
    for (const TaskBoardListing::Group& group : model->groups())
        for (const BoardTask& row : group.rows)
            listed = listed || row.id == failed->id;
    QVERIFY(listed);
    QCOMPARE(Artifacts::detail(*failed, model->entries(), account.store->artifacts()),
             QStringLiteral("部分产物加载失败"));
}

void ArtifactsViewModelTests::aCompleteLoadIsNotReadAgainUntilTheKeyChanges() {
    SignedIn account;
    auto model = artifacts(account.store.store.get());
    QTRY_VERIFY(model->loaded().has_value());
    const auto key = model->loaded();
    // Gone and back with the same key: nothing is read again.
    model->setShown(false);
    model->setShown(true);
    QCOMPARE(model->loaded(), key);
    // A finished load leaves one entry for each task in the store.
    QCOMPARE(model->entries().size(), account.store->tasks().size());
    // A format, order or level change leaves the key.
    model->chooseOrder(2);
    model->chooseType(1);
    QCOMPARE(model->loaded(), key);
    // The refresh button reads every task again: each shows as loading until it is read.
    model->reload();
    // reload() drops the key and the entries before it returns, so these two checks need no wait.
    // The key that comes afterwards must differ from the old one although the tasks are the same.
    QVERIFY(!model->loaded());
    QVERIFY(model->entries().isEmpty());
    QTRY_VERIFY(model->loaded().has_value());
    QVERIFY(model->loaded() != key);
}

void ArtifactsViewModelTests::anotherSessionStoresNothing() {
    SignedIn account;
    auto model = artifacts(account.store.store.get());
    QVERIFY(!model->loaded());
    // Signing out while the first task is read: that task gets no entry.
    awaitTask(account.store->logout());
    QVERIFY(!account.store->session());
    // The load begun under the old session may leave neither a key nor an entry behind.
    QCOMPARE(model->loaded(), std::nullopt);
    QVERIFY(model->entries().isEmpty());
    // Signed in again, everything is read anew for the new session.
    QVERIFY(signInAs(*account.store.store, account.deployment, "zhangwei"));
    awaitTask(account.store->refresh());
    QTRY_VERIFY(model->loaded().has_value());
    QCOMPARE(model->entries().size(), account.store->tasks().size());
}

void ArtifactsViewModelTests::theFilterBarNamesItsChoices() {
    SignedIn account;
    auto model = artifacts(account.store.store.get());
    QCOMPARE(model->teamLabel(), QStringLiteral("全部团队"));
    QCOMPARE(model->teamOptions().first(), QStringLiteral("全部团队"));
    // The extra one is the choice of all teams at index 0, so index 1 below is the first real
    // team.
    QCOMPARE(model->teamOptions().size(), account.store->teams().size() + 1);
    // Before anything loaded there is no extension submenu.
    QCOMPARE(model->typeOptions(),
             (QStringList{"全部类型", "图片", "文档", "数据", "代码", "其他"}));
    QCOMPARE(model->orderLabel(), QStringLiteral("最新优先"));
    model->chooseTeam(1);
    QCOMPARE(model->teamLabel(), QStringLiteral("研发团队"));
    // The six types take the indexes 0 to 5, which makes 2 文档 and puts the extension entry, once
    // it is there, at 6. Choosing a type returns false; choosing the extension entry returns true
    // and leaves the type as it was.
    QVERIFY(!model->chooseType(2));
    QCOMPARE(model->typeLabel(), QStringLiteral("文档"));
    QTRY_VERIFY(model->loaded().has_value());
    QCOMPARE(model->typeOptions().last(), QStringLiteral("按扩展名"));
    QVERIFY(model->chooseType(6));
    QCOMPARE(model->typeLabel(), QStringLiteral("文档"));
}

void ArtifactsViewModelTests::theHeaderRowOpensTheTask() {
    SignedIn account;
    auto model = artifacts(account.store.store.get());
    const BoardTask task = account.store->tasks().first();
    // No wait for loading is needed: the id alone is enough to put one route on the store's path.
    model->openDetail(task.id);
    QCOMPARE(account.store->path().size(), 1);
    QCOMPARE(account.store->path().first(), Route::task(task.id));
}

// A link needs a board that is among the store's tasks, which T-999 is not. The kind depends on
// the node alone, so the rows without one read 所属任务 even when nothing is linked.
void ArtifactsViewModelTests::thePreviewLinksToTheTaskOrItsNode_data() {
    QTest::addColumn<QString>("board");
    QTest::addColumn<std::optional<QString>>("node");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::newRow("the task's own file")
        << "dev/P-1/T-100" << std::optional<QString>() << true << "任务 / 会员登录改版"
        << "所属任务";
    QTest::newRow("a node's file")
        << "dev/P-1/T-100" << std::optional<QString>("T-102") << true << "节点 / 实现登录页面"
        << "所属节点";
    QTest::newRow("a task no longer on the board")
        << "dev/P-1/T-999" << std::optional<QString>() << false << ""
        << "所属任务";
    QTest::newRow("no target") << "" << std::optional<QString>() << false << ""
                               << "所属任务";
}

void ArtifactsViewModelTests::thePreviewLinksToTheTaskOrItsNode() {
    QFETCH(QString, board);
    QFETCH(std::optional<QString>, node);
    QFETCH(bool, linked);
    QFETCH(QString, text);
    QFETCH(QString, kind);
    SignedIn account;
    FilePreviewViewModel preview;
    preview.setStore(account.store.store.get());
    // File and origin are the same for every row, so only the target can make a difference:
    // without a node the link names the task, though this file belongs to T-102.
    preview.setFile(BrowserFile::workspace({"登录页截图.png",
                                            WorkspaceFile::Artifact{"T-102", "dev", "a-2", "1"},
                                            std::nullopt, std::nullopt, false, 70}));
    preview.setOrigin(QStringLiteral("实现登录页面"));
    preview.setTarget(ArtifactTarget{board, node});
    QCOMPARE(preview.taskLinked(), linked);
    if (linked)
        QCOMPARE(preview.linkText(), text);
    QCOMPARE(preview.linkKind(), kind);
    preview.openTarget();
    // A board that is set is opened even when it is not linked: T-999 still adds one route. Only
    // the empty board adds none.
    QCOMPARE(account.store->path().size(), board.isEmpty() ? 0 : 1);
    if (!board.isEmpty())
        QCOMPARE(account.store->path().first(), Route::task(board, node));
}

// Runs the tests with a core application only, so nothing here may need a window or a screen.
QTEST_GUILESS_MAIN(ArtifactsViewModelTests)
