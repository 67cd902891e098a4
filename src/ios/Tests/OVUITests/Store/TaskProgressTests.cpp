/*
 * Tests the progress of a task: how many of its steps are completed, and which open step is the
 * most urgent. A TaskProgress is built from decoded workflow nodes, from execution records grouped
 * by main task, or by hand. The tests compare the text from summary or step() with the expected
 * one. In a summary the last number is the urgency, with 0 the most urgent, and bare counts mean
 * that there is no current step.
 */
#include "TaskProgressTests.h"

#include "Store/TaskProgress.h"

#include <QTest>

namespace {

//! "completed/total" and, when there is one, " current title (status, priority)".
QString summary(const TaskProgress& progress) {
    QString text = QString::number(progress.completed) + u'/' + QString::number(progress.total);
    if (progress.current)
        text += QStringLiteral(" %1 (%2, %3)")
                    .arg(progress.current->title, progress.current->status)
                    .arg(progress.current->priority);
    return text;
}

} // namespace

void TaskProgressTests::fromNodes_data() {
    QTest::addColumn<QByteArray>("nodes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no nodes") << QByteArray("[]") << "0/0";
    // A cancelled node counts in the total but neither as completed nor as the current step, so
    // these three nodes give 2/3 and no title.
    QTest::newRow("cancelled keeps the total above the completed")
        << QByteArray(R"([{"id":"a","taskId":"A","status":"completed"},
                          {"id":"b","taskId":"B","status":"done"},
                          {"id":"c","taskId":"C","status":"cancelled"}])")
        << "2/3";
    // failed and blocked share urgency 0, and revision has 1. A later node takes over only with a
    // lower number, so 甲 stays.
    QTest::newRow("first blocked stays, revision does not replace it")
        << QByteArray(R"([{"id":"a","taskId":"A","title":"甲","status":"failed"},
                          {"id":"b","taskId":"B","title":"乙","status":"blocked"},
                          {"id":"c","taskId":"C","title":"丙","status":"revision"}])")
        << "0/3 甲 (failed, 0)";
    // The number falls from 5 for pending to 4 for assigned and 3 for in_progress, so each node
    // here replaces the one before it.
    QTest::newRow("in progress is more urgent than assigned")
        << QByteArray(R"([{"id":"a","taskId":"A","title":"甲","status":"pending"},
                          {"id":"b","taskId":"B","title":"乙","status":"assigned"},
                          {"id":"c","taskId":"C","title":"丙","status":"in_progress"}])")
        << "0/3 丙 (in_progress, 3)";
    QTest::newRow("revision before review")
        << QByteArray(R"([{"id":"a","taskId":"A","title":"甲","status":"submitted"},
                          {"id":"b","taskId":"B","title":"乙","status":"revision"}])")
        << "0/2 乙 (revision, 1)";
    QTest::newRow("assigned before pending")
        << QByteArray(R"([{"id":"a","taskId":"A","title":"甲","status":"waiting"},
                          {"id":"b","taskId":"B","title":"乙","status":"assigned"}])")
        << "0/2 乙 (assigned, 4)";
    // n1 has no status, so it cannot become the current step, though it still counts in the total.
    QTest::newRow("untitled node shows its id, absent status is unknown")
        << QByteArray(R"([{"id":"n1","taskId":"A"},{"id":"n2","taskId":"B","status":"planned"}])")
        << "0/2 n2 (planned, 5)";
    // With a capital letter the word is not recognised: the node is counted, but it does not
    // become the current step as revision would.
    QTest::newRow("status words are matched exactly")
        << QByteArray(R"([{"id":"a","taskId":"A","title":"甲","status":"Revision"}])") << "0/1";
}

void TaskProgressTests::fromNodes() {
    QFETCH(QByteArray, nodes);
    QFETCH(QString, expected);
    QCOMPARE(summary(TaskProgress(decodeJSON<QList<TaskNode>>(nodes))), expected);
}

// The parent's status decides first: under a pending, completed, cancelled or unknown parent there
// is no text, even with a current step. Otherwise the text joins the stage of the current step and
// its title.
void TaskProgressTests::step_data() {
    QTest::addColumn<qint64>("completed");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("currentStatus"); // empty: no current node
    QTest::addColumn<QString>("parent");
    QTest::addColumn<std::optional<QString>>("step");

    // A row needs a value of exactly the column's type, which std::nullopt alone is not.
    const std::optional<QString> none;
    QTest::newRow("current node under an active parent")
        << qint64(1) << qint64(3) << "revision"
        << "running" << std::optional<QString>("需修订 · 节点");
    QTest::newRow("current node under a blocked parent")
        << qint64(0) << qint64(1) << "in_progress"
        << "failed" << std::optional<QString>("进行中 · 节点");
    QTest::newRow("completed parent shows nothing") << qint64(0) << qint64(1) << "in_progress"
                                                    << "completed" << none;
    QTest::newRow("pending parent shows nothing") << qint64(0) << qint64(1) << "blocked"
                                                  << "pending" << none;
    QTest::newRow("cancelled parent shows nothing") << qint64(0) << qint64(1) << "blocked"
                                                    << "cancelled" << none;
    QTest::newRow("unknown parent shows nothing") << qint64(0) << qint64(1) << "blocked"
                                                  << "whatever" << none;
    // With 2 of 2 completed and no current step, only acceptance is left. The next row has the
    // same counts, but its parent is in revision, so there is no text.
    QTest::newRow("all done and submitted waits for acceptance")
        << qint64(2) << qint64(2) << QString() << "submitted"
        << std::optional<QString>("等待负责人验收");
    QTest::newRow("all done but sent back")
        << qint64(2) << qint64(2) << QString() << "revision" << none;
    QTest::newRow("not all done") << qint64(2) << qint64(3) << QString() << "running" << none;
    QTest::newRow("no nodes") << qint64(0) << qint64(0) << QString() << "running" << none;
}

