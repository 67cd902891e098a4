/*
 * Checks the task models around the board: merging records, reading chat links, layering nodes,
 * matching snapshots, and building timelines and past attempts from metadata. Inputs are mostly
 * small JSON texts, so each case shows the data that decides it, while the timeline and attempt
 * tests share one metadata fixture. The board task helper supplies the local side of merging, link
 * and matching tests, and its default team "dev" and project "P" must agree with the ids written
 * in that JSON.
 */
#include "TaskModelTests.h"

#include "Tasks/Models.h"
#include "Tasks/TaskAttempt.h"
#include "Tasks/TaskEvent.h"
#include "Tasks/TaskRecord.h"
#include "Tasks/TaskSnapshot.h"
#include "TestSupport.h"

#include <QTest>

using Rows = QList<QStringList>;
using OptionalLink = std::optional<TaskLink>;
using OptionalTime = std::optional<qint64>;

namespace {

// Sets only the members the tests look at. The title stays unset, which lets the merge test tell
// this task from a record titled "dup".
BoardTask board(QString id, QString task, std::optional<QString> room,
                std::optional<QString> team = QString("dev"), QString project = "P") {
    BoardTask result;
    result.id = id;
    result.taskID = task;
    result.roomID = room;
    result.teamID = team;
    result.projectID = project;
    result.status = "running";
    return result;
}

// The text must hold a JSON object, because the result is dereferenced without a check.
JSONObject object(const QByteArray& json) {
    return *JSONValue::decode(json).object();
}

} // namespace

// Seven records and one workflow task give four entries. "exec" is left out for its kind, "child"
// for its parent, "wf" because the board has it already, and the second "bare" because the first
// one stands.
void TaskModelTests::mergesRecordsIntoTheBoard() {
    const auto index = decodeJSON<TaskIndex>(R"({"tasks":[
      {"task_id":"exec","task_kind":"execution"},
      {"task_id":"child","parent_task_id":"M"},
      {"task_id":"top","parent_task_id":"","task_kind":"main","title":"","assigned_to":"",
       "room_id":"","source_room_id":"room:!src:h"},
      {"task_id":"wf","team_id":"dev","project_id":"P","title":"dup"},
      {"task_id":"bare","room_id":"room:room:!x:h"},
      {"task_id":"teamOnly","team_id":"dev","room_id":"room:"},
      {"task_id":"bare","title":"second"}]})");
    // The id must equal the team, project and task id of the "wf" record, since the duplicate is
    // recognised against this task.
    const QList<BoardTask> workflow{board("dev/P/wf", "wf", "!w:h")};
    const QList<BoardTask> merged = mergeTaskRecords(*index.tasks, workflow);
    QCOMPARE(merged.size(), 4);
    QCOMPARE(merged[0].title, workflow[0].title); // the workflow task wins
    // Team and project are both empty, so only their slashes remain before the task id.
    QCOMPARE(merged[1].id, QString("//top"));
    // Empty title and assignee texts are kept as given. Only absent members get a substitute, as
    // "bare" shows below with its task id as title and 未分配 as assignee.
    QCOMPARE(merged[1].title, QString(""));
    QCOMPARE(merged[1].assignee, QString(""));
    // The empty room_id is passed over in favour of source_room_id, which then loses its "room:"
    // prefix.
    QCOMPARE(merged[1].roomID, std::optional<QString>("!src:h"));
    QCOMPARE(merged[1].projectTitle, QString(""));
    QCOMPARE(merged[2].id, QString("//bare"));
    QCOMPARE(merged[2].title, QString("bare"));
    QCOMPARE(merged[2].assignee, QString("未分配"));
    // Only one prefix is removed, so "room:room:!x:h" still begins with "room:".
    QCOMPARE(merged[2].roomID, std::optional<QString>("room:!x:h"));
    // Without a project the team name stands in as project title; the "top" record has neither and
    // gets an empty one.
    QCOMPARE(merged[3].projectTitle, QString("dev"));
    QCOMPARE(merged[3].teamID, std::optional<QString>("dev"));
    // Nothing follows the prefix here, and the outcome is an empty room, not a missing one.
    QCOMPARE(merged[3].roomID, std::optional<QString>(""));
}

