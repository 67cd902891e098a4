/*
 * Checks what the pages below a task's detail show and how many requests they make for it. The
 * static rules (long notes, output plans, pending sources) are tested on plain values. The page
 * tests run against a loopback server whose handler decides each reply: Pages first loads a task
 * detail from it, then a node view model is attached to that detail and given a node. Tests that
 * need another reply replace the handler before triggering the next request.
 */
#include "NodePagesTests.h"

#include "LoopbackServer.h"
#include "Support/StoreSupport.h"
#include "TaskDetail/AttemptDetailsViewModel.h"
#include "TaskDetail/NodeDetailsViewModel.h"
#include "TaskDetail/NodeSummaryViewModel.h"

#include <QNetworkReply>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

BoardTask boardTask() {
    BoardTask made;
    made.id = u"dev/P/T"_s;
    made.taskID = u"T"_s;
    made.projectID = u"P"_s;
    made.teamID = u"dev"_s;
    made.title = u"任务"_s;
    made.status = u"in_progress"_s;
    return made;
}

// The node's own id differs from its task id, so a test can tell which of the two ends up in a
// result: "A" gives the id n-A and the taskId A.
TaskNode node(const QString& id, const std::optional<QString>& title,
              const std::optional<QString>& status) {
    TaskNode made;
    made.id = u"n-"_s + id;
    made.taskId = id;
    made.title = title;
    made.status = status;
    return made;
}

CannedReply json(const QByteArray& body, int status = 200) {
    return {status, {{"Content-Type", "application/json"}}, body};
}

//! A snapshot of the given node ids, all pending, for the screen the pages hang on.
QByteArray snapshot(const QStringList& ids) {
    QStringList nodes;
    // arg() replaces every %1 at once, so one id serves as node id, task id and title; all nodes
    // are in_progress.
    for (const QString& id : ids)
        nodes.append(
            uR"({"id":"%1","taskId":"%1","title":"节点 %1","status":"in_progress"})"_s.arg(id));
    return uR"({"task":{"id":"T","team":"dev","projectId":"P","nodes":[%1]}})"_s
        .arg(nodes.join(u','))
        .toUtf8();
}

// A loaded detail of task T with its server and store. The member order matters: the store is
// built from the server's address, and destruction runs in reverse, so the detail goes before the
// store and the store before the server.
struct Pages {
    LoopbackServer server;
    TestStore store;
    TaskDetailViewModel detail;

    explicit Pages(QStringList ids) : store(sessionFor(u"@me:h"_s, server.address())) {
        // The ids are captured by value because the handler is still called after the constructor
        // has returned. Paths other than the task and its metadata get an empty file list.
        server.setHandler([ids](const RecordedRequest& request) {
            if (request.path() == "/api/v1/tasks/T")
                return json(snapshot(ids));
            if (request.path().endsWith("/meta"))
                return json(R"({"task_id":"T"})");
            return json(R"({"files":[]})");
        });
        store->setTasks({boardTask()});
        detail.setStore(store.store.get());
        detail.setTaskKey(u"dev/P/T"_s);
        QTRY_VERIFY(!detail.loading());
    }
};

} // namespace

// A note is long above 180 characters or from five line breaks on. Characters are counted as a
// reader sees them: the emoji with its skin tone takes four UTF-16 units, so 180 of them are 720
// units and still not long. The Unicode separators, vertical tab and form feed count as breaks,
// and CR LF is one.
void NodePagesTests::longNotes_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("longNote");
    QTest::newRow("180 characters") << QString(180, u'审') << false;
    QTest::newRow("181 characters") << QString(181, u'审') << true;
    QTest::newRow("five line breaks") << u"一\n二\n三\n四\n五\n六"_s << true;
    QTest::newRow("four line breaks") << u"一\n二\n三\n四\n五"_s << false;
    QTest::newRow("CR LF counts once") << u"一\r\n二\r\n三\r\n四\r\n五"_s << false;
    QTest::newRow("separators") << u"a\u2028b\u2029c\u0085d\u000be\u000cf"_s << true;
    QTest::newRow("one emoji per character") << QString(u"👍🏽"_s).repeated(180) << false;
    QTest::newRow("empty") << QString() << false;
}

void NodePagesTests::longNotes() {
    QFETCH(QString, note);
    QFETCH(bool, longNote);
    QCOMPARE(AttemptDetailsViewModel::isLongNote(note), longNote);
}