void TaskProgressTests::step() {
    QFETCH(qint64, completed);
    QFETCH(qint64, total);
    QFETCH(QString, currentStatus);
    QFETCH(QString, parent);
    QFETCH(std::optional<QString>, step);
    TaskProgress progress;
    progress.completed = completed;
    progress.total = total;
    // The expected texts show the status and title of the current step, not its urgency, so 0 does
    // for every row.
    if (!currentStatus.isEmpty())
        progress.current = TaskProgress::Current{"节点", currentStatus, 0};
    QCOMPARE(progress.step(parent), step);
}

void TaskProgressTests::index_data() {
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QStringList>("expected"); // "key: summary", by key

    // The key joins team, project and main task id, so both records fall under dev/P/M. e1 gives
    // the one completed step; e2 raises the total to 2 and becomes the current step.
    const QByteArray two = R"([
        {"task_id":"e1","task_kind":"execution","main_task_id":"M","team_id":"dev",
         "project_id":"P","status":"completed"},
        {"task_id":"e2","task_kind":"execution","main_task_id":"M","team_id":"dev",
         "project_id":"P","status":"blocked","title":"卡住"}])";
    QTest::newRow("records of one main task accumulate")
        << two << true << QStringList{"dev/P/M: 1/2 卡住 (blocked, 0)"};
    // The same records give no entry when marked incomplete, since counts from only part of the
    // records could be too low.
    QTest::newRow("an incomplete index is empty") << two << false << QStringList{};
    // M has no kind, x has another kind, and y differs only in letter case, so none of them is
    // counted.
    QTest::newRow("only execution records count")
        << QByteArray(R"([{"task_id":"M","main_task_id":"M","status":"running"},
                          {"task_id":"x","task_kind":"main","main_task_id":"M"},
                          {"task_id":"y","task_kind":"Execution","main_task_id":"M"}])")
        << true << QStringList{};
    QTest::newRow("parent id stands in, missing team and project are empty")
        << QByteArray(R"([{"task_id":"e","task_kind":"execution","parent_task_id":"M",
                           "status":"pending"}])")
        << true << QStringList{"//M: 0/1 e (pending, 5)"};
    QTest::newRow("main id wins over parent id")
        << QByteArray(R"([{"task_id":"e","task_kind":"execution","main_task_id":"M",
                           "parent_task_id":"Q","status":"done"}])")
        << true << QStringList{"//M: 1/1"};
    // An empty main id is treated like a missing one, so no entry appears under a key without a
    // task.
    QTest::newRow("no main task, or an empty one, is skipped")
        << QByteArray(R"([{"task_id":"e","task_kind":"execution"},
                          {"task_id":"f","task_kind":"execution","main_task_id":""}])")
        << true << QStringList{};
    // running and active both have urgency 3, so 一 stays the current step. For N, a lone cancelled
    // record still makes an entry, with 0/1 and no current step.
    QTest::newRow("equally urgent records keep the first")
        << QByteArray(R"([
            {"task_id":"e1","task_kind":"execution","main_task_id":"M","status":"running",
             "title":"一"},
            {"task_id":"e2","task_kind":"execution","main_task_id":"M","status":"active",
             "title":"二"},
            {"task_id":"e3","task_kind":"execution","main_task_id":"N","team_id":"ops",
             "status":"cancelled"}])")
        << true << QStringList{"//M: 0/2 一 (running, 3)", "ops//N: 0/1"};
}

void TaskProgressTests::index() {
    QFETCH(QByteArray, records);
    QFETCH(bool, complete);
    QFETCH(QStringList, expected);
    const QHash<QString, TaskProgress> index =
        TaskProgress::index(decodeJSON<QList<TaskRecord>>(records), complete);
    // QHash has no fixed order, so the lines are sorted before the comparison; the expected lists
    // are written in sorted order.
    QStringList actual;
    for (auto entry = index.cbegin(); entry != index.cend(); ++entry)
        actual.append(entry.key() + QStringLiteral(": ") + summary(entry.value()));
    actual.sort();
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(TaskProgressTests)
