#include "ConversationTasksTests.h"

#include "Store/ConversationTasks.h"

#include <QTest>

namespace {

BoardTask task(const QString& id, const QString& status = "running",
               const std::optional<QString>& room = {}, const QString& title = {}) {
    BoardTask made;
    made.id = id;
    made.taskID = id.section(u'/', -1);
    made.status = status;
    made.roomID = room;
    made.title = title.isEmpty() ? made.taskID : title;
    return made;
}

QList<Workflow> workflows(const QByteArray& json) {
    return json.isEmpty() ? QList<Workflow>() : decodeJSON<QList<Workflow>>(json);
}

QList<TaskRecord> records(const QByteArray& json) {
    return json.isEmpty() ? QList<TaskRecord>() : decodeJSON<QList<TaskRecord>>(json);
}

//! "room: key key", rooms and keys sorted.
QStringList flat(const QMap<QString, QSet<QString>>& links) {
    QStringList lines;
    for (auto room = links.cbegin(); room != links.cend(); ++room) {
        QStringList keys = room.value().values();
        keys.sort();
        lines.append(room.key() + QStringLiteral(": ") + keys.join(u' '));
    }
    return lines;
}

// A main task M of team dev, project P: its own record names the room it was asked from, its
// workflow replies to a second room, and one execution record tracks its node.
const QString kMain = QStringLiteral("dev/P/M");
const QByteArray kWorkflow = R"([{"project_id":"P","title":"P","status":"active","team_id":"dev",
    "source_room_id":"!b","nodes":[{"id":"M","name":"M","status":"running"}]}])";

QByteArray mainRecords(const QString& node) {
    return QStringLiteral(R"([
        {"task_id":"M","main_task_id":"M","team_id":"dev","project_id":"P","source_room_id":"room:!a",
         "created_at":1700000000000},
        {"task_id":"E","task_kind":"execution","main_task_id":"M","team_id":"dev",
         "project_id":"P","status":"%1"}])")
        .arg(node)
        .toUtf8();
}

} // namespace

void ConversationTasksTests::links_data() {
    QTest::addColumn<QByteArray>("workflows");
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QStringList>("byRoom");

    QTest::newRow("source room and a matrix reply route")
        << QByteArray(R"([{"project_id":"P","title":"P","status":"a","team_id":"dev",
              "source_room_id":"room:!src","reply_route":{"channel":"matrix","target_session":"!reply"},
              "nodes":[{"id":"N1","name":"n","status":"running"}]}])")
        << QByteArray() << QStringList{"!reply: dev/P/N1", "!src: dev/P/N1"};
    QTest::newRow("another channel links the source room only")
        << QByteArray(R"([{"project_id":"P","title":"P","status":"a","team_id":"dev",
              "source_room_id":"!src","reply_route":{"channel":"feishu","target_session":"!reply"},
              "nodes":[{"id":"N1","name":"n","status":"running"}]}])")
        << QByteArray() << QStringList{"!src: dev/P/N1"};
    QTest::newRow("matrix without a target session links the source room only")
        << QByteArray(R"([{"project_id":"P","title":"P","status":"a","team_id":"dev",
              "source_room_id":"!src","reply_route":{"channel":"matrix","target_session":7},
              "nodes":[{"id":"N1","name":"n","status":"running"}]}])")
        << QByteArray() << QStringList{"!src: dev/P/N1"};
    QTest::newRow("task details of this project or none, not of another")
        << QByteArray(R"([{"project_id":"P","title":"P","status":"a","team_id":"dev",
              "tasks_detail":[{"task_id":"N1","project_id":"P","source_room_id":"!one"},
                              {"task_id":"N3","source_room_id":"!one"},
                              {"task_id":"N1","project_id":"Q","source_room_id":"!other"}]}])")
        << QByteArray() << QStringList{"!one: dev/P/N1 dev/P/N3"};
    QTest::newRow("archived and unknown tasks are not linked")
        << QByteArray(R"([{"project_id":"P","title":"P","status":"a","team_id":"dev",
              "source_room_id":"!src","nodes":[{"id":"N2","name":"n","status":"running"},
                                              {"id":"gone","name":"n","status":"running"}]}])")
        << QByteArray() << QStringList{};
    QTest::newRow("the main task's own record, with or without the prefix")
        << QByteArray()
        << QByteArray(R"([{"task_id":"N1","main_task_id":"N1","team_id":"dev","project_id":"P",
                           "source_room_id":"room:!src"},
                          {"task_id":"N3","main_task_id":"N3","team_id":"dev","project_id":"P",
                           "source_room_id":"!src"},
                          {"task_id":"N1","main_task_id":"X","team_id":"dev","project_id":"P",
                           "source_room_id":"!sub"},
                          {"task_id":"N3","team_id":"dev","project_id":"P","source_room_id":"!top"},
                          {"task_id":"N3","main_task_id":"N3","task_kind":"execution",
                           "team_id":"dev","project_id":"P","source_room_id":"!exec"}])")
        << QStringList{"!src: dev/P/N1 dev/P/N3"};
}

