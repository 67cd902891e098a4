/*
 * Checks how a workspace file is traced to the board task and the node that produced it.
 * ArtifactOrigins holds the nodes and turns a file and a task into an ArtifactTarget; the target
 * later finds its task by board id and its node by task id. The shared `nodes` contain T1-a once
 * and T1-b twice, which gives the tests a clear and an ambiguous case. A target needs a single
 * matching node, whereas a title is taken from the first.
 */
#include "ArtifactTargetTests.h"

#include "Files/ArtifactTarget.h"

#include <QTest>

namespace {

TaskNode node(const QString& id, const QString& taskId, std::optional<QString> title = {}) {
    TaskNode value;
    value.id = id;
    value.taskId = taskId;
    value.title = std::move(title);
    return value;
}

WorkspaceFile artifact(const QString& task, std::optional<QString> team) {
    return {QStringLiteral("报告.md"),
            WorkspaceFile::Artifact{task, std::move(team), std::nullopt, std::nullopt},
            std::nullopt,
            std::nullopt,
            false,
            std::nullopt};
}

// The id joins team, project and task, as in "dev/p1/T1", so equal task ids in two teams still
// give different board ids. It is built first because `team` is moved from afterwards.
BoardTask board(std::optional<QString> team) {
    BoardTask task;
    task.id = team.value_or(QString()) + QStringLiteral("/p1/T1");
    task.taskID = QStringLiteral("T1");
    task.teamID = std::move(team);
    return task;
}

// n2 and n3 share T1-b; their order decides which title is found.
const QList<TaskNode> nodes{node("n1", "T1-a", "设计"), node("n2", "T1-b", "实现"),
                            node("n3", "T1-b", "重复")};

} // namespace

void ArtifactTargetTests::targetsNameTheTaskOrTheOneProducingNode_data() {
    QTest::addColumn<WorkspaceFile>("file");
    QTest::addColumn<std::optional<QString>>("team");
    QTest::addColumn<bool>("found");
    QTest::addColumn<std::optional<QString>>("node");
    const std::optional<QString> none;
    const std::optional<QString> dev = QStringLiteral("dev");
    // The file's task id equals the board task's own taskID, so the target names the task and no
    // node.
    QTest::newRow("the task's own file") << artifact("T1", dev) << dev << true << none;
    QTest::newRow("both without team") << artifact("T1", none) << none << true << none;
    // Here a node matches instead. The target keeps that node's task id "T1-a", not its id "n1".
    QTest::newRow("a node's file")
        << artifact("T1-a", dev) << dev << true << std::optional<QString>("T1-a");
    // With two candidates there is no target at all, not even one for the task alone.
    QTest::newRow("two nodes share the id") << artifact("T1-b", dev) << dev << false << none;
    QTest::newRow("no such node") << artifact("T9", dev) << dev << false << none;
    // The teams must agree: both the same or both missing. A team on one side only is no match, as
    // the next two cases show.
    QTest::newRow("another team, same task") << artifact("T1", "ops") << dev << false << none;
    QTest::newRow("file without team") << artifact("T1", none) << dev << false << none;
    QTest::newRow("task without team") << artifact("T1", dev) << none << false << none;
    QTest::newRow("empty task id") << artifact("", dev) << dev << false << none;
    WorkspaceFile personal = artifact("T1", dev);
    // Replacing the source removes the task and team that the lookup depends on.
    personal.source = WorkspaceFile::Personal{QStringLiteral("张伟"), {}};
    QTest::newRow("a personal file") << personal << dev << false << none;
}

void ArtifactTargetTests::targetsNameTheTaskOrTheOneProducingNode() {
    QFETCH(WorkspaceFile, file);
    QFETCH(std::optional<QString>, team);
    QFETCH(bool, found);
    QFETCH(std::optional<QString>, node);
    const BoardTask task = board(team);
    const std::optional<ArtifactTarget> target = ArtifactOrigins{nodes}.target(file, task);
    QCOMPARE(target.has_value(), found);
    // The fields are read only when a target exists, since dereferencing an empty optional is
    // undefined.
    if (found) {
        QCOMPARE(target->boardID, task.id);
        QCOMPARE(target->nodeID, node);
    }
}

void ArtifactTargetTests::aNodeIsFoundOnlyWhenExactlyOneMatches_data() {
    QTest::addColumn<std::optional<QString>>("nodeID");
    QTest::addColumn<QString>("found");
    QTest::newRow("one match") << std::optional<QString>("T1-a") << QStringLiteral("n1");
    QTest::newRow("two matches") << std::optional<QString>("T1-b") << QString();
    QTest::newRow("none") << std::optional<QString>("T7") << QString();
    QTest::newRow("no node id") << std::optional<QString>() << QString();
    // nodeID is compared with the nodes' task ids, so "n1" finds nothing although a node has that
    // id.
    QTest::newRow("matched by node id only") << std::optional<QString>("n1") << QString();
}

void ArtifactTargetTests::aNodeIsFoundOnlyWhenExactlyOneMatches() {
    QFETCH(std::optional<QString>, nodeID);
    QFETCH(QString, found);
    const ArtifactTarget target{"b", nodeID};
    const std::optional<TaskNode> match = target.node(nodes);
    QCOMPARE(match ? match->id : QString(), found);
}

void ArtifactTargetTests::titlesComeFromTheFirstMatchingNode() {
    const ArtifactOrigins origins{nodes};
    // Unlike target(), title() accepts several matches: T1-b gives the title of n2, not that of
    // n3. The next line shows that a file without a team gets its title too.
    QCOMPARE(origins.title(artifact("T1-b", "dev")), std::optional<QString>("实现"));
    QCOMPARE(origins.title(artifact("T1-a", std::nullopt)), std::optional<QString>("设计"));
    QCOMPARE(origins.title(artifact("T1", "dev")), std::nullopt);
    // A matching node without a title gives no title, just like no match.
    const ArtifactOrigins untitled{{node("n4", "T2")}};
    QCOMPARE(untitled.title(artifact("T2", "dev")), std::nullopt);
    WorkspaceFile media = artifact("T1-a", "dev");
    media.source = WorkspaceFile::Matrix{QStringLiteral("mxc://orvanta.local/a")};
    QCOMPARE(origins.title(media), std::nullopt);
}

void ArtifactTargetTests::taskIsTheFirstBoardTaskWithTheId() {
    BoardTask first = board("dev");
    first.title = QStringLiteral("第一");
    BoardTask second = first;
    second.title = QStringLiteral("第二");
    // The first task has the same taskID in another team, so a lookup by taskID alone would stop
    // there. `first` and `second` share the full id, and the earlier one wins.
    const QList<BoardTask> tasks{board("ops"), first, second};
    const ArtifactTarget found{first.id, std::nullopt};
    QCOMPARE(found.task(tasks)->title, QStringLiteral("第一"));
    const ArtifactTarget gone{QStringLiteral("dev/p1/T9"), std::nullopt};
    QVERIFY(!gone.task(tasks));
}

QTEST_GUILESS_MAIN(ArtifactTargetTests)
