/*
 * Checks how a task board turns tasks, records, projects and rooms into ordered groups, and how
 * its filter keeps search text and sort order. The helpers build the inputs, and listing hands
 * them to one TaskBoardListing. Tests then compare its groups, the sections that show rows, and
 * its projects, which also include project groups without rows. Task and project group ids join
 * team, project and task with slashes and keep empty parts, so dev//S is a task without a project.
 */
#include "TaskBoardListingTests.h"

#include "Store/TaskBoardListing.h"
#include "JSON/APIError.h"

#include <QTest>

#include <stdexcept>

using OptionalOrder = std::optional<TaskBoardFilter::Order>;

namespace {

// An empty team or room becomes nullopt, while an empty project stays an empty string. Without a
// title the id is used, so task("dev", "P", "M") has the id dev/P/M, the title M and the project
// title 项目P.
BoardTask task(const QString& team, const QString& project, const QString& id,
               const QString& status = "running", const QString& title = {},
               const QString& room = {}) {
    BoardTask made;
    made.id = team + u'/' + project + u'/' + id;
    made.taskID = id;
    made.projectID = project;
    made.teamID = team.isEmpty() ? std::nullopt : std::optional(team);
    made.title = title.isEmpty() ? id : title;
    made.projectTitle = project.isEmpty() ? QString() : QStringLiteral("项目") + project;
    made.status = status;
    made.assignee = QStringLiteral("未分配");
    made.roomID = room.isEmpty() ? std::nullopt : std::optional(room);
    return made;
}

QStringList ids(const QList<BoardTask>& tasks) {
    QStringList list;
    for (const BoardTask& task : tasks)
        list.append(task.id);
    return list;
}

QStringList titles(const QList<TaskBoardListing::Group>& groups) {
    QStringList list;
    for (const TaskBoardListing::Group& group : groups)
        list.append(group.title);
    return list;
}

// The room's only event is a text message at the given time in milliseconds, so its last activity
// is known exactly.
ChatRoom activeRoom(const QString& id, qint64 at) {
    ChatRoom room(id);
    MatrixEvent event;
    event.event_id = QStringLiteral("$last");
    event.sender = QStringLiteral("@someone:orvanta.local");
    event.type = QStringLiteral("m.room.message");
    event.origin_server_ts = double(at);
    event.content = {{"msgtype", "m.text"}, {"body", "hi"}};
    room.ingest({event});
    return room;
}

TaskBoardListing listing(const TaskBoardFilter& filter, const QList<BoardTask>& tasks,
                         const QByteArray& records = "[]", const QByteArray& projects = "[]",
                         const QHash<QString, ChatRoom>& rooms = {},
                         const QSet<QString>& leftOut = {}) {
    return TaskBoardListing(filter, tasks, decodeJSON<QList<TaskRecord>>(records),
                            decodeJSON<QList<Project>>(projects), rooms, leftOut);
}

// Two teams' tasks: a report with sub-tasks in dev/P, a plan in ops/Q, one task in an
// archived room, and a stand-alone task of dev.
const QList<BoardTask> kBoard{
    task("dev", "P", "M", "running", "Weekly report", "!dev"),
    task("dev", "P", "N", "completed", "排期", "!dev"),
    task("ops", "Q", "K", "submitted", "Plan", "!ops"),
    task("ops", "Q", "Z", "running", "Weekly report draft", "!archived"),
    task("dev", "", "S", "pending", "散活"),
};
// sub1 reaches its main task through main_task_id, sub2 only through parent_task_id, and lonely
// names neither, so it cannot be tied to a task on the board.
const QByteArray kRecords = R"([
    {"task_id":"sub1","main_task_id":"M","team_id":"dev","project_id":"P","title":"整理数据",
     "assigned_to":"analyst"},
    {"task_id":"sub2","parent_task_id":"K","team_id":"ops","project_id":"Q","title":"预算"},
    {"task_id":"lonely","team_id":"dev","project_id":"P","title":"孤立记录"}])";

} // namespace

void TaskBoardListingTests::stageBuckets_data() {
    QTest::addColumn<QList<BoardTask>>("tasks");
    QTest::addColumn<QStringList>("groups");

    // The input runs blocked, completed, unknown, not started, awaiting acceptance, so the
    // expected order cannot come from the order of the tasks. An unrecognised word such as odd
    // gets its own group at the end.
    QTest::newRow("only stages with tasks, in stage order")
        << QList<BoardTask>{task("dev", "P", "a", "failed"), task("dev", "P", "b", "done"),
                            task("dev", "P", "c", "odd"), task("dev", "P", "d", "waiting"),
                            task("dev", "P", "e", "submitted")}
        << QStringList{"待开始", "待验收", "已完成", "受阻", "未知状态"};
    QTest::newRow("every task completed")
        << QList<BoardTask>{task("dev", "P", "a", "completed"), task("ops", "Q", "b", "success")}
        << QStringList{"已完成"};
    QTest::newRow("no tasks") << QList<BoardTask>{} << QStringList{};
}

