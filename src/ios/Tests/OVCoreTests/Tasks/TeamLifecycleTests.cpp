/*
 * Checks the rules for team tasks and their rooms: which archive actions a room permits, who may
 * cancel a task, which executions are still unsettled, who counts as a team's admin, and how a
 * team's directory is put together. Inputs are mostly small JSON texts passed through decodeJSON,
 * so a test covers decoding and the rule behind it together. Table-driven tests take their rows
 * from the matching _data slot, which Qt Test runs first. The slots share no mutable state, so
 * their order does not matter.
 */
#include "TeamLifecycleTests.h"

#include "Tasks/Lifecycle.h"
#include "Tasks/Models.h"
#include "Tasks/TaskRecord.h"
#include "Tasks/Team.h"

#include <QTest>

using Entries = QList<TeamDirectory::Entry>;

namespace {

// Builds a task with the fixed id T, which the main_task_id values in listsUnsettledExecutions
// refer to. Project defaults to P, so a test sets it only where a missing project matters.
BoardTask task(QString status, std::optional<QString> team, QString project = "P") {
    BoardTask result;
    result.taskID = "T";
    result.status = status;
    result.teamID = team;
    result.projectID = project;
    return result;
}

} // namespace

void TeamLifecycleTests::permitsRoomActions_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("permitted");
    QTest::newRow("not a task room")
        << QByteArray(
               R"({"is_task_room":false,"archived":true,"can_archive":true,"can_delete":true})")
        << "";
    // The server flags alone do not decide: can_delete is true here, yet delete is withheld until
    // the room is archived.
    QTest::newRow("open room")
        << QByteArray(
               R"({"is_task_room":true,"archived":false,"can_archive":true,"can_delete":true})")
        << "archive";
    // With archived true, can_archive governs unarchiving. It is false here, so only delete
    // remains.
    QTest::newRow("archived, delete only")
        << QByteArray(
               R"({"is_task_room":true,"archived":true,"can_archive":false,"can_delete":true})")
        << "delete";
    QTest::newRow("archived, both")
        << QByteArray(
               R"({"is_task_room":true,"archived":true,"can_archive":true,"can_delete":true})")
        << "unarchive delete";
}

void TeamLifecycleTests::permitsRoomActions() {
    QFETCH(QByteArray, status);
    QFETCH(QString, permitted);
    const auto state = decodeJSON<RoomArchiveStatus>(status);
    QStringList actions;
    // The order of this list fixes the order of the words in the expected strings, as in
    // "unarchive delete".
    for (const RoomAction action : {RoomAction::Archive, RoomAction::Unarchive, RoomAction::Delete})
        if (state.permits(action))
            actions.append(rawValue(action));
    QCOMPARE(actions.join(' '), permitted);
}

void TeamLifecycleTests::decodesArchiveReplies() {
    // can_delete is absent, and decoding must throw rather than assume a value for a missing
    // permission.
    QVERIFY_THROWS_EXCEPTION(DecodingError,
                             decodeJSON<RoomArchiveStatus>(
                                 R"({"is_task_room":true,"archived":true,"can_archive":true})"));
    // One room without room_id rejects the whole list, while a missing name is accepted below and
    // reads as nullopt.
    QVERIFY_THROWS_EXCEPTION(DecodingError, decodeJSON<ArchivedRoomList>(
                                                R"({"rooms":[{"room_id":"!a"},{"name":"b"}]})"));
    const auto list = decodeJSON<ArchivedRoomList>(R"({"rooms":[{"room_id":"!a"}]})");
    QCOMPARE(list.rooms.first().name, std::nullopt);
    // Raw values are matched with case, so "Archive" is no action although "unarchive" is.
    QCOMPARE(roomActionFromRawValue("Archive"), std::nullopt);
    QCOMPARE(roomActionFromRawValue("unarchive"), std::optional(RoomAction::Unarchive));
}

void TeamLifecycleTests::decidesWhoMayCancel_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("team");
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("allowed");
    // Status is decisive even for level 1: a task in revision or completed cannot be cancelled,
    // while a submitted one can.
    QTest::newRow("revision") << "revision"
                              << "dev"
                              << "P" << 1 << true << false;
    QTest::newRow("submitted") << "submitted"
                               << "dev"
                               << "P" << 1 << true << true;
    QTest::newRow("completed") << "completed"
                               << "dev"
                               << "P" << 1 << true << false;
    // An empty project blocks cancelling only when the main flag is false; the next row differs in
    // that flag alone and is allowed.
    QTest::newRow("project task without project") << "running"
                                                  << "dev"
                                                  << "" << 1 << false << false;
    QTest::newRow("main task without project") << "running"
                                               << "dev"
                                               << "" << 1 << true << true;
    // Level 3 is refused even though the profile lists the task's team, dev.
    QTest::newRow("level 3") << "running"
                             << "dev"
                             << "P" << 3 << true << false;
    // For level 2 the team decides. The profile lists dev, so a task of dev passes, and so does
    // one that gives that team's title instead of its name.
    QTest::newRow("level 2, accessible") << "pending"
                                         << "dev"
                                         << "P" << 2 << true << true;
    QTest::newRow("level 2, by title") << "pending"
                                       << "研发"
                                       << "P" << 2 << true << true;
    // The profile does not list ops, but that team's admin has the id @ann:h, which is the
    // caller's, so administering a team is enough.
    QTest::newRow("level 2, administered") << "pending"
                                           << "ops"
                                           << "P" << 2 << true << true;
    QTest::newRow("level 2, other team") << "pending"
                                         << "qa"
                                         << "P" << 2 << true << false;
    // The team reaches the task as an empty string, not as nullopt, and must match no team.
    QTest::newRow("level 2, no team") << "pending"
                                      << ""
                                      << "P" << 2 << true << false;
}

