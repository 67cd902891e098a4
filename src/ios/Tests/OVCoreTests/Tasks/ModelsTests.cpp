/*
 * Checks how JSON replies become task models and what is derived from them: ids, stages, labels,
 * board tasks and output files. Most tests come in pairs, where the `_data` slot builds rows and
 * its partner fetches one row, runs the model code and compares. Small helpers turn a decode into
 * a yes or no answer, so one table covers several model types. The richest workflow comes from a
 * fixture file that two tests read, so an edit to that file can change the expected values here.
 */
#include "ModelsTests.h"

#include "Tasks/Models.h"
#include "TestSupport.h"

#include <QTest>

#include <functional>

namespace {

using Decoder = std::function<void(const QByteArray&)>;

// Hides the model type behind one function type, so that rows for different models fit in a single
// table column. The decoded value is dropped, because only whether decoding throws matters.
template <class T> Decoder decoderOf() {
    return [](const QByteArray& bytes) { decodeJSON<T>(bytes); };
}

// Only a DecodingError counts as a refusal. Another kind of exception passes through and fails the
// test, instead of looking like an expected `false`.
bool decodes(const Decoder& decoder, const QByteArray& bytes) {
    try {
        decoder(bytes);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

Workflow workflowFixture() {
    return decodeJSON<Workflow>(readFixture("workflow.json"));
}

} // namespace

// Each row pairs a decoder with a piece of JSON and says whether it must be accepted. Rejected
// rows stay close to a valid one, so that a single missing or mistyped member decides the result.
void ModelsTests::decodesStrictly_data() {
    QTest::addColumn<Decoder>("decoder");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    const auto profile = decoderOf<Profile>();
    QTest::newRow("profile") << profile << QByteArray(R"({"name":"a","permissionLevel":2})")
                             << true;
    QTest::newRow("profile without level")
        << profile << QByteArray(R"({"name":"a","accessibleTeams":["x"]})") << false;
    QTest::newRow("profile fractional level")
        << profile << QByteArray(R"({"name":"a","permissionLevel":1.5})") << false;
    // The element type is checked too: a list holding the number 1 is refused where team names are
    // expected.
    QTest::newRow("profile teams of numbers")
        << profile << QByteArray(R"({"name":"a","permissionLevel":1,"accessibleTeams":[1]})")
        << false;
    // An explicit null passes for this optional list, while a missing permissionLevel does not
    // pass above.
    QTest::newRow("profile null teams")
        << profile << QByteArray(R"({"name":"a","permissionLevel":1,"accessibleTeams":null})")
        << true;
    const auto managers = decoderOf<ManagerList>();
    // A reply without the list decodes, but once the list is there each entry has to be valid, as
    // the next two rows show.
    QTest::newRow("managers absent") << managers << QByteArray("{}") << true;
    QTest::newRow("manager without name")
        << managers << QByteArray(R"({"managers":[{"phase":"idle"}]})") << false;
    QTest::newRow("manager with numeric room")
        << managers << QByteArray(R"({"managers":[{"name":"m","roomID":3}]})") << false;
    const auto projects = decoderOf<ProjectList>();
    // The object given as updated_at must not make the project fail, so this member is exempt from
    // the type checks the other rows rely on.
    QTest::newRow("project updated_at of any kind")
        << projects
        << QByteArray(R"({"projects":[{"project_id":"p","title":"t","status":"s",)"
                      R"("updated_at":{"x":1}}]})")
        << true;
    QTest::newRow("project without status")
        << projects << QByteArray(R"({"projects":[{"project_id":"p","title":"t"}]})") << false;
    const auto workflow = decoderOf<Workflow>();
    QTest::newRow("workflow fixture") << workflow << readFixture("workflow.json") << true;
    // A bare room id is not accepted in place of the object, even though boardTaskRoomFallbacks
    // tolerates a wrongly typed room_id inside it.
    QTest::newRow("reply_route not an object")
        << workflow
        << QByteArray(R"({"project_id":"p","title":"t","status":"s","reply_route":"!r:h"})")
        << false;
    QTest::newRow("node without status")
        << workflow
        << QByteArray(
               R"({"project_id":"p","title":"t","status":"s","nodes":[{"id":"a","name":"n"}]})")
        << false;
    // The error sits two levels down, inside a tasks_detail entry, and still rejects the whole
    // workflow.
    QTest::newRow("deliverables not a list")
        << workflow
        << QByteArray(R"({"project_id":"p","title":"t","status":"s",)"
                      R"("tasks_detail":[{"task_id":"a","deliverables":"x"}]})")
        << false;
    const auto attention = decoderOf<AttentionResponse>();
    QTest::newRow("attention item")
        << attention
        << QByteArray(R"({"items":[{"task_id":"t","task_title":"T","kind":"ask",)"
                      R"("question":"q","resolved":false,"expires_at":123}]})")
        << true;
    // The text "no" is not converted to a boolean; a lenient reading could turn it into either
    // value.
    QTest::newRow("attention resolved as text")
        << attention
        << QByteArray(R"({"items":[{"task_id":"t","task_title":"T","kind":"ask",)"
                      R"("question":"q","resolved":"no"}]})")
        << false;
}

void ModelsTests::decodesStrictly() {
    QFETCH(Decoder, decoder);
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    // The leading `::` is needed because the fetched local variable `decodes` hides the helper
    // function of the same name.
    QCOMPARE(::decodes(decoder, json), decodes);
}

// Pins how ids are composed. A manager falls back to its name only if matrixUserID is absent: an
// empty one is kept, so the first id is "" and the second is "n".
void ModelsTests::identities() {
    const auto assistants = decodeJSON<ManagerList>(
        R"({"managers":[{"name":"m","matrixUserID":""},{"name":"n"},{"name":"o","matrixUserID":"@o:h"}]})");
    QCOMPARE(assistants.managers->at(0).id(), QString(""));
    QCOMPARE(assistants.managers->at(1).id(), QString("n"));
    QCOMPARE(assistants.managers->at(2).id(), QString("@o:h"));

    // The part before the slash belongs to the team. With no team it is empty, which gives "/p"
    // and not "p".
    const auto project = decodeJSON<Project>(R"({"project_id":"p","title":"T","status":"s"})");
    QCOMPARE(project.id(), QString("/p"));
    const auto item = decodeJSON<AttentionItem>(
        R"({"task_id":"t","task_title":"T","kind":"approval","question":"q","resolved":true})");
    // The work item id extends the project id with the task and then the event id. Without an
    // event the kind takes the last place, giving "/p/t/approval"; with "$e" it becomes "/p/t/$e".
    QCOMPARE(WorkItem(project, item).id, QString("/p/t/approval"));
    auto withEvent = item;
    withEvent.event_id = "$e";
    const WorkItem work(project, withEvent);
    QCOMPARE(work.id, QString("/p/t/$e"));
    QCOMPARE(work.projectTitle, QString("T"));
}

void ModelsTests::stageOfStatus_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("stage");
    // The Unknown row fixes that matching is exact: "Pending" differs in case and " done" has a
    // space, and neither is normalised. A new status word must be added to this table together
    // with the mapping.
    const QList<std::pair<TaskStage::Value, QStringList>> table = {
        {TaskStage::Pending, {"pending", "planned", "planning", "waiting"}},
        {TaskStage::Active,
         {"assigned", "delegated", "acknowledged", "in_progress", "in-progress", "revision",
          "running", "active"}},
        {TaskStage::Review, {"submitted"}},
        {TaskStage::Completed, {"completed", "success", "done"}},
        {TaskStage::Blocked, {"blocked", "failed", "error"}},
        {TaskStage::Cancelled, {"cancelled", "canceled"}},
        {TaskStage::Unknown, {"", "Pending", " done", "done ", "finished"}},
    };
    // Row names wrap the word in quotes, so that the empty string and the words with outer spaces
    // can be told apart in the test output.
    for (const auto& [stage, words] : table) {
        for (const QString& word : words)
            QTest::newRow(qPrintable("'" + word + "'")) << word << int(stage);
    }
}

// Checks the mapping directly and again through a BoardTask, so that the task's stage cannot drift
// away from the shared function.
void ModelsTests::stageOfStatus() {
    QFETCH(QString, status);
    QFETCH(int, stage);
    QCOMPARE(int(TaskStage::fromStatus(status).value()), stage);
    BoardTask task;
    task.status = status;
    QCOMPARE(int(task.stage().value()), stage);
}

// Labels are finer than stages. "assigned", "revision" and "running" are all Active yet read
// differently, while "failed" and "error" share one text that differs from "blocked" in the same
// stage.
void ModelsTests::stageLabels_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("revision") << "revision"
                              << "需修订";
    QTest::newRow("failed") << "failed"
                            << "失败";
    QTest::newRow("error") << "error"
                           << "失败";
    QTest::newRow("blocked") << "blocked"
                             << "阻塞";
    QTest::newRow("assigned") << "assigned"
                              << "已派发";
    QTest::newRow("submitted") << "submitted"
                               << "待验收";
    QTest::newRow("running") << "running"
                             << "进行中";
    QTest::newRow("waiting") << "waiting"
                             << "待开始";
    QTest::newRow("done") << "done"
                          << "已完成";
    QTest::newRow("canceled") << "canceled"
                              << "已取消";
    // The capital R puts the word outside the known statuses, so it gets the unknown label and not
    // the one for "revision".
    QTest::newRow("outside the lists") << "Revision"
                                       << "未知状态";
}

