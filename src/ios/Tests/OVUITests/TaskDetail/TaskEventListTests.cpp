/*
 * Checks the rows, header and failure line of a task's event tab against a loopback HTTP server.
 * The server hands out a task snapshot, the task's own metadata and one metadata document per node
 * or earlier attempt. A Timeline first loads the task detail from these. Its load() then attaches
 * the event list, which fetches the remaining metadata and merges the histories into rows. The set
 * of unreadable ids is shared with the server's handler, so a test can make documents fail before
 * load() and readable again before a retry.
 */
#include "TaskEventListTests.h"

#include "LoopbackServer.h"
#include "Support/StoreSupport.h"
#include "TaskDetail/TaskDetailViewModel.h"
#include "TaskDetail/TaskEventListViewModel.h"

#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The three nodes and the two earlier attempts behind T-1. The list must stay sorted, because it
// is compared with the sorted result of asked().
const QStringList everyId{u"T-0"_s, u"T-1"_s, u"T-1-earlier-attempt"_s, u"T-2"_s, u"T-3"_s};

// The id joins team, project and task id as dev/P/T, the same key that Timeline passes to
// setTaskKey.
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

CannedReply json(const QByteArray& body, int status = 200) {
    return {status, {{"Content-Type", "application/json"}}, body};
}

// Wraps the given members in the identity that the fixtures share: same team, same project, and T
// as the main task. The rest must be bare JSON members without outer braces.
QByteArray nodeMeta(const QByteArray& id, const QByteArray& rest) {
    return R"({"task_id":")" + id + R"(","team_id":"dev","project_id":"P","main_task_id":"T",)" +
           rest + "}";
}

// Three nodes (the second untitled), T-1 a revision of an attempt which itself revised T-0.
const QByteArray snapshot = R"({"task":{"id":"T","team":"dev","projectId":"P","nodes":[
    {"id":"n1","taskId":"T-1","title":"甲","status":"in_progress"},
    {"id":"n2","taskId":"T-2","status":"pending"},
    {"id":"n3","taskId":"T-3","title":"丙","status":"pending"}]}})";

// Yields two rows by itself: the creation time and the one history entry. It also links the
// attempts: T-1 revises T-1-earlier-attempt, which revises T-0. Neither attempt is a node of the
// snapshot, so this chain is where their ids come from.
const QByteArray rootMeta = R"({"task_id":"T","team_id":"dev","project_id":"P",
    "created_at":"2026-01-01T08:00:00Z",
    "history":[{"ts":"2026-01-01T09:00:00Z","action":"request_attention",
                "actor":"leader:h","note":"需要确认"}],
    "tasks":[{"task_id":"T-1","revision_of":"T-1-earlier-attempt"}],
    "task_attempts":{
      "T-1-earlier-attempt":{"task_id":"T-1-earlier-attempt","task_kind":"execution",
        "status":"revision","assigned_to":"dev:h","submission_id":"s1","review_id":"r1",
        "revision_of":"T-0","parent_task_id":"T"},
      "T-0":{"task_id":"T-0","task_kind":"execution","status":"blocked","assigned_to":"dev:h",
        "submission_id":"s0","review_id":"r0","parent_task_id":"T"}}})";

// Gives each id one history entry with an action or outcome of its own, so the row labels stay
// distinct. The submission and review ids of the attempts repeat those in rootMeta. An id not
// tested for gets the answer meant for T-0.
QByteArray metaOf(const QByteArray& id) {
    if (id == "T-1")
        return nodeMeta(id, R"("history":[{"ts":"2026-01-01T10:00:00Z",
            "action":"report_progress","actor":"dev:h","note":"完成一半"}])");
    if (id == "T-2")
        return nodeMeta(id, R"("history":[{"ts":"2026-01-01T10:01:00Z","action":"prepare",
            "from":"pending","to":"prepared"}])");
    if (id == "T-3")
        return nodeMeta(id, R"("history":[{"ts":"2026-01-01T10:02:00Z","action":"submit",
            "from":"in_progress","to":"submitted"}])");
    if (id == "T-1-earlier-attempt")
        return nodeMeta(id, R"("task_kind":"execution","parent_task_id":"T","revision_of":"T-0",
            "status":"revision","assigned_to":"dev:h","submission_id":"s1",
            "review":{"submission_id":"s1","review_id":"r1","verdict":"fail"},
            "history":[{"ts":"2026-01-01T07:00:00Z","action":"review_task",
                        "from":"submitted","to":"revision","actor":"reviewer:h",
                        "note":"缺少测试"}])");
    return nodeMeta(id, R"("task_kind":"execution","parent_task_id":"T","status":"blocked",
        "assigned_to":"dev:h","submission_id":"s0",
        "review":{"submission_id":"s0","review_id":"r0","verdict":"fail"},
        "history":[{"ts":"2026-01-01T06:00:00Z","action":"review_task",
                    "from":"submitted","to":"blocked"}])");
}