// A link yields three parts: the message text without it, the task id and the room. A malformed
// link yields nothing at all, not a partial result.
void TaskModelTests::readsTaskLinks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalLink>("link");
    const QString m = "[查看任务](#workbench/tasks/";
    // Cutting out the link leaves the spaces from both of its sides, hence two in the middle,
    // while the outer end of the text is trimmed.
    QTest::newRow("middle of a sentence") << "看 " + m + "T-1/collaboration?room=!r:h) 吧 "
                                          << OptionalLink(TaskLink{"看  吧", "T-1", "!r:h"});
    // Escapes are decoded after the parts are separated, so the encoded slash ends up inside the
    // task id "a/b" and does not split it.
    QTest::newRow("encoded slash and bang")
        << m + "a%2Fb/collaboration?room=%21r%3Ah)" << OptionalLink(TaskLink{"", "a/b", "!r:h"});
    // Only the first link is read; the second stays in the remaining text unchanged.
    QTest::newRow("two links keep the second")
        << m + "A/collaboration?room=!a) " + m + "B/collaboration?room=!b)"
        << OptionalLink(TaskLink{m + "B/collaboration?room=!b)", "A", "!a"});
    QTest::newRow("no separator") << m + "A)" << OptionalLink();
    // A second separator makes the split between task and room ambiguous, so the link is refused.
    QTest::newRow("separator twice")
        << m + "A/collaboration?room=!a/collaboration?room=!b)" << OptionalLink();
    // A room has to begin with "!", and the next row shows that the task id must not be empty.
    QTest::newRow("room without bang") << m + "A/collaboration?room=r)" << OptionalLink();
    QTest::newRow("empty task") << m + "/collaboration?room=!r)" << OptionalLink();
    // "%2" lacks its second hex digit; the link is rejected and the stray characters are not kept.
    QTest::newRow("broken escape") << m + "A%2/collaboration?room=!r)" << OptionalLink();
    QTest::newRow("no closing") << m + "A/collaboration?room=!r" << OptionalLink();
}

void TaskModelTests::readsTaskLinks() {
    QFETCH(QString, text);
    QFETCH(OptionalLink, link);
    QCOMPARE(TaskLink::read(text), link);
}

// A link resolves only if exactly one task has both its id and its room. Two equal matches give
// nothing, because picking one would be a guess, and a task without a room cannot match.
void TaskModelTests::resolvesLinksToOneTask() {
    const TaskLink link{"", "T", "!r"};
    QCOMPARE(link.resolve({board("a", "T", "!r"), board("b", "T", "!other")})->id, QString("a"));
    QCOMPARE(link.resolve({board("a", "T", "!r"), board("b", "T", "!r")}), std::nullopt);
    QCOMPARE(link.resolve({board("a", "T", std::nullopt)}), std::nullopt);
}

// Rows list the expected layers by node id, while dependsOn refers to task ids; upper and lower
// case keep the two apart.
void TaskModelTests::layersNodes_data() {
    QTest::addColumn<QByteArray>("nodes");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("independent") << QByteArray(
                                        R"([{"id":"a","taskId":"A"},{"id":"b","taskId":"B"}])")
                                 << Rows{{"a", "b"}};
    // The nodes are given in reverse, so the layers must come from the dependencies and not from
    // the input order.
    QTest::newRow("chain") << QByteArray(R"([{"id":"c","taskId":"C","dependsOn":["B"]},
        {"id":"b","taskId":"B","dependsOn":["A"]},{"id":"a","taskId":"A"}])")
                           << Rows{{"a"}, {"b"}, {"c"}};
    // "Z" belongs to no node and is ignored; otherwise "a" would wait forever. "c" follows once
    // both A and B are placed.
    QTest::newRow("fan-in and unknown dependency")
        << QByteArray(R"([{"id":"a","taskId":"A","dependsOn":["Z"]},{"id":"b","taskId":"B"},
            {"id":"c","taskId":"C","dependsOn":["A","B"]}])")
        << Rows{{"a", "b"}, {"c"}};
    // "c" is free and goes first. After that no node is ready, so the two in the cycle are placed
    // together in a last layer.
    QTest::newRow("cycle goes last") << QByteArray(R"([{"id":"a","taskId":"A","dependsOn":["B"]},
            {"id":"b","taskId":"B","dependsOn":["A"]},{"id":"c","taskId":"C"}])")
                                     << Rows{{"c"}, {"a", "b"}};
    // "s" waits for itself and can never become ready. "w" still gets its proper layer after "a",
    // and only then is the leftover "s" placed.
    QTest::newRow("self dependency takes the rest")
        << QByteArray(R"([{"id":"a","taskId":"A"},{"id":"s","taskId":"S","dependsOn":["S"]},
            {"id":"w","taskId":"W","dependsOn":["A"]}])")
        << Rows{{"a"}, {"w"}, {"s"}};
    // Nodes sharing a task id are each placed; one never removes the other.
    QTest::newRow("shared task id, both ready")
        << QByteArray(R"([{"id":"x1","taskId":"X"},{"id":"x2","taskId":"X"}])")
        << Rows{{"x1", "x2"}};
    // A task id counts as done only when all nodes sharing it are placed. "x1" goes first, "x2"
    // waits for Y, and so "z" reaches the third layer although one X node was placed in the first.
    QTest::newRow("shared task id, one waiting")
        << QByteArray(R"([{"id":"x1","taskId":"X"},{"id":"y","taskId":"Y"},
            {"id":"x2","taskId":"X","dependsOn":["Y"]},{"id":"z","taskId":"Z","dependsOn":["X"]}])")
        << Rows{{"x1", "y"}, {"x2"}, {"z"}};
    QTest::newRow("empty") << QByteArray("[]") << Rows{};
}