void ModelsTests::stageLabels() {
    QFETCH(QString, status);
    QFETCH(QString, label);
    QCOMPARE(TaskStage::label(status), label);
}

// A raw value is the stage's Chinese name, not a status word, so "active" finds nothing. The name
// 受阻 also differs from 阻塞, the label of the status "blocked".
void ModelsTests::stageFromRawValue() {
    QCOMPARE(TaskStage::fromRawValue("进行中"), std::optional<TaskStage>(TaskStage::Active));
    QCOMPARE(TaskStage::fromRawValue("active"), std::nullopt);
    QCOMPARE(TaskStage::fromRawValue("受阻"), std::optional<TaskStage>(TaskStage::Blocked));
    QStringList labels;
    for (const TaskStage stage : TaskStage::allCases())
        labels.append(stage.rawValue());
    // Compares the complete list, so adding, renaming or reordering a stage breaks this test.
    QCOMPARE(labels,
             QStringList({"待开始", "进行中", "待验收", "已完成", "受阻", "已取消", "未知状态"}));
}

// Follows the fixture through the flattening of workflow nodes into board tasks. Ids are team,
// project and task joined by slashes, and the order is part of the expectation.
void ModelsTests::boardTasksOfAWorkflow() {
    const QList<BoardTask> tasks = workflowFixture().boardTasks();
    QCOMPARE(tasks.size(), 4);
    QStringList ids;
    for (const BoardTask& task : tasks)
        ids.append(task.id);
    QCOMPARE(ids, QStringList({"alpha/p1/t1", "alpha/p1/t2", "alpha/p1/t3", "alpha/p1/t4"}));

    // The detail for another project is passed over; its empty status is taken as it is.
    const BoardTask& first = tasks.at(0);
    QCOMPARE(first.taskID, QString("t1"));
    QCOMPARE(first.projectID, QString("p1"));
    QCOMPARE(first.teamID, std::optional<QString>("alpha"));
    QCOMPARE(first.title, QString("写文档"));
    QCOMPARE(first.projectTitle, QString("发布计划"));
    QCOMPARE(first.status, QString(""));
    QCOMPARE(int(first.stage().value()), int(TaskStage::Unknown));
    QCOMPARE(first.assignee, QString("dave"));
    QCOMPARE(first.roomID, std::optional<QString>("!src:h"));
    QCOMPARE(first.summary, std::optional<QString>("初稿"));
    // The result file comes before the deliverable and carries the isResult mark. Names are
    // already shortened, yet "docs/plan.md" keeps its folder.
    QCOMPARE(first.projectFiles.size(), 2);
    QCOMPARE(first.projectFiles.at(0).name, QString("report.md"));
    QVERIFY(first.projectFiles.at(0).isResult);
    QCOMPARE(first.projectFiles.at(1).name, QString("docs/plan.md"));

    const BoardTask& second = tasks.at(1);
    QCOMPARE(second.assignee, QString("未分配"));
    QCOMPARE(second.status, QString("running"));
    // Rooms are settled per task: this one ends up with "!workflow:h", while the first has
    // "!src:h" and the third "!t3:h".
    QCOMPARE(second.roomID, std::optional<QString>("!workflow:h"));
    // A task with no summary reports none, which is distinct from an empty text.
    QCOMPARE(second.summary, std::nullopt);
    QVERIFY(second.projectFiles.isEmpty());

    QCOMPARE(tasks.at(2).assignee, QString("carol"));
    QCOMPARE(tasks.at(2).roomID, std::optional<QString>("!t3:h"));
    QCOMPARE(tasks.at(2).status, QString("done"));
}