// The task itself leads the plan unless a node carries its task id; then that node takes its place
// and the nodes' order is kept. A node without a title is named by its node id, hence n-B for task
// B.
void NodePagesTests::outputPlans_data() {
    QTest::addColumn<QList<TaskNode>>("nodes");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("no nodes") << QList<TaskNode>{} << QStringList{u"T"_s}
                              << QStringList{u"当前任务"_s};
    QTest::newRow("task in front")
        << QList<TaskNode>{node(u"A"_s, u"甲"_s, u"pending"_s), node(u"B"_s, std::nullopt, {})}
        << QStringList{u"T"_s, u"A"_s, u"B"_s} << QStringList{u"当前任务"_s, u"甲"_s, u"n-B"_s};
    QTest::newRow("a node stands for the task")
        << QList<TaskNode>{node(u"A"_s, u"甲"_s, {}), node(u"T"_s, u"本任务"_s, {})}
        << QStringList{u"A"_s, u"T"_s} << QStringList{u"甲"_s, u"本任务"_s};
}

void NodePagesTests::outputPlans() {
    QFETCH(QList<TaskNode>, nodes);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, titles);
    QStringList planned;
    QStringList named;
    const QList<NodeOutputSource> plan = NodeOutputSource::plan(boardTask(), nodes);
    for (const NodeOutputSource& source : plan) {
        planned.append(source.id);
        named.append(source.title);
    }
    QCOMPARE(planned, ids);
    QCOMPARE(named, titles);
    // Where the task was put in front by the plan, its status comes from the board task.
    if (ids.first() == u"T"_s && titles.first() == u"当前任务"_s)
        QCOMPARE(plan.first().status, u"in_progress"_s);
}

// The plan is T, A, B. T was read and found empty, which counts as read; A failed, which does not,
// so A and B are pending. A scope narrows this to one source: B is still to be read, T has nothing
// left.
void NodePagesTests::pendingSkipsRead() {
    const QList<NodeOutputSource> plan = NodeOutputSource::plan(
        boardTask(), {node(u"A"_s, u"甲"_s, u"pending"_s), node(u"B"_s, u"乙"_s, u"completed"_s)});
    NodeOutputCatalog catalog;
    catalog.results.insert(plan.at(0), QList<WorkspaceFile>());
    catalog.results.insert(plan.at(1), std::make_exception_ptr(APIError::invalidResponse()));
    QCOMPARE(catalog.pending(plan, std::nullopt),
             (QList<NodeOutputSource>{plan.at(1), plan.at(2)}));
    QCOMPARE(catalog.pending(plan, u"B"_s), QList<NodeOutputSource>{plan.at(2)});
    QCOMPARE(catalog.pending(plan, u"T"_s), QList<NodeOutputSource>());
    // A changed status is another source, read anew.
    NodeOutputSource moved = plan.at(1);
    moved.status = u"completed"_s;
    QCOMPARE(catalog.pending({moved}, std::nullopt), QList<NodeOutputSource>{moved});
}

void NodePagesTests::scopeMenu() {
    Pages pages({u"A"_s, u"B"_s});
    NodeDetailsViewModel page;
    page.setDetail(&pages.detail);
    page.setNode(u"A"_s);
    QCOMPARE(page.scopeLabel(), u"节点 A"_s);
    QVERIFY(page.hasScope());
    QCOMPARE(page.scopeItems().size(), 3);
    // The files are awaited after the tab is switched; until then the page has only been checked
    // for its scope.
    page.setTab(1);
    QTRY_VERIFY(!page.loading());
    QCOMPARE(page.countText(), u"0 个文件"_s);
    QCOMPARE(page.notice(), u"暂无节点产物"_s);
    // An id outside the plan changes the label and the notice but leaves the current node at A.
    page.choose(u"gone"_s);
    QCOMPARE(page.scopeLabel(), u"节点已变更"_s);
    QCOMPARE(page.notice(), u"原执行节点已不在当前计划中。"_s);
    QCOMPARE(page.current(), u"A"_s);
    page.choose(QString());
    QCOMPARE(page.scopeLabel(), u"全部节点"_s);
    QTRY_VERIFY(!page.loading());
    // Counted after the load of all nodes has ended, so that a late request of that load is not
    // taken for a repeated one.
    const qsizetype asked = pages.server.requests().size();
    // Sources that have their files are not asked for again.
    page.choose(u"A"_s);
    page.choose(QString());
    QTRY_VERIFY(!page.loading());
    QCOMPARE(pages.server.requests().size(), asked);
}