// Reduces each layer to its node ids, so both the grouping and the order inside a layer are
// compared.
void TaskModelTests::layersNodes() {
    QFETCH(QByteArray, nodes);
    QFETCH(Rows, rows);
    Rows actual;
    for (const auto& layer : TaskNode::layers(decodeJSON<QList<TaskNode>>(nodes))) {
        QStringList ids;
        for (const TaskNode& node : layer)
            ids.append(node.id);
        actual.append(ids);
    }
    QCOMPARE(actual, rows);
}

// Rows are compared with a board task "T" of team "dev" and project "P". A team or project the
// snapshot omits is no conflict; one that is given must be equal.
void TaskModelTests::matchesSnapshots_data() {
    QTest::addColumn<QByteArray>("snapshot");
    QTest::addColumn<bool>("matching");
    QTest::newRow("no team, no project") << QByteArray(R"({"task":{"id":"T"}})") << true;
    QTest::newRow("same team and project")
        << QByteArray(R"({"task":{"id":"T","team":"dev","projectId":"P"}})") << true;
    QTest::newRow("other id") << QByteArray(R"({"task":{"id":"U"}})") << false;
    QTest::newRow("other team") << QByteArray(R"({"task":{"id":"T","team":"ops"}})") << false;
    QTest::newRow("other project") << QByteArray(R"({"task":{"id":"T","projectId":"Q"}})") << false;
}

void TaskModelTests::matchesSnapshots() {
    QFETCH(QByteArray, snapshot);
    QFETCH(bool, matching);
    QCOMPARE(decodeJSON<TaskSnapshot>(snapshot).task.matches(board("x", "T", "!r")), matching);
    // An empty team in the snapshot equals a board task that has no team.
    const auto teamless = decodeJSON<TaskSnapshot>(R"({"task":{"id":"T","team":""}})");
    QVERIFY(teamless.task.matches(board("x", "T", "!r", std::nullopt)));
}

// A missing task, a node without taskId and an artifact without a name each reject the whole
// snapshot. A null title and the unknown member "x" do not.
void TaskModelTests::snapshotDecodingIsStrict() {
    QVERIFY_THROWS_EXCEPTION(DecodingError, decodeJSON<TaskSnapshot>("{}"));
    QVERIFY_THROWS_EXCEPTION(
        DecodingError, decodeJSON<TaskSnapshot>(R"({"task":{"id":"T","nodes":[{"id":"n"}]}})"));
    QVERIFY_THROWS_EXCEPTION(
        DecodingError, decodeJSON<TaskSnapshot>(R"({"task":{"id":"T","artifacts":[{"size":1}]}})"));
    const auto snapshot = decodeJSON<TaskSnapshot>(
        R"({"task":{"id":"T","title":null,"artifacts":[{"name":"a.md","size":3}],"x":1}})");
    QCOMPARE(snapshot.task.artifacts->first().size, std::optional<qint64>(3));
}

