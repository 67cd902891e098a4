/*
 * Checks how a board model turns a store's task list into section rows, menu states and messages,
 * and which change signals its row model emits. Most cases build a Board, which fills a store
 * before attaching it to the model, then drive the model and compare the flattened row titles. The
 * pull case uses a loopback server that answers with an error, and the last case signs in to a
 * test deployment, so both depend on replies that arrive later.
 */
#include "TaskBoardViewModelTests.h"

#include "Board/TaskBoardViewModel.h"
#include "LoopbackServer.h"
#include "Support/StoreSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// The key joins the fixed team, the project and the task id, so project "P" with id "b" gives
// "dev/P/b". An empty project also leaves the project title empty. The default assignee contains a
// colon, so that a row has something to cut off: it must show "leader".
BoardTask task(const QString& project, const QString& id, const QString& status,
               const QString& title, const QString& assignee = QStringLiteral("leader:dev")) {
    BoardTask made;
    made.id = QStringLiteral("dev/") + project + u'/' + id;
    made.taskID = id;
    made.projectID = project;
    made.teamID = QStringLiteral("dev");
    made.title = title;
    made.projectTitle = project.isEmpty() ? QString() : QStringLiteral("项目") + project;
    made.status = status;
    made.assignee = assignee;
    return made;
}

//! Two pending tasks and one running in project P, one completed in project Q.
const QList<BoardTask> kTasks{
    task("P", "a", "pending", "Task 10"),
    task("P", "b", "in_progress", "编写接口"),
    task("Q", "c", "completed", "上线"),
    task("P", "d", "pending", "Task 2"),
};

// Flattens headers and tasks to their titles and drops the top row. That row comes first, so an
// index here is one lower than the same row's index in rows().
QStringList lines(const TaskBoardRows& rows) {
    QStringList list;
    for (const TaskBoardRow& row : rows.rows())
        if (row.kind != TaskBoardRow::Kind::Top)
            list.append(row.title);
    return list;
}

// Members are destroyed in reverse order, so the tester goes before the row model it watches, and
// the model before its store. The tester is attached while the model has no store, so it also
// checks the first filling of the rows.
struct Board {
    TestStore store{sessionFor(QStringLiteral("@me:h"))};
    TaskBoardViewModel model;
    QAbstractItemModelTester tester{model.rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest};
    explicit Board(const QList<BoardTask>& tasks = kTasks) {
        store->setTasks(tasks);
        model.setStore(store.store.get());
    }
};

} // namespace

void TaskBoardViewModelTests::stageSections() {
    Board board;
    // Tasks are grouped by stage and keep their list order inside a section: "Task 2" is last in
    // kTasks, yet stands in the first section behind "Task 10". Each header ends with its
    // section's count.
    QCOMPARE(lines(*board.model.rows()),
             QStringList({"待开始   2", "Task 10", "Task 2", "进行中   1", "编写接口", "已完成   1",
                          "上线"}));
    // Row 0 is the top row and row 1 the first header, which makes row 2 "Task 10".
    const TaskBoardRow& row = board.model.rows()->rows().at(2);
    QCOMPARE(row.statusLabel, QString("待开始"));
    QCOMPARE(row.statusColor, QString("muted"));
    QCOMPARE(row.projectTitle, QString("项目P"));
    QCOMPARE(row.assignee, QString("leader"));
    QVERIFY(row.progress.isEmpty()); // no progress entry without the task index
    QCOMPARE(board.model.viewTitle(), QString("状态"));
    QCOMPARE(board.model.emptyMessage(), QString());
}

void TaskBoardViewModelTests::collapseKeepsTheCountAndFilterChangesOpenAll() {
    Board board;
    // A stage section is folded by its group id, which is the same text as the stage label.
    board.model.toggle(QStringLiteral("待开始"));
    QCOMPARE(lines(*board.model.rows()),
             QStringList({"待开始   2", "进行中   1", "编写接口", "已完成   1", "上线"}));
    QVERIFY(board.model.rows()->rows().at(1).collapsed);
    // Other store changes keep the fold; a new search opens every section.
    board.store->setReversed(true);
    QVERIFY(board.model.collapsed().contains("待开始"));
    // The store is still reversed, so "Task 2" now precedes "Task 10". The sections without a
    // match disappear together with their headers.
    board.model.setSearch(QStringLiteral("Task"));
    QVERIFY(board.model.collapsed().isEmpty());
    QCOMPARE(lines(*board.model.rows()), QStringList({"待开始   2", "Task 2", "Task 10"}));
    // Folded again so that the change of view has something to clear.
    board.model.toggle(QStringLiteral("待开始"));
    board.model.chooseView(1);
    QVERIFY(board.model.collapsed().isEmpty());
    // Switching the mode brings back that mode's own search text.
    QCOMPARE(board.model.search(), QString());
    board.model.chooseView(0);
    QCOMPARE(board.model.search(), QString("Task"));
}