void ModelsTests::boardTaskRoomFallbacks_data() {
    QTest::addColumn<QByteArray>("workflowMembers");
    QTest::addColumn<std::optional<QString>>("room");
    // The empty source_room_id must not win: it is skipped and the room of the reply route is
    // used.
    QTest::newRow("reply route text")
        << QByteArray(R"("source_room_id":"","reply_route":{"room_id":"!r:h"})")
        << std::optional<QString>("!r:h");
    // A number as room_id is treated as no room and does not stop the workflow from decoding.
    QTest::newRow("reply route number")
        << QByteArray(R"("reply_route":{"room_id":5})") << std::optional<QString>();
    // The fragment is spliced in after a comma, so it needs at least one member to keep the JSON
    // valid; "x" only fills that place.
    QTest::newRow("nothing") << QByteArray(R"("x":1)") << std::optional<QString>();
}

void ModelsTests::boardTaskRoomFallbacks() {
    QFETCH(QByteArray, workflowMembers);
    QFETCH(std::optional<QString>, room);
    const auto workflow = decodeJSON<Workflow>(
        R"({"project_id":"p","title":"t","status":"s","nodes":[{"id":"a","name":"n","status":"x"}],)" +
        workflowMembers + "}");
    const QList<BoardTask> tasks = workflow.boardTasks();
    QCOMPARE(tasks.size(), 1);
    QCOMPARE(tasks.first().roomID, room);
    // The node has no separate task id here, so its own id "a" ends the task id; the missing team
    // leaves the leading slash.
    QCOMPARE(tasks.first().id, QString("/p/a"));
}