// Times are milliseconds since 1970, and only positive ones count. Zero, negative numbers and
// dates before 1970 therefore read as no time.
void TaskModelTests::readsTimeValues_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<OptionalTime>("time");
    QTest::newRow("milliseconds") << QByteArray("1500") << OptionalTime(1500);
    QTest::newRow("zero") << QByteArray("0") << OptionalTime();
    QTest::newRow("negative") << QByteArray("-5") << OptionalTime();
    QTest::newRow("internet form") << QByteArray(R"("1970-01-01T00:00:02Z")") << OptionalTime(2000);
    // Fractions of a second survive: 2.5 seconds become 2500, and an offset of +00:00 is as good
    // as Z.
    QTest::newRow("fractional") << QByteArray(R"("1970-01-01T00:00:02.5+00:00")")
                                << OptionalTime(2500);
    // Without a zone the moment is ambiguous, so local time is not assumed.
    QTest::newRow("no zone") << QByteArray(R"("1970-01-01T00:00:02")") << OptionalTime();
    QTest::newRow("before 1970") << QByteArray(R"("1969-12-31T23:59:59Z")") << OptionalTime();
    QTest::newRow("text") << QByteArray(R"("soon")") << OptionalTime();
    QTest::newRow("bool") << QByteArray("true") << OptionalTime();
}

void TaskModelTests::readsTimeValues() {
    QFETCH(QByteArray, value);
    QFETCH(OptionalTime, time);
    QCOMPARE(TaskEvent::readDate(JSONValue::decode(value)), time);
}

// Merges events of the main task and of node N1 into one list, newest first. An event id is the
// node name, empty for the main task, then a slash and the history position; negative positions
// mark events that come from other metadata.
void TaskModelTests::buildsTheTimeline() {
    const JSONObject root = object(readFixture("task-meta.json"));
    // Creation and progress share the time 2000000, so only their order values, 0 and 1, can put
    // the progress report above the creation.
    const JSONObject node = object(R"({"created_at":2000000,
        "history":[{"ts":2000000,"action":"report_progress","note":"n"}]})");
    const QList<TaskEvent> events = TaskEvent::timeline(root, {{"N1", node}});
    QStringList seen;
    for (const TaskEvent& event : events)
        seen.append(event.id() + " " + event.label + " " + QString::number(event.order));
    // The order value is the history position plus one. Completion has the largest 64-bit number,
    // which places it above others of the same time. Time decides first, since order 6 stands
    // before 9. Missing positions such as 3 and 4 show that skipped entries do not renumber the
    // rest.
    const QStringList expected{
        "/-2 已完成 9223372036854775807",
        "/5 补充任务 6",
        "/8 已取消 9",
        "/7 验收未通过 · 阻塞 8",
        "/2 更新执行状态 3",
        "/1 开始执行 2",
        "N1/0 汇报进度 1",
        "N1/-1 任务创建 0",
        "/0 任务创建 1",
    };
    QCOMPARE(seen, expected);
    QCOMPARE(events[1].note, std::optional<QString>("加一页"));
    QCOMPARE(events[2].note, std::optional<QString>("需求取消"));
    QCOMPARE(events.last().actor, std::optional<QString>("ann"));
}

// Certain actions name the event outright; otherwise the new status in "to" does.
// "request_attention" keeps its own label although it carries a status.
void TaskModelTests::labelsEvents_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("label");
    QTest::newRow("created") << QByteArray(R"({"action":"task_created"})") << "任务创建";
    QTest::newRow("attention") << QByteArray(R"({"action":"request_attention","to":"x"})")
                               << "请求协助";
    // An amendment that also changes the status is labelled by that status, here as a submission.
    QTest::newRow("amend with a changed status")
        << QByteArray(R"({"action":"amend:x","from":"a","to":"submitted"})") << "提交结果";
    QTest::newRow("prepared") << QByteArray(R"({"to":"prepared"})") << "准备执行";
    QTest::newRow("revision") << QByteArray(R"({"to":"revision"})") << "要求返工";
    // The same status reads differently after a review: "completed" becomes 验收通过 here, but plain
    // 已完成 in the next row.
    QTest::newRow("review passed")
        << QByteArray(R"({"action":"review_task","to":"completed"})") << "验收通过";
    QTest::newRow("completed") << QByteArray(R"({"to":"completed"})") << "已完成";
    QTest::newRow("blocked") << QByteArray(R"({"to":"blocked"})") << "阻塞";
    QTest::newRow("assigned") << QByteArray(R"({"to":"assigned"})") << "已派发";
    QTest::newRow("failed") << QByteArray(R"({"to":"error"})") << "失败";
    // An unknown status and a missing one share the general label, so the event still appears in
    // the timeline.
    QTest::newRow("unknown status") << QByteArray(R"({"to":"weird"})") << "任务更新";
    QTest::newRow("no status") << QByteArray(R"({"action":"x"})") << "任务更新";
}