//! The events tab of task T; the metadata of the ids in `unreadable` fails to load.
struct Timeline {
    // The order of the members matters: the store's session is built from the server's address, so
    // the server must exist first. Destruction runs the other way, so the view models go before
    // the store and the server they work with.
    LoopbackServer server;
    TestStore store;
    TaskDetailViewModel detail;
    std::shared_ptr<QSet<QByteArray>> unreadable = std::make_shared<QSet<QByteArray>>();
    TaskEventListViewModel events;

    explicit Timeline(QByteArray shown = snapshot, QByteArray root = rootMeta)
        : store(sessionFor(u"@me:h"_s, server.address())) {
        // The two documents are copied into the handler, but the set is captured as a shared
        // pointer. Changes made to it later therefore affect the next request.
        server.setHandler([shown, root, failing = unreadable](const RecordedRequest& request) {
            const QList<QByteArray> parts = request.path().split('/');
            if (request.path() == "/api/v1/tasks/T")
                return json(shown);
            if (request.path() == "/api/v1/tasks/T/meta")
                return json(root);
            // A path such as /api/v1/tasks/T-1/meta splits into six parts, the first one empty
            // because of the leading slash. Part 4 is then the id and part 5 the word meta. The
            // task's own metadata has the same shape and must be matched before this.
            if (parts.size() == 6 && parts.at(5) == "meta")
                return failing->contains(parts.at(4)) ? json(R"({"error":"不可读"})", 500)
                                                      : json(metaOf(parts.at(4)));
            return json(R"({"files":[]})");
        });
        store->setTasks({boardTask()});
        detail.setStore(store.store.get());
        detail.setTaskKey(u"dev/P/T"_s);
        QTRY_VERIFY(!detail.loading());
    }
    // Kept apart from the constructor so that a test can fill the unreadable set after the detail
    // has loaded but before the event list asks for node metadata.
    void load() {
        events.setDetail(&detail);
        QTRY_VERIFY(!events.loading());
    }
    //! The node and attempt ids whose metadata was asked for from request `from` on, sorted.
    QStringList asked(qsizetype from = 0) const {
        QStringList ids;
        for (const RecordedRequest& request : server.requests().mid(from)) {
            const QList<QByteArray> parts = request.path().split('/');
            // Leaves out the task's own metadata, which has the same path shape. Duplicates are
            // kept, so an id asked for twice makes the comparison fail.
            if (parts.size() == 6 && parts.at(5) == "meta" && parts.at(4) != "T")
                ids.append(QString::fromUtf8(parts.at(4)));
        }
        ids.sort();
        return ids;
    }
};

} // namespace

void TaskEventListTests::rowTexts_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("hasNode");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("linkText");
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("note");

    QTest::newRow("task created") << u"任务创建"_s << false << QString() << QString() << QString()
                                  << QString();
    QTest::newRow("task's own entry")
        << u"请求协助"_s << false << QString() << QString() << u"leader:h"_s << u"需要确认"_s;
    QTest::newRow("titled node") << u"汇报进度"_s << true << u"node"_s << u"甲"_s << u"dev:h"_s
                                 << u"完成一半"_s;
    // The fallback is the node's id n2, not its task id T-2.
    QTest::newRow("untitled node shows its id")
        << u"准备执行"_s << true << u"node"_s << u"n2"_s << QString() << QString();
    QTest::newRow("another node") << u"提交结果"_s << true << u"node"_s << u"丙"_s << QString()
                                  << QString();
    // The id has 19 characters, of which the link keeps the first 13. T-0 in the next row is short
    // enough to stay whole.
    QTest::newRow("long attempt id is cut")
        << u"要求返工"_s << true << u"attempt"_s << u"历史执行 · T-1-earlier-a"_s << u"reviewer:h"_s
        << u"缺少测试"_s;
    QTest::newRow("short attempt id is whole") << u"验收未通过 · 阻塞"_s << true << u"attempt"_s
                                               << u"历史执行 · T-0"_s << QString() << QString();
}