void TaskBoardViewModelTests::reverseKeepsTheSectionOrder() {
    Board board;
    QSignalSpy changed(board.model.rows(), &QAbstractItemModel::rowsMoved);
    // Entries 0 and 1 of the view menu pick a mode, while entry 2 flips the order inside sections.
    // Choosing it leaves the mode alone, and choosing it twice restores the first order.
    board.model.chooseView(2);
    QVERIFY(board.store->reversed());
    QCOMPARE(lines(*board.model.rows()),
             QStringList({"待开始   2", "Task 2", "Task 10", "进行中   1", "编写接口", "已完成   1",
                          "上线"}));
    QCOMPARE(changed.size(), 1); // the two rows swap by one move; nothing else is touched
    board.model.chooseView(2);
    QCOMPARE(lines(*board.model.rows()).at(1), QString("Task 10"));
}

void TaskBoardViewModelTests::projectModeAndMenus() {
    Board board;
    board.model.chooseView(1);
    QCOMPARE(board.model.viewTitle(), QString("项目"));
    QCOMPARE(board.model.projectTitle(), QString("全部项目"));
    // Groups made from tasks have no date: by title, "项目P · dev" before "项目Q · dev".
    QCOMPARE(board.model.projectOptions(), QStringList({"全部项目", "项目P · dev", "项目Q · dev"}));
    // One flag for each menu entry. The third belongs to the reversal and is independent of the
    // two modes, so two flags can be true at once, as below.
    QCOMPARE(board.model.viewChecks(), (QList<bool>{false, true, false}));
    QCOMPARE(board.model.projectChecks(), (QList<bool>{true, false, false}));
    QCOMPARE(board.model.orderTitle(), QString("最新优先"));
    QCOMPARE(board.model.orderChecks().indexOf(true), 0);
    board.model.chooseOrder(2);
    QCOMPARE(board.model.orderTitle(), QString("按名称"));
    // The menu marks the one order chosen.
    QCOMPARE(board.model.orderChecks().count(true), 1);
    QCOMPARE(board.model.orderChecks().indexOf(true), 2);
    board.model.chooseView(2);
    QCOMPARE(board.model.viewChecks(), (QList<bool>{false, true, true}));
    // The index counts the entry for all projects as 0, so 2 is project Q.
    board.model.chooseProject(2);
    QCOMPARE(board.model.projectTitle(), QString("项目Q · dev"));
    QCOMPARE(board.model.projectChecks(), (QList<bool>{false, false, true}));
    // A chosen project shows its rows without a header.
    QCOMPARE(lines(*board.model.rows()), QStringList({"上线"}));
    // With its header gone the group has nothing to fold under, so toggling it must not hide its
    // row.
    board.model.toggle(QStringLiteral("dev/Q"));
    QCOMPARE(lines(*board.model.rows()), QStringList({"上线"}));
    // Only a task of project P remains, so the chosen project Q vanishes. The choice is kept
    // instead of falling back to all projects: the title says it is unavailable and no entry is
    // checked.
    board.store->setTasks({kTasks.first()});
    QCOMPARE(board.model.projectTitle(), QString("项目已不可用"));
    QCOMPARE(board.model.projectChecks().count(true), 0);
    QCOMPARE(board.model.emptyMessage(), QString("该项目暂无任务"));
    board.model.chooseProject(0);
    QCOMPARE(board.model.projectTitle(), QString("全部项目"));
}