void TaskBoardListingTests::stageBuckets() {
    QFETCH(QList<BoardTask>, tasks);
    QFETCH(QStringList, groups);
    TaskBoardFilter filter;
    filter.order = TaskBoardFilter::Order::Name; // plays no part in stage mode
    filter.selected = QStringLiteral("ops/Q");
    const TaskBoardListing result = listing(filter, tasks);
    QCOMPARE(titles(result.groups), groups);
    for (const TaskBoardListing::Group& group : result.groups) {
        // A stage group uses its title as its id too, and it carries no date.
        QCOMPARE(group.id, group.title);
        QVERIFY(!group.date);
        for (const BoardTask& row : group.rows)
            QCOMPARE(row.stage().rawValue(), group.title);
    }
}

void TaskBoardListingTests::search_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");

    // ops/Q/Z is absent here because the test passes its room, !archived, as left out.
    const QStringList everything{"dev/P/M", "dev/P/N", "ops/Q/K", "dev//S"};
    QTest::newRow("no search") << QString() << everything;
    QTest::newRow("blanks only are no search") << " \n\t " << everything;
    QTest::newRow("letter case is ignored") << "WEEKLY" << QStringList{"dev/P/M"};
    // sub1 names M as its main task, with team dev and project P, which leads to dev/P/M. M's own
    // title does not contain the text.
    QTest::newRow("a sub-task's title lifts its main task") << "整理" << QStringList{"dev/P/M"};
    QTest::newRow("a sub-task's assignee") << "Analyst" << QStringList{"dev/P/M"};
    QTest::newRow("a parent id stands in for the main id") << "预算" << QStringList{"ops/Q/K"};
    QTest::newRow("a record without main or parent shows nothing") << "孤立" << QStringList{};
    QTest::newRow("a team id shows the team's tasks")
        << "dev" << QStringList{"dev/P/M", "dev/P/N", "dev//S"};
    QTest::newRow("the group title") << "项目Q" << QStringList{"ops/Q/K"};
    QTest::newRow("a stand-alone task's group") << "独立" << QStringList{"dev//S"};
    // After trimming, pla is found inside Plan, so part of a title is enough.
    QTest::newRow("trimmed at both ends") << "  pla\n" << QStringList{"ops/Q/K"};
}

void TaskBoardListingTests::search() {
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    // Both modes must find the same tasks. Their groups may come in different orders, so both
    // lists are sorted before they are compared.
    for (const bool byProject : {false, true}) {
        TaskBoardFilter filter;
        filter.byProject = byProject;
        filter.setSearch(search);
        const TaskBoardListing result = listing(filter, kBoard, kRecords, "[]", {}, {"!archived"});
        QStringList actual;
        for (const TaskBoardListing::Group& group : result.groups)
            actual += ids(group.rows);
        actual.sort();
        QStringList expected = shown;
        expected.sort();
        QCOMPARE(actual, expected);
    }
}

// Groups without a date come last for newest and for oldest alike. Only the order by name mixes
// them in, which puts the two Charlie groups between Bravo and Delta.
void TaskBoardListingTests::groupOrder_data() {
    QTest::addColumn<TaskBoardFilter::Order>("order");
    QTest::addColumn<QStringList>("projects");

    // A and D share a date, so their titles decide. B's own update time is older, although its
    // task is the newest of all. C and C2 have no date and the same title, so their ids decide.
    QTest::newRow("newest") << TaskBoardFilter::Order::Newest
                            << QStringList{"dev/A", "dev/D", "dev/B", "/C", "/C2"};
    QTest::newRow("oldest") << TaskBoardFilter::Order::Oldest
                            << QStringList{"dev/B", "dev/A", "dev/D", "/C", "/C2"};
    QTest::newRow("name") << TaskBoardFilter::Order::Name
                          << QStringList{"dev/A", "dev/B", "/C", "/C2", "dev/D"};
}