void ConversationTasksTests::links() {
    QFETCH(QByteArray, workflows);
    QFETCH(QByteArray, records);
    QFETCH(QStringList, byRoom);
    const QList<BoardTask> board{task("dev/P/N1"), task("dev/P/N2", "running", "room:!old"),
                                 task("dev/P/N3")};
    ConversationTasks record;
    record.update(board, ::records(records), ::workflows(workflows), {"!old"}, true, {});
    QCOMPARE(flat(record.byRoom), byRoom);
    QVERIFY(record.unread().isEmpty());
}

void ConversationTasksTests::unseenChanges_data() {
    QTest::addColumn<QString>("status");   // the main task's status in the second refresh
    QTest::addColumn<QString>("node");     // its execution record's status then
    QTest::addColumn<QByteArray>("extra"); // a workflow linking one more task then
    QTest::addColumn<QStringList>("pending");

    const QByteArray none;
    QTest::newRow("nothing changed") << "running"
                                     << "in_progress" << none << QStringList{};
    QTest::newRow("a node finished marks the task in every linked room")
        << "running"
        << "completed" << none << QStringList{"!a: dev/P/M", "!b: dev/P/M"};
    QTest::newRow("the task's own status changed")
        << "submitted"
        << "in_progress" << none << QStringList{"!a: dev/P/M", "!b: dev/P/M"};
    QTest::newRow("a task newly linked to a room")
        << "running"
        << "in_progress"
        << QByteArray(R"([{"project_id":"P","title":"P","status":"a","team_id":"dev",
              "source_room_id":"!a","nodes":[{"id":"N","name":"n","status":"running"}]}])")
        << QStringList{"!a: dev/P/N"};
}

void ConversationTasksTests::unseenChanges() {
    QFETCH(QString, status);
    QFETCH(QString, node);
    QFETCH(QByteArray, extra);
    QFETCH(QStringList, pending);

    ConversationTasks record;
    const QList<BoardTask> before{task(kMain), task("dev/P/N")};
    record.update(before, records(mainRecords("in_progress")), workflows(kWorkflow), {}, true, {});
    // The first complete update only takes the snapshot.
    QVERIFY(record.previous.has_value());
    QVERIFY(record.pending.isEmpty());
    QCOMPARE(flat(record.byRoom), QStringList({"!a: dev/P/M", "!b: dev/P/M"}));

    const QList<BoardTask> after{task(kMain, status), task("dev/P/N")};
    record.update(after, records(mainRecords(node)), workflows(kWorkflow) + workflows(extra), {},
                  true, {});
    QCOMPARE(flat(record.pending), pending);
    QStringList rooms = record.unread().values();
    rooms.sort();
    QStringList expectedRooms;
    for (const QString& line : std::as_const(pending))
        expectedRooms.append(line.section(u':', 0, 0));
    QCOMPARE(rooms, expectedRooms);
}