void TeamLifecycleTests::decidesWhoMayCancel() {
    QFETCH(QString, status);
    QFETCH(QString, team);
    QFETCH(QString, project);
    QFETCH(int, level);
    QFETCH(bool, main);
    QFETCH(bool, allowed);
    // The caller in all rows is ann with access to dev alone; only level, task and the main flag
    // vary.
    const Profile profile{"ann", level, QStringList{"dev"}};
    const QList<Team> teams{decodeJSON<Team>(R"({"name":"dev","teamName":"研发"})"),
                            decodeJSON<Team>(R"({"name":"ops","admin":{"matrixUserId":"@ann:h"}})"),
                            decodeJSON<Team>(R"({"name":"qa","admin":{"name":"bob"}})")};
    // The teams list is needed to translate a title into a name and to find administered teams;
    // the profile alone could settle neither.
    QCOMPARE(task(status, team, project).mayCancel(profile, "@ann:h", teams, main), allowed);
}

void TeamLifecycleTests::listsUnsettledExecutions() {
    // A record counts when it has the task's team, names T as its main task and is of kind
    // execution. Record d has no kind, e has no team and f belongs to U, so these three drop out.
    // Of the rest, a has no status and stays, c is cancelled and goes, and b stays because
    // "Completed" with a capital is not taken as a settled status.
    const auto records = decodeJSON<TaskIndex>(R"({"tasks":[
        {"task_id":"a","team_id":"dev","main_task_id":"T","task_kind":"execution"},
        {"task_id":"b","team_id":"dev","main_task_id":"T","task_kind":"execution","status":"Completed"},
        {"task_id":"c","team_id":"dev","main_task_id":"T","task_kind":"execution","status":"cancelled"},
        {"task_id":"d","team_id":"dev","main_task_id":"T"},
        {"task_id":"e","main_task_id":"T","task_kind":"execution"},
        {"task_id":"f","team_id":"dev","main_task_id":"U","task_kind":"execution"}]})")
                             .tasks.value();
    QStringList ids;
    for (const TaskRecord& record : task("running", "dev").unsettledExecutions(records))
        ids.append(record.task_id);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(ids, (QStringList{"a", "b"}));
}

void TeamLifecycleTests::recognisesAdmins() {
    const auto byID = decodeJSON<Team>(
        R"({"name":"a","admin":{"name":"ann","matrixUserId":"@ann:h"},"leaderDMRoomID":"!dm"})");
    // A Matrix id on the admin entry outranks the name: a matching id suffices under another name,
    // and a matching name does not help when the id differs.
    QVERIFY(byID.isAdmin("someone", "@ann:h"));
    QVERIFY(!byID.isAdmin("ann", "@other:h"));
    // The leader room is returned only if the caller is admin of the team and the room is in the
    // given list; with an empty list there is none.
    QCOMPARE(byID.leaderRoom("ann", "@ann:h", {"!dm"}), std::optional<QString>("!dm"));
    QCOMPARE(byID.leaderRoom("ann", "@ann:h", {}), std::nullopt);
    const auto byName =
        decodeJSON<Team>(R"({"name":"a","admin":{"name":"ann","matrixUserId":""}})");
    // An empty matrixUserId counts as absent, so the name is compared instead.
    QVERIFY(byName.isAdmin("ann", "@x:h"));
    // Two empty names are equal as strings but must not make anyone an admin.
    QVERIFY(!decodeJSON<Team>(R"({"name":"a","admin":{"name":""}})").isAdmin("", "@x:h"));
    QCOMPARE(decodeJSON<Team>(R"({"name":"a","teamName":""})").title(), QString("a"));
}