// Eleven sources, the task and ten nodes, are loaded while the server holds its replies, so the
// number of open requests can be observed. held counts requests over the whole test and does not
// fall when they are answered: 4, then 8.
void NodePagesTests::atMostFourRequestsInFlight() {
    LoopbackServer server;
    int held = 0;
    server.setHandler([&](const RecordedRequest&) {
        ++held;
        CannedReply reply;
        reply.hold = true;
        return reply;
    });
    TestStore store(sessionFor(u"@me:h"_s, server.address()));
    QList<TaskNode> nodes;
    for (int at = 0; at < 10; ++at)
        nodes.append(node(QString::number(at), {}, u"completed"_s));
    const QList<NodeOutputSource> sources = NodeOutputSource::plan(boardTask(), nodes);
    std::stop_source stop;
    auto loading = NodeOutputCatalog::load(sources, store->api(), *store->session(), boardTask(),
                                           stop.get_token());
    // The client holds exactly the replies it started, whatever the server has seen so far.
    const auto started = [&] {
        return store->api().transport()->findChildren<QNetworkReply*>().size();
    };
    QTRY_COMPARE(held, 4);
    QCOMPARE(started(), 4);
    // The four end: four more start, and no more. (A dropped connection would only be retried.)
    server.answerHeld(json(R"({"files":[]})"));
    QTRY_COMPARE(held, 8);
    QCOMPARE(started(), 4);
    // Once stopped, nothing more starts; what was never started has no result.
    stop.request_stop();
    const auto results = awaitTask(std::move(loading));
    QCOMPARE(held, 8);
    QCOMPARE(started(), 0);
    QCOMPARE(results.size(), 8);
    // Requests start in plan order, so the sources at 0 to 7 have a result and those at 8 to 10
    // have none.
    for (qsizetype at = 0; at < sources.size(); ++at)
        QCOMPARE(results.contains(sources.at(at)), at < 8);
    // The first four answered; the next four were stopped.
    QVERIFY(std::holds_alternative<QList<WorkspaceFile>>(results.value(sources.at(3))));
    QVERIFY(std::holds_alternative<std::exception_ptr>(results.value(sources.at(4))));
}

// The session expires inside the handler, before the 500 reply leaves the server, so the error
// reaches a view model whose account is already signed out. It must end the loading without
// showing anything.
void NodePagesTests::summaryErrorAfterSignOutIsNotShown() {
    Pages pages({u"A"_s});
    const AccountSession session = *pages.store->session();
    pages.server.setHandler([&](const RecordedRequest&) {
        pages.store->expire(session);
        return json(R"({"error":"服务器错误"})", 500);
    });
    NodeSummaryViewModel summary;
    summary.setDetail(&pages.detail);
    summary.setNode(u"A"_s);
    // Proves that a request is under way; without it the wait below could pass before anything had
    // been asked.
    QVERIFY(summary.loading());
    QTRY_VERIFY(!summary.loading());
    QCOMPARE(summary.error(), QString());
    QCOMPARE(summary.upstream().size(), 0);
}

// A summary of the wrong JSON type is treated as no summary: 42 removes the text shown before and
// raises no error. A failed request, in contrast, does set the error line.
void NodePagesTests::summaryOfAnotherKindClearsTheShownOne() {
    Pages pages({u"A"_s});
    pages.server.setHandler([](const RecordedRequest&) {
        return json(R"({"task_id":"A","main_task_id":"T","summary":"第一版"})");
    });
    NodeSummaryViewModel summary;
    summary.setDetail(&pages.detail);
    summary.setNode(u"A"_s);
    QTRY_COMPARE(summary.summary(), u"第一版"_s);
    pages.server.setHandler([](const RecordedRequest&) {
        return json(R"({"task_id":"A","main_task_id":"T","summary":42})");
    });
    summary.retry();
    QTRY_VERIFY(!summary.loading());
    QCOMPARE(summary.summary(), QString());
    QCOMPARE(summary.error(), QString());
    pages.server.setHandler(
        [](const RecordedRequest&) { return json(R"({"error":"服务器错误"})", 500); });
    summary.retry();
    QTRY_VERIFY(summary.error().startsWith(u"执行结果 · "_s));
}

QTEST_GUILESS_MAIN(NodePagesTests)