void ConversationTasksTests::incompleteUpdateWaits() {
    ConversationTasks record;
    const QList<BoardTask> board{task(kMain)};
    record.update(board, records(mainRecords("in_progress")), workflows(kWorkflow), {}, true, {});
    const ConversationTasks first = record;
    QCOMPARE(first.creations.value("!a").size(), 1);

    // A partial refresh that changed a node and lost the record's room: links follow, but
    // nothing is marked, announced or forgotten.
    QByteArray changed = mainRecords("completed");
    changed.replace("room:!a", "!c");
    record.update(board, records(changed), workflows(kWorkflow), {}, false, {});
    QCOMPARE(flat(record.byRoom), QStringList({"!b: dev/P/M", "!c: dev/P/M"}));
    QVERIFY(record.pending.isEmpty());
    QCOMPARE(record.creations, first.creations);
    QCOMPARE(record.previous, first.previous);

    // The next complete update marks the change against the last complete snapshot.
    record.update(board, records(changed), workflows(kWorkflow), {}, true, {});
    QCOMPARE(flat(record.pending), QStringList({"!b: dev/P/M", "!c: dev/P/M"}));
    QCOMPARE(record.creations.keys(), QStringList{"!c"});
}

void ConversationTasksTests::cachedWorkflowKeepsItsLinks_data() {
    QTest::addColumn<QStringList>("cached");
    QTest::addColumn<bool>("stillOnBoard");
    QTest::addColumn<QStringList>("byRoom");

    QTest::newRow("kept from cache")
        << QStringList{"dev/P/M"} << true << QStringList{"!b: dev/P/M"};
    QTest::newRow("not kept") << QStringList{} << true << QStringList{};
    QTest::newRow("another task kept") << QStringList{"dev/P/X"} << true << QStringList{};
    QTest::newRow("kept but gone from the board")
        << QStringList{"dev/P/M"} << false << QStringList{};
}

void ConversationTasksTests::cachedWorkflowKeepsItsLinks() {
    QFETCH(QStringList, cached);
    QFETCH(bool, stillOnBoard);
    QFETCH(QStringList, byRoom);

    ConversationTasks record;
    record.update({task(kMain)}, {}, workflows(kWorkflow), {}, true, {});
    QCOMPARE(flat(record.workflowRooms), QStringList{"!b: dev/P/M"});

    // The workflow did not load this time.
    const QList<BoardTask> board =
        stillOnBoard ? QList<BoardTask>{task(kMain)} : QList<BoardTask>{};
    record.update(board, {}, {}, {}, true, QSet<QString>(cached.cbegin(), cached.cend()));
    QCOMPARE(flat(record.byRoom), byRoom);
    QCOMPARE(flat(record.workflowRooms), byRoom);
}

void ConversationTasksTests::unlinkedChangesAreForgotten() {
    ConversationTasks record;
    const QList<BoardTask> board{task(kMain)};
    record.update(board, records(mainRecords("in_progress")), workflows(kWorkflow), {}, true, {});
    record.update(board, records(mainRecords("completed")), workflows(kWorkflow), {}, true, {});
    QCOMPARE(record.unread(), QSet<QString>({"!a", "!b"}));

    // The task's room is archived: no longer linked anywhere, so no room stays unread, even
    // while an incomplete update leaves the marks in place.
    const QList<BoardTask> archived{task(kMain, "running", "room:!task")};
    record.update(archived, records(mainRecords("completed")), workflows(kWorkflow), {"!task"},
                  false, {});
    QVERIFY(record.byRoom.isEmpty());
    QCOMPARE(record.pending.size(), 2);
    QVERIFY(record.unread().isEmpty());
    // Its creation date is still known.
    QVERIFY(record.dates.contains(kMain));

    record.update(archived, records(mainRecords("completed")), workflows(kWorkflow), {"!task"},
                  true, {});
    QVERIFY(record.pending.isEmpty());
}