void TaskBoardListingTests::groupOrder() {
    QFETCH(TaskBoardFilter::Order, order);
    QFETCH(QStringList, projects);

    const QByteArray projectList = R"([
        {"project_id":"B","title":"Bravo","status":"a","team_id":"dev","updated_at":1699999000000},
        {"project_id":"C2","title":"Charlie","status":"a"},
        {"project_id":"C","title":"Charlie","status":"a"}])";
    // A takes its date from this record's created_at and D from the last event in room !d. Both
    // are 1700000000000, which makes the tie.
    const QByteArray records = R"([
        {"task_id":"a","team_id":"dev","project_id":"A","created_at":1700000000000},
        {"task_id":"b","team_id":"dev","project_id":"B","created_at":1700000900000}])";
    QList<BoardTask> tasks{task("dev", "A", "a"), task("dev", "B", "b"),
                           task("dev", "D", "d", "running", {}, "!d")};
    // A and D are not in the project list, so their group titles come from their tasks. Alpha and
    // Delta place them before Bravo and after Charlie.
    tasks[0].projectTitle = QStringLiteral("Alpha");
    tasks[2].projectTitle = QStringLiteral("Delta");
    const QHash<QString, ChatRoom> rooms{{"!d", activeRoom("!d", 1'700'000'000'000)}};

    TaskBoardFilter filter;
    filter.byProject = true;
    filter.order = order;
    QStringList actual;
    // Goes through projects, not groups, because C and C2 have no tasks and so no section. The
    // temporary listing lives until the loop ends, since the loop binds to its data member.
    for (const TaskBoardListing::Group& group :
         listing(filter, tasks, records, projectList, rooms).projects)
        actual.append(group.id);
    QCOMPARE(actual, projects);
}

void TaskBoardListingTests::groupTitlesAndDates() {
    const QByteArray projects = R"([
        {"project_id":"P","title":"发布","status":"a","team_id":"dev"},
        {"project_id":"Q","title":"旧名","status":"a","team_id":""},
        {"project_id":"Q","title":"规划","status":"a","team_id":""}])";
    // The task late sits in !left, whose activity at 1800000000000 is the newer one, so counting
    // that room would visibly change the date of dev/P.
    QList<BoardTask> tasks{task("dev", "P", "M", "running", {}, "!busy"),
                           task("dev", "P", "late", "running", {}, "!left"), task("ops", "X", "x"),
                           task("", "", "y"), task("dev", "", "z")};
    tasks[2].projectTitle = QStringLiteral("外部");
    const QHash<QString, ChatRoom> rooms{{"!busy", activeRoom("!busy", 1'700'000'000'000)},
                                         {"!left", activeRoom("!left", 1'800'000'000'000)}};
    TaskBoardFilter filter;
    filter.byProject = true;
    filter.order = TaskBoardFilter::Order::Name;
    const TaskBoardListing result = listing(filter, tasks, "[]", projects, rooms, {"!left"});

    // QMap sorts by key, so the comparison of ids does not depend on the group order.
    QMap<QString, TaskBoardListing::Group> byID;
    for (const TaskBoardListing::Group& group : result.projects)
        byID.insert(group.id, group);
    QCOMPARE(byID.keys(), QStringList({"/", "/Q", "dev/", "dev/P", "ops/X"}));
    // The team id follows the title after a dot; a group without a team, such as /Q, shows the
    // bare title.
    QCOMPARE(byID["dev/P"].title, QString("发布 · dev"));
    QCOMPARE(byID["/Q"].title, QString("规划")); // the later project replaces the earlier
    // X is not in the project list, so the title falls back to the task's projectTitle.
    QCOMPARE(byID["ops/X"].title, QString("外部 · ops"));
    QCOMPARE(byID["/"].title, QString("独立任务"));
    QCOMPARE(byID["dev/"].title, QString("独立任务 · dev"));
    // The left-out task neither shows nor moves its group's date.
    QCOMPARE(ids(byID["dev/P"].rows), QStringList{"dev/P/M"});
    QCOMPARE(byID["dev/P"].date, std::optional<qint64>(1'700'000'000'000));
    QVERIFY(!byID["ops/X"].date);
    QVERIFY(!byID["/Q"].date);
    // An empty project group is listed but shows no section.
    QVERIFY(!titles(result.groups).contains("规划"));
    // Five project groups less the empty /Q.
    QCOMPARE(result.groups.size(), 4);
}

// Digits compare as numbers, so 2 comes before 10, which a plain character order would reverse.
// Letter case does not count either: with capitals first, Task 10 would come ahead of task 2.
void TaskBoardListingTests::namesOrderNumbersByValue() {
    const QByteArray projects = R"([
        {"project_id":"A","title":"Task 10","status":"a"},
        {"project_id":"B","title":"task 2","status":"a"},
        {"project_id":"C","title":"Task 1","status":"a"}])";
    TaskBoardFilter filter;
    filter.byProject = true;
    filter.order = TaskBoardFilter::Order::Name;
    QCOMPARE(titles(listing(filter, {}, "[]", projects).projects),
             QStringList({"Task 1", "task 2", "Task 10"}));
}