void TeamLifecycleTests::buildsTheDirectory() {
    // The same person or agent appears in several lists on purpose: lead is in members and
    // workerNames, ann is admin and human member. Each must come out once. The entry {"x":1} has
    // no name and must be skipped.
    const auto team = decodeJSON<Team>(R"({"name":"dev","leaderName":"lead",
        "leaderResponsibilities":"  带队  ",
        "admin":{"name":"ann"},
        "humanMembers":["ann","bob",{"name":"cid","matrixUserID":"@cid:h"},{"x":1}],
        "members":[{"name":"w1","role":"worker","runtime":"Zudar","skills":["dev-squad-developer","odd"]},
                   {"name":"dan","role":"human"},
                   {"name":"lead","role":"team_leader","runtime":"zudar","skills":["dev-squad-leader"]}],
        "workerMembers":[{"name":"w2"}],
        "workerNames":["w1","lead"]})");
    // Only the app's own record of w2 holds its runtime and Matrix id; the team lists just its
    // name, so the directory has to join the two by name.
    const QList<Assistant> workers{decodeJSON<Assistant>(
        R"({"name":"w2","team":"dev","runtime":"claudecode","matrixUserID":"@w2:h"})")};
    // Maps Matrix ids to display names. The entry for ann merely repeats her id, so it must not
    // replace the name from the team.
    const QMap<QString, QString> room{{"@bob:orvanta.local", "鲍勃"},
                                      {"@ann:orvanta.local", "@ann:orvanta.local"}};
    // The caller's id supplies the server part for people without one: bob becomes
    // @bob:orvanta.local, which then finds his display name in the room map.
    const TeamDirectory directory = team.directory(room, workers, QString("@me:orvanta.local"));
    // The leader comes first although members lists it last, and its text is
    // leaderResponsibilities with the blanks trimmed. For w1 the known skill turns into a sentence
    // and the unknown one, odd, is appended by name. An agent's missing id stays nullopt instead
    // of being built from the server part as it is for people.
    const Entries agents{
        {"lead", std::nullopt, "Leader", "Zudar", "带队"},
        {"w1", std::nullopt, "Worker", "Zudar", "负责功能开发和问题修复。  技能 · odd"},
        {"w2", QString("@w2:h"), "Worker", "Claude Code", "执行分配的任务，汇报进度并提交成果。"}};
    QCOMPARE(directory.agents, agents);
    const Entries people{{"ann", QString("@ann:orvanta.local"), "团队管理员", "", ""},
                         {"鲍勃", QString("@bob:orvanta.local"), "", "", ""},
                         {"cid", QString("@cid:h"), "", "", ""},
                         {"dan", QString("@dan:orvanta.local"), "", "", ""}};
    QCOMPARE(directory.people, people);
    // The agents cover leader and developer but no tester, which is too little for a squad
    // summary, so the placeholder appears.
    QCOMPARE(directory.summary, QString("暂无团队描述"));
}

void TeamLifecycleTests::fallsBackToTheAppsWorkers() {
    const auto team = decodeJSON<Team>(R"({"name":"dev","teamName":"研发"})");
    // The team lists no agents, so the app's workers are searched. Worker a matches by team title
    // and b, which has no team, by its id being in the room. Worker c offers neither and d belongs
    // to ops, so both are left out.
    const QList<Assistant> workers{decodeJSON<Assistant>(R"({"name":"a","team":"研发"})"),
                                   decodeJSON<Assistant>(R"({"name":"b","matrixUserID":"@b:h"})"),
                                   decodeJSON<Assistant>(R"({"name":"c"})"),
                                   decodeJSON<Assistant>(R"({"name":"d","team":"ops"})")};
    const TeamDirectory directory = team.directory({{"@b:h", "B"}}, workers, std::nullopt);
    QStringList names;
    for (const auto& entry : directory.agents)
        names.append(entry.name + "/" + entry.runtime);
    // Agent b keeps its own name although the room calls it B, and a missing runtime gets a
    // placeholder text.
    QCOMPARE(names, (QStringList{"a/运行时未知", "b/运行时未知"}));
    QVERIFY(directory.people.isEmpty());
}

void TeamLifecycleTests::summarisesSquads_data() {
    QTest::addColumn<QStringList>("skills");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("summary");
    QTest::newRow("debate") << QStringList{"debate-squad-host", "debate-squad-pro",
                                           "debate-squad-con"}
                            << ""
                            << "按技能分工 · 主持人组织正反双方围绕辩题展开辩论。";
    // A reviewer is optional for the development summary, but the next table row shows that a
    // tester is not.
    QTest::newRow("development without reviewer")
        << QStringList{"dev-squad-leader", "dev-squad-developer", "dev-squad-tester"} << ""
        << "按技能分工 · 协作完成功能开发、测试和交付。";
    QTest::newRow("development without tester")
        << QStringList{"dev-squad-leader", "dev-squad-developer"} << ""
        << "暂无团队描述";
    // A description that is not blank wins over the skills and is trimmed, including its line
    // break.
    QTest::newRow("description first") << QStringList{"debate-squad-host"} << "  前端组 \n"
                                       << "前端组";
}

void TeamLifecycleTests::summarisesSquads() {
    QFETCH(QStringList, skills);
    QFETCH(QString, description);
    QFETCH(QString, summary);
    Team team = decodeJSON<Team>(R"({"name":"dev"})");
    team.description = description;
    QList<Assistant> members;
    // Each skill goes to its own agent, so a squad is recognised only if skills are gathered over
    // the whole team.
    for (const QString& skill : skills) {
        Assistant agent = decodeJSON<Assistant>(R"({"name":"x"})");
        agent.name = skill;
        agent.skills = QStringList{skill};
        members.append(agent);
    }
    team.members = members;
    QCOMPARE(team.directory({}, {}, std::nullopt).summary, summary);
}

QTEST_GUILESS_MAIN(TeamLifecycleTests)