// Board tasks are made from nodes. A detail only adds to a node's task and creates none by itself.
void ModelsTests::workflowWithoutNodesHasNoTasks() {
    const auto workflow = decodeJSON<Workflow>(
        R"({"project_id":"p","title":"t","status":"s","tasks_detail":[{"task_id":"a"}]})");
    QVERIFY(workflow.boardTasks().isEmpty());
}

// Rows describe which declared paths become files. A path must lie under shared/tasks/t or
// shared/projects/p and go at least one component deeper; the name is what follows that prefix.
// For example, "shared/tasks/t/workspace/out/a.txt" gives "out/a.txt", with the workspace folder
// dropped.
void ModelsTests::declaredOutputs_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("asResult");
    QTest::addColumn<QString>("name"); // empty: dropped
    const QString digest(64, QLatin1Char('a'));
    QTest::newRow("task file") << "shared/tasks/t/report.md" << false << "report.md";
    QTest::newRow("workspace folder")
        << "shared/tasks/t/workspace/out/a.txt" << false << "out/a.txt";
    // The workspace component is dropped only if something follows it; standing last, it is the
    // name itself.
    QTest::newRow("workspace alone") << "shared/tasks/t/workspace" << false << "workspace";
    QTest::newRow("project file") << "shared/projects/p/docs/plan.md" << false << "docs/plan.md";
    // A name of 64 hexadecimal digits under artifacts is not readable, so a deliverable is left
    // out, while a result is kept under the fixed name "result.md".
    QTest::newRow("digest deliverable") << "shared/tasks/t/artifacts/" + digest << false << "";
    QTest::newRow("digest result") << "shared/tasks/t/artifacts/" + digest << true << "result.md";
    // One digit fewer, or a single non-hex digit in the next row, and the path is treated as an
    // ordinary file again.
    QTest::newRow("63 digits") << "shared/tasks/t/artifacts/" + digest.left(63) << false
                               << "artifacts/" + digest.left(63);
    QTest::newRow("non-hex digit") << "shared/tasks/t/artifacts/" + digest.left(63) + "g" << false
                                   << "artifacts/" + digest.left(63) + "g";
    QTest::newRow("three components") << "shared/tasks/t" << false << "";
    QTest::newRow("other task") << "shared/tasks/u/a.md" << false << "";
    QTest::newRow("other project") << "shared/projects/q/a.md" << false << "";
    QTest::newRow("not shared") << "private/tasks/t/a.md" << false << "";
    // Two dots are refused wherever they stand, even inside a file name such as "a..md".
    QTest::newRow("dot dot") << "shared/tasks/t/a..md" << false << "";
    QTest::newRow("empty component") << "shared/tasks/t//a.md" << false << "";
    QTest::newRow("backslash") << "shared/tasks/t/a\\b.md" << false << "";
}