void ConversationTasksTests::creations_data() {
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QStringList>("created"); // "room: id title date"

    QTest::newRow("a main task asked from a room")
        << QByteArray(R"([{"task_id":"M","main_task_id":"M","team_id":"dev","project_id":"P",
                           "title":"写报告","source_room_id":"room:!a","created_at":1700000000000}])")
        << QStringList{"!a: dev/P/M 写报告 1700000000000"};
    QTest::newRow("untitled, with an ISO date")
        << QByteArray(R"([{"task_id":"M","main_task_id":"M","team_id":"dev","project_id":"P",
                           "source_room_id":"!a","created_at":"2023-11-14T22:13:20Z"}])")
        << QStringList{"!a: dev/P/M M 1700000000000"};
    QTest::newRow("a sub-task is no creation")
        << QByteArray(R"([{"task_id":"M","main_task_id":"M","parent_task_id":"Z","team_id":"dev",
                           "project_id":"P","source_room_id":"!a","created_at":1700000000000}])")
        << QStringList{};
    QTest::newRow("undated")
        << QByteArray(R"([{"task_id":"M","main_task_id":"M","team_id":"dev","project_id":"P",
                           "source_room_id":"!a"}])")
        << QStringList{};
    QTest::newRow("not on the board")
        << QByteArray(R"([{"task_id":"Q","main_task_id":"Q","team_id":"dev","project_id":"P",
                           "source_room_id":"!a","created_at":1700000000000}])")
        << QStringList{};
}

void ConversationTasksTests::creations() {
    QFETCH(QByteArray, records);
    QFETCH(QStringList, created);
    ConversationTasks record;
    record.update({task(kMain)}, ::records(records), {}, {}, true, {});
    QStringList actual;
    for (auto room = record.creations.cbegin(); room != record.creations.cend(); ++room)
        for (const TaskActivity::Creation& creation : room.value())
            actual.append(QStringLiteral("%1: %2 %3 %4")
                              .arg(room.key(), creation.id, creation.title)
                              .arg(creation.date));
    QCOMPARE(actual, created);
}

void ConversationTasksTests::listOrder_data() {
    QTest::addColumn<QList<BoardTask>>("tasks");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("a completed task dated today after an undated open one")
        << QList<BoardTask>{task("dev/P/M", "completed"), task("dev/P/B", "running")}
        << QStringList{"dev/P/B", "dev/P/M"};
    QTest::newRow("dated before undated, newest first")
        << QList<BoardTask>{task("dev/P/B"), task("dev/P/M"), task("dev/P/N")}
        << QStringList{"dev/P/N", "dev/P/M", "dev/P/B"};
    QTest::newRow("undated by title with numbers by value, then by id")
        << QList<BoardTask>{task("dev/P/C", "running", {}, "任务10"),
                            task("dev/P/B", "running", {}, "任务2"),
                            task("dev/P/A", "running", {}, "任务10")}
        << QStringList{"dev/P/B", "dev/P/A", "dev/P/C"};
    QTest::newRow("cancelled counts as settled")
        << QList<BoardTask>{task("dev/P/N", "cancelled"), task("dev/P/B", "pending")}
        << QStringList{"dev/P/B", "dev/P/N"};
}

void ConversationTasksTests::listOrder() {
    QFETCH(QList<BoardTask>, tasks);
    QFETCH(QStringList, order);
    ConversationTasks record;
    record.byRoom["!a"] = {"dev/P/A", "dev/P/B", "dev/P/C", "dev/P/M", "dev/P/N"};
    record.dates = {{"dev/P/M", 1'700'000'000'000}, {"dev/P/N", 1'700'000'100'000}};
    QList<BoardTask> shown = tasks;
    shown.append(task("dev/P/elsewhere"));
    QStringList ids;
    for (const BoardTask& listed : record.list(shown, "!a"))
        ids.append(listed.id);
    QCOMPARE(ids, order);
    QVERIFY(record.list(shown, "!unknown").isEmpty());
}

void ConversationTasksTests::activityAnnouncesOnce() {
    TaskActivity activity{1'000, {}};
    const QList<TaskActivity::Creation> creations{
        {"old", "早", 999}, {"a", "甲", 1'000}, {"b", "乙", 2'000}};
    const QList<TaskActivity::Creation> first = activity.receive(creations);
    QCOMPARE(first.size(), 2);
    QCOMPARE(first[0].id, QString("a"));
    QCOMPARE(first[1].id, QString("b"));
    QVERIFY(activity.receive(creations).isEmpty());
    QCOMPARE(activity.seen, QSet<QString>({"a", "b"}));
}

QTEST_GUILESS_MAIN(ConversationTasksTests)