void TaskModelTests::labelsEvents() {
    QFETCH(QByteArray, entry);
    QFETCH(QString, label);
    JSONObject history = object(entry);
    // The rows carry no time of their own; this gives the entry one, as the timeline orders events
    // by it.
    history.insert("ts", 5);
    const auto events = TaskEvent::timeline(JSONObject{{"history", JSONArray{history}}}, {});
    // The root has nothing but its history, so no creation or completion event may be added beside
    // the entry.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().label, label);
}

// Past attempts are found by following revisions back from the current nodes, the latest first: A2
// names A1 as its previous attempt, and A1 comes after it.
void TaskModelTests::reconstructsAttempts() {
    const JSONObject root = object(readFixture("task-meta.json"));
    const QList<TaskAttempt> attempts = TaskAttempt::history(root, {"N1", "N2"});
    QCOMPARE(attempts.size(), 2);
    QCOMPARE(attempts[0].id, QString("A2"));
    QCOMPARE(attempts[0].title, QString("历史执行"));
    QCOMPARE(attempts[0].previous, QString("A1"));
    QCOMPARE(attempts[0].parent, QString("T"));
    QCOMPARE(attempts[1].id, QString("A1"));
    QCOMPARE(attempts[1].title, QString("第一次"));
    // "X" is no current node: its attempt A9 is not listed.
    QCOMPARE(TaskAttempt::history(root, {"X"}).size(), 1);
    QVERIFY(TaskAttempt::history(root, {"N9"}).isEmpty());
    // Works on a copy, because the unchanged root is needed again below. The revision id starts
    // with a dot and must give no attempt, even though an entry is stored under exactly that key.
    JSONObject unsafe = root;
    unsafe.insert("tasks", JSONArray{JSONObject{{"task_id", "N1"}, {"revision_of", ".A"}}});
    unsafe.insert("task_attempts",
                  JSONObject{{".A", root.value("task_attempts").object()->value("A1")}});
    QVERIFY(TaskAttempt::history(unsafe, {"N1"}).isEmpty());
    // An attempt that is also a current node is never listed.
    QVERIFY(TaskAttempt::history(root, {"N1", "A2"}).isEmpty());
}

// Each row holds members to replace in metadata that otherwise fits, so one difference at a time
// decides the match.
void TaskModelTests::matchesAttempts_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("matching");
    QTest::newRow("as fetched") << "" << true;
    // Members are replaced whole, so the review repeats its two ids and only the verdict differs.
    // A pass contradicts an attempt whose status is "revision".
    QTest::newRow("verdict pass")
        << R"({"review":{"submission_id":"s2","review_id":"r2","verdict":"pass"}})" << false;
    QTest::newRow("other team") << R"({"team_id":"ops"})" << false;
    // Unlike in snapshots, a missing team is a mismatch here, since the board task belongs to
    // "dev".
    QTest::newRow("no team") << R"({"team_id":null})" << false;
    QTest::newRow("other main task") << R"({"main_task_id":"U"})" << false;
    QTest::newRow("other submission") << R"({"submission_id":"s3"})" << false;
}

void TaskModelTests::matchesAttempts() {
    QFETCH(QString, change);
    QFETCH(bool, matching);
    // These values are given by position and mirror the metadata below, from "A2" to the parent
    // "T". Change both together, or the unchanged row stops matching.
    const TaskAttempt attempt{"A2", "历史执行", "w", "revision", "s2", "r2", "A1", "T"};
    JSONObject metadata = object(R"({"task_id":"A2","task_kind":"execution","main_task_id":"T",
        "parent_task_id":"T","team_id":"dev","project_id":"P","revision_of":"A1",
        "status":"revision","assigned_to":"w","submission_id":"s2",
        "review":{"submission_id":"s2","review_id":"r2","verdict":"fail"}})");
    // An empty text means no change and must be skipped, because it is not a JSON object that
    // could be parsed.
    if (!change.isEmpty()) {
        const JSONObject changes = object(change.toUtf8());
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            metadata.insert(it.key(), it.value());
    }
    // The board task supplies the other half of the check: its id "T" is the main task, and its
    // team and project must agree as well.
    QCOMPARE(attempt.matches(metadata, board("dev/P/T", "T", "!r")), matching);
}

// Builds the test program around a QCoreApplication, so no GUI platform is needed.
QTEST_GUILESS_MAIN(TaskModelTests)