// Feeds the path in as either the result or the only deliverable, for task "t" of project "p" and
// team "alpha". Rows for another task or project depend on these fixed ids.
void ModelsTests::declaredOutputs() {
    QFETCH(QString, path);
    QFETCH(bool, asResult);
    QFETCH(QString, name);
    Workflow::Detail detail;
    detail.task_id = "t";
    if (asResult)
        detail.result_path = path;
    else
        detail.deliverables = JSONArray{path};
    const QList<WorkspaceFile> files = detail.outputs("p", QString("alpha"));
    if (name.isEmpty()) {
        QVERIFY(files.isEmpty());
        return;
    }
    QCOMPARE(files.size(), 1);
    // The full path is kept beside the shortened name, and the artifact part records the task and
    // team it belongs to.
    const WorkspaceFile expected{
        name,     WorkspaceFile::Artifact{"t", QString("alpha"), std::nullopt, std::nullopt},
        "p",      path,
        asResult, std::nullopt};
    QCOMPARE(files.first(), expected);
}

// Five entries shrink to two. r.md is already the result, so its deliverable is dropped and the
// first entry keeps isResult; the JSONValue without text is skipped; the second a.md repeats the
// first.
void ModelsTests::outputsAreNotRepeated() {
    Workflow::Detail detail;
    detail.task_id = "t";
    detail.result_path = "shared/tasks/t/r.md";
    detail.deliverables =
        JSONArray{"shared/tasks/t/r.md", "shared/tasks/t/a.md", JSONValue(), "shared/tasks/t/a.md"};
    const QList<WorkspaceFile> files = detail.outputs("p", std::nullopt);
    QCOMPARE(files.size(), 2);
    QVERIFY(files.at(0).isResult);
    QCOMPARE(files.at(1).name, QString("a.md"));
    QVERIFY(!files.at(1).isResult);
    // With neither a result nor deliverables the list is empty, not an error.
    Workflow::Detail bare;
    bare.task_id = "t";
    QVERIFY(bare.outputs("p", std::nullopt).isEmpty());
}

// Supplies main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(ModelsTests)