void TaskEventListTests::rowTexts() {
    QFETCH(QString, label);
    QFETCH(bool, hasNode);
    QFETCH(QString, link);
    QFETCH(QString, linkText);
    QFETCH(QString, actor);
    QFETCH(QString, note);
    Timeline timeline;
    timeline.load();
    std::optional<TaskEventEntry> found;
    // The label serves as the key to the row, so it has to be unique among the seven rows. A
    // second match fails the test instead of silently replacing the first.
    for (const TaskEventEntry& row : timeline.events.rows()) {
        if (row.label == label) {
            QVERIFY2(!found, "one row per label");
            found = row;
        }
    }
    QVERIFY(found);
    QCOMPARE(found->hasNode, hasNode);
    QCOMPARE(found->link, link);
    QCOMPARE(found->linkText, linkText);
    QCOMPARE(found->actor, actor);
    QCOMPARE(found->note, note);
    QVERIFY(!found->date.isEmpty());
}

void TaskEventListTests::failedLine_data() {
    QTest::addColumn<QStringList>("unreadable");
    QTest::addColumn<QString>("failedText");
    QTest::addColumn<QString>("header");

    // With everything readable there are seven rows: creation, the task's own entry, three nodes
    // and two attempts. Each unreadable id takes away one row, and with all five gone the two from
    // the task's own metadata remain. The ids in a row must be sorted, as they are compared with
    // asked().
    QTest::newRow("all read") << QStringList() << QString() << u"任务事件 · 7"_s;
    QTest::newRow("one node") << QStringList{u"T-3"_s} << u"1 个节点暂无可读事件记录"_s
                              << u"任务事件 · 6"_s;
    QTest::newRow("node and attempt")
        << QStringList{u"T-0"_s, u"T-3"_s} << u"2 个节点暂无可读事件记录"_s << u"任务事件 · 5"_s;
    QTest::newRow("nothing read") << everyId << u"5 个节点暂无可读事件记录"_s << u"任务事件 · 2"_s;
}

void TaskEventListTests::failedLine() {
    QFETCH(QStringList, unreadable);
    QFETCH(QString, failedText);
    QFETCH(QString, header);
    Timeline timeline;
    for (const QString& id : unreadable)
        timeline.unreadable->insert(id.toUtf8());
    timeline.load();
    // Every id is requested exactly once, whether or not its answer is a failure.
    QCOMPARE(timeline.asked(), everyId);
    QCOMPARE(timeline.events.failedText(), failedText);
    QCOMPARE(timeline.events.header(), header);
    QVERIFY(!timeline.events.emptyShown());
    // A retry asks again for what is missing only, and the line goes once all is read.
    timeline.unreadable->clear();
    // Marks where the retry's requests begin, so that those of the first load are not counted
    // again.
    const qsizetype before = timeline.server.requests().size();
    timeline.events.retry();
    QTRY_VERIFY(!timeline.events.loading());
    QCOMPARE(timeline.asked(before), unreadable);
    QCOMPARE(timeline.events.failedText(), QString());
    QCOMPARE(timeline.events.header(), u"任务事件 · 7"_s);
}

void TaskEventListTests::nothingRecordedShowsTheEmptyText() {
    // Without nodes there is no further metadata to fetch, and without a creation time or history
    // the task itself adds no row either. The empty text depends on both.
    Timeline timeline(R"({"task":{"id":"T","team":"dev","projectId":"P","nodes":[]}})",
                      R"({"task_id":"T","team_id":"dev","project_id":"P"})");
    timeline.load();
    QCOMPARE(timeline.asked(), QStringList());
    QCOMPARE(timeline.events.header(), u"任务事件 · 0"_s);
    QCOMPARE(timeline.events.failedText(), QString());
    QVERIFY(timeline.events.emptyShown());
}

QTEST_GUILESS_MAIN(TaskEventListTests)