// Selecting a group narrows groups to that one. The search for Plan matches only K in ops/Q, so
// dev/P is left without rows and gets no section, yet projects still lists it.
void TaskBoardListingTests::selectedGroupMayBeEmpty() {
    TaskBoardFilter filter;
    filter.byProject = true;
    filter.selected = QStringLiteral("dev/P");
    QCOMPARE(titles(listing(filter, kBoard).groups), QStringList{"项目P · dev"});

    filter.setSearch(QStringLiteral("Plan"));
    const TaskBoardListing result = listing(filter, kBoard);
    QVERIFY(result.groups.isEmpty());
    QVERIFY(titles(result.projects).contains("项目P · dev"));
}

// The search text is kept per mode: setSearch writes to the field that byProject chooses, and
// search() reads from the same one. Switching the mode therefore brings back that mode's own text
// instead of carrying the other one over.
void TaskBoardListingTests::eachModeKeepsItsSearch() {
    TaskBoardFilter filter;
    filter.setSearch(QStringLiteral("阶段"));
    filter.byProject = true;
    QCOMPARE(filter.search(), QString());
    filter.setSearch(QStringLiteral("项目"));
    filter.byProject = false;
    QCOMPARE(filter.search(), QString("阶段"));
    QCOMPARE(filter.projectSearch, QString("项目"));
    QCOMPARE(filter.statusSearch, QString("阶段"));
}

void TaskBoardListingTests::orderAt_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<OptionalOrder>("order");
    QTest::addColumn<QString>("text");
    QTest::newRow("newest") << 0 << OptionalOrder(TaskBoardFilter::Order::Newest) << "最新优先";
    QTest::newRow("oldest") << 1 << OptionalOrder(TaskBoardFilter::Order::Oldest) << "最早优先";
    QTest::newRow("name") << 2 << OptionalOrder(TaskBoardFilter::Order::Name) << "按名称";
    QTest::newRow("past the menu") << 3 << OptionalOrder() << QString();
    QTest::newRow("before the menu") << -1 << OptionalOrder() << QString();
}

void TaskBoardListingTests::orderAt() {
    QFETCH(int, index);
    QFETCH(OptionalOrder, order);
    QFETCH(QString, text);
    QCOMPARE(TaskBoardFilter::orderAt(index), order);
    // The texts must stay in step with orderAt, since the same index picks from both. value()
    // returns an empty string for -1 and 3, where operator[] would be out of range.
    QCOMPARE(TaskBoardFilter::orderTexts().value(index), text);
    if (order)
        QCOMPARE(rawValue(*order), text);
}

void TaskBoardListingTests::mayUseCachedWorkflow_data() {
    // An exception_ptr lets one column hold APIError, TransportError and standard exceptions, each
    // keeping its own type for the tested function to tell apart.
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<bool>("cached");
    const auto http = [](int status) {
        return std::make_exception_ptr(APIError::http(status, QStringLiteral("boom")));
    };
    // Cached data is allowed after status 429, after server errors and after a lost connection;
    // the other errors below refuse it.
    QTest::newRow("429") << http(429) << true;
    QTest::newRow("500") << http(500) << true;
    QTest::newRow("503") << http(503) << true;
    QTest::newRow("connection lost")
        << std::make_exception_ptr(
               TransportError(QNetworkReply::RemoteHostClosedError, QStringLiteral("closed")))
        << true;
    QTest::newRow("403") << http(403) << false;
    QTest::newRow("404") << http(404) << false;
    // Pins the boundary: 499 is refused, while 500 is allowed.
    QTest::newRow("499") << http(499) << false;
    QTest::newRow("invalid response")
        << std::make_exception_ptr(APIError::invalidResponse()) << false;
    QTest::newRow("invalid address")
        << std::make_exception_ptr(APIError::invalidAddress()) << false;
    QTest::newRow("another error")
        << std::make_exception_ptr(std::runtime_error("decoding")) << false;
}

void TaskBoardListingTests::mayUseCachedWorkflow() {
    QFETCH(std::exception_ptr, error);
    QFETCH(bool, cached);
    QCOMPARE(TaskBoardFilter::mayUseCachedWorkflow(error), cached);
}

QTEST_GUILESS_MAIN(TaskBoardListingTests)