void TaskBoardViewModelTests::emptyMessages_data() {
    QTest::addColumn<QList<BoardTask>>("tasks");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("message");
    QTest::newRow("no tasks") << QList<BoardTask>() << QString() << "暂无任务";
    // The search has blanks around it and still counts as a search. Blanks alone do not, so the
    // message below stays the one for an empty board.
    QTest::newRow("nothing matches") << kTasks << " 无此任务 "
                                     << "暂无匹配任务";
    QTest::newRow("blanks are no search") << QList<BoardTask>() << "  "
                                          << "暂无任务";
}

void TaskBoardViewModelTests::emptyMessages() {
    QFETCH(QList<BoardTask>, tasks);
    QFETCH(QString, search);
    QFETCH(QString, message);
    Board board(tasks);
    board.model.setSearch(search);
    QCOMPARE(board.model.emptyMessage(), message);
    // The top row carries the text and stays the first row.
    QCOMPARE(board.model.rows()->rows().first().title, message);
}

void TaskBoardViewModelTests::assignee_data() {
    QTest::addColumn<QString>("assignee");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Matrix id") << "@worker:orvanta.local"
                               << "@worker";
    QTest::newRow("no colon") << "未分配"
                              << "未分配";
    QTest::newRow("leading colon") << ":x"
                                   << "";
}

void TaskBoardViewModelTests::assignee() {
    QFETCH(QString, assignee);
    QFETCH(QString, shown);
    // The name is the part before the colon, so ":x" gives an empty name, and text without a colon
    // is shown whole.
    QCOMPARE(TaskBoardViewModel::assigneeName(assignee), shown);
}

void TaskBoardViewModelTests::openAppendsTheTaskRoute() {
    Board board;
    board.model.open(QStringLiteral("dev/P/b"));
    QCOMPARE(board.store->path(), QList<Route>{Route::task("dev/P/b")});
}

void TaskBoardViewModelTests::pullHoldsUntilTheRefreshReturns() {
    // Declared before the store, so the server outlives the store that sends requests to it.
    LoopbackServer server;
    server.reply({500, {}, R"({"error":"down"})"});
    TestStore store(sessionFor(QStringLiteral("@me:h"), server.address()));
    TaskBoardViewModel model;
    model.setStore(store.store.get());
    QSignalSpy refreshing(model.pulled(), &PullRefresh::refreshingChanged);
    model.pull();
    QVERIFY(model.pulled()->refreshing());
    model.pull(); // a second pull while one waits starts nothing
    // Waiting runs the event loop, without which the reply could not arrive.
    QTRY_VERIFY(!model.pulled()->refreshing());
    // One change when the pull starts and one when it ends; the second pull adds none.
    QCOMPARE(refreshing.size(), 2);
    // The refresh's failure lands in the store, where the list shows it.
    QVERIFY(store->boardError());
    QCOMPARE(model.emptyMessage(), *store->boardError());
}

void TaskBoardViewModelTests::progressFromTheDeployment() {
    TestDeployment deployment("demo.json");
    // The store starts without a session, so signing in has to come before the refresh.
    TestStore store(std::nullopt);
    QVERIFY(signInAs(*store.store, deployment, "zhangwei"));
    TaskBoardViewModel model;
    QAbstractItemModelTester tester(model.rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(store.store.get());
    awaitTask(store->refresh());
    // The iterator is later compared with the end of another rows() call, which relies on both
    // calls giving the same list.
    const auto found = std::ranges::find_if(model.rows()->rows(), [](const TaskBoardRow& row) {
        return row.taskKey == QStringLiteral("dev/P-1/T-100");
    });
    QVERIFY(found != model.rows()->rows().end());
    QCOMPARE(found->progress, QString("1 / 5 个节点完成"));
    QCOMPARE(found->step, QString("进行中 · 实现登录页面"));
    QVERIFY(!model.loading());
    // The archived room's task is left out; the demo's open stages are listed in stage order.
    QStringList headers;
    for (const TaskBoardRow& row : model.rows()->rows())
        if (row.kind == TaskBoardRow::Kind::Header)
            headers.append(row.groupID);
    // Only the first header and the presence of a running stage are fixed here, so further stages
    // in the demo data do not break the case.
    QCOMPARE(headers.first(), QString("待开始"));
    QVERIFY(headers.contains("进行中"));
}

// Runs the cases under a QCoreApplication: they need an event loop but no display.
QTEST_GUILESS_MAIN(TaskBoardViewModelTests)
