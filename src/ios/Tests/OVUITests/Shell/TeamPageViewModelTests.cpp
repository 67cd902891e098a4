/*
 * Drives a team page's view model against a test store and checks its title, availability, member
 * lists and room-state loading. Most tests put a team into the store, add its room through sync(),
 * bind the model with setStore and setTeamName, and read the results. The loading tests add a
 * loopback server that names lina differently per room, so the name shown reveals which reply was
 * folded in. They finish pending work with one extra load, which lets them show that something did
 * not happen.
 */
#include "TeamPageViewModelTests.h"

#include "LoopbackServer.h"
#include "MatrixTestSession.h"
#include "Shell/TeamPageViewModel.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"
#include "JSON/JSONDecoding.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kAlpha = QStringLiteral("!alpha:h");
const QString kBeta = QStringLiteral("!beta:h");

Team teamFrom(const QByteArray& json) {
    return decodeJSON<Team>(json);
}

//! "研发组": admin zhangwei, one named human member, a leader and a worker.
Team devTeam(const QString& room = kAlpha) {
    Team team = teamFrom(R"({
        "name": "dev",
        "teamName": "研发组",
        "description": "负责移动端的研发。",
        "admin": {"name": "zhangwei", "matrixUserId": "@zhangwei:h"},
        "humanMembers": [{"name": "lina", "matrixUserId": "@lina:h"}],
        "leaderName": "lead",
        "workerMembers": [
            {"name": "lead", "runtime": "zudar", "matrixUserId": "@lead:h"},
            {"name": "coder", "runtime": "hermes", "matrixUserId": "@coder:h"}
        ]
    })");
    // The room is set after decoding, so a test can choose it or reset it without another JSON
    // text.
    team.teamRoomID = room;
    return team;
}

// Puts the room straight into the store without a server. An existing entry for `room` is replaced
// whole, so members not passed again are gone, and the default leaves the room with none.
void sync(AppStore& store, const QString& room, QMap<QString, QString> members = {}) {
    ChatRoom chat(room, QStringLiteral("研发组"));
    chat.members = std::move(members);
    store.changeMatrix([&](MatrixState& matrix) { matrix.rooms.insert(room, chat); });
}

QStringList names(const TeamMemberModel& model) {
    QStringList result;
    for (const TeamMemberRow& row : model.rows())
        result.append(row.name);
    return result;
}

//! A room state naming lina "李娜" in `room` and "Lina B" elsewhere, so a fold shows which
//! room's reply it came from.
CannedReply stateReply(const RecordedRequest& request) {
    // Only room state is served; a request for anything else gets a 404 with a Matrix error body.
    if (!request.path().endsWith("/state"))
        return {404, {}, R"({"errcode":"M_NOT_FOUND","error":"no"})"};
    // Searches for the bare word alpha, which stays readable even if the punctuation of !alpha:h
    // is percent-encoded in the path.
    const QString name =
        request.path().contains("alpha") ? QStringLiteral("李娜") : QStringLiteral("Lina B");
    const JSONArray events{
        JSONObject{{"type", "m.room.member"},
                   {"state_key", "@lina:h"},
                   {"sender", "@lina:h"},
                   {"event_id", "$m1"},
                   {"origin_server_ts", 1},
                   {"content", JSONObject{{"membership", "join"}, {"displayname", name}}}}};
    return {200, {}, JSONValue(events).encode()};
}

int stateRequests(const LoopbackServer& server, const QByteArray& room) {
    int count = 0;
    // Adds 1 when the path both ends in /state and names the room, otherwise 0. The server's list
    // is cumulative, so the count covers every page opened in a test.
    for (const RecordedRequest& request : server.requests())
        count += request.path().endsWith("/state") && request.path().contains(room);
    return count;
}

//! A store on a loopback homeserver that answers room-state requests.
struct LoadingStore {
    // Order matters: the store's session needs the server's address, so the server is constructed
    // first and, by the same order, destroyed after the store.
    LoopbackServer server{stateReply};
    TestStore store{loopbackSession(server.address())};
};

//! Waits for every load started so far: one more load of its own, answered after theirs.
void settle(AppStore& store, const QString& room) {
    // Only the end of the load matters here, not its result, so a failed load is swallowed.
    try {
        awaitTask(store.loadRoom(room));
    } catch (...) {
    }
}

} // namespace

void TeamPageViewModelTests::titleAndAvailability_data() {
    QTest::addColumn<Team>("team");
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("roomID");

    Team plain = devTeam();
    // reset() leaves no team name at all, while `blank` holds an empty string; both must fall back
    // to the name "dev".
    plain.teamName.reset();
    Team blank = devTeam();
    blank.teamName = QString();
    Team roomless = devTeam();
    roomless.teamRoomID.reset();
    QTest::newRow("team name") << devTeam() << "dev" << true << true << "研发组" << kAlpha;
    QTest::newRow("no team name: the name") << plain << "dev" << true << true << "dev" << kAlpha;
    QTest::newRow("empty team name: the name") << blank << "dev" << true << true << "dev" << kAlpha;
    QTest::newRow("no team room") << roomless << "dev" << true << false << "研发组" << QString();
    // The team's room ID is known but the store has no such room: roomID still answers while
    // available is false.
    QTest::newRow("team room not synced")
        << devTeam() << "dev" << false << false << "研发组" << kAlpha;
    QTest::newRow("unknown team") << devTeam() << "ops" << true << false << QString() << QString();
}

void TeamPageViewModelTests::titleAndAvailability() {
    QFETCH(Team, team);
    QFETCH(QString, lookup);
    QFETCH(bool, synced);
    TestStore store(sessionFor("@zhangwei:h"));
    store->setTeams({team});
    if (synced)
        sync(*store.store, kAlpha);
    TeamPageViewModel model;
    model.setStore(store.store.get());
    model.setTeamName(lookup);
    QTEST(model.available(), "available");
    QTEST(model.roomID(), "roomID");
    if (model.available()) {
        QTEST(model.title(), "title");
        QCOMPARE(model.unavailableText(), QString());
        QCOMPARE(model.summary(), QStringLiteral("负责移动端的研发。"));
    } else {
        QCOMPARE(model.unavailableText(), QStringLiteral("团队已不可访问"));
        // The unsynced row's team has two people and two agents, yet an unavailable page must list
        // neither.
        QCOMPARE(model.people()->count(), 0);
        QCOMPARE(model.agents()->count(), 0);
    }
}

void TeamPageViewModelTests::groupsCountTheirMembers_data() {
    QTest::addColumn<Team>("team");
    QTest::addColumn<QStringList>("people");
    QTest::addColumn<QStringList>("agents");

    Team agentsOnly = devTeam();
    // Both fields that name people are cleared here, and both that name agents in `peopleOnly`, so
    // each team leaves one group empty.
    agentsOnly.admin.reset();
    agentsOnly.humanMembers.reset();
    Team peopleOnly = devTeam();
    peopleOnly.workerMembers.reset();
    peopleOnly.leaderName.reset();
    QTest::newRow("both") << devTeam() << QStringList{"zhangwei", "lina"}
                          << QStringList{"lead", "coder"};
    QTest::newRow("no people") << agentsOnly << QStringList() << QStringList{"lead", "coder"};
    QTest::newRow("no agents") << peopleOnly << QStringList{"zhangwei", "lina"} << QStringList();
}

void TeamPageViewModelTests::groupsCountTheirMembers() {
    QFETCH(Team, team);
    QFETCH(QStringList, people);
    QFETCH(QStringList, agents);
    TestStore store(sessionFor("@zhangwei:h"));
    store->setTeams({team});
    sync(*store.store, kAlpha);
    TeamPageViewModel model;
    model.setStore(store.store.get());
    model.setTeamName("dev");
    QCOMPARE(model.people()->count(), people.size());
    QCOMPARE(model.agents()->count(), agents.size());
    // Order is checked along with content: the admin comes before the human members, and the
    // agents keep the order of workerMembers.
    QCOMPARE(names(*model.people()), people);
    QCOMPARE(names(*model.agents()), agents);
    // Every avatar looks its member up in the team room of this store.
    for (TeamMemberModel* group : {model.people(), model.agents()}) {
        for (int row = 0; row < group->count(); ++row) {
            const QModelIndex index = group->index(row);
            QCOMPARE(group->data(index, TeamMemberModel::AvatarRoomIDRole).toString(), kAlpha);
            QCOMPARE(group->data(index, TeamMemberModel::StoreRole).value<AppStore*>(),
                     store.store.get());
        }
    }
    QCOMPARE(model.peopleTitle(), QStringLiteral("人类成员"));
    QCOMPARE(model.agentsTitle(), QStringLiteral("智能体"));
}

void TeamPageViewModelTests::memberRows_data() {
    QTest::addColumn<TeamDirectory::Entry>("entry");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("avatarUserID");
    QTest::addColumn<QString>("assignedAgent");
    QTest::addColumn<bool>("roleVisible");
    QTest::addColumn<QString>("roleInk");
    QTest::addColumn<QString>("roleFill");
    QTest::addColumn<double>("roleFillOpacity");
    QTest::addColumn<bool>("runtimeVisible");
    QTest::addColumn<bool>("introVisible");
    QTest::addColumn<bool>("topAligned");
    QTest::addColumn<QString>("accessibility");

    using Entry = TeamDirectory::Entry;
    // Entry is written as name, Matrix ID, role, runtime, intro. A missing ID is replaced by "@"
    // plus the name, so lina is looked up as @lina.
    QTest::newRow("person without id")
        << Entry{"lina", std::nullopt, "", "", ""} << false << "@lina"
        << "" << false << "running"
        << "actionPrimary" << 0.12 << false << false << false << "lina";
    QTest::newRow("admin") << Entry{"zhangwei", "@zhangwei:h", "团队管理员", "", ""} << false
                           << "@zhangwei:h"
                           << "" << true << "running"
                           << "actionPrimary" << 0.12 << false << false << false
                           << "zhangwei，团队管理员";
    // The exact role "Worker" gets muted ink on a canvas fill at full opacity; the other rows here
    // expect running ink on actionPrimary at 0.12.
    QTest::newRow("worker") << Entry{"coder", "@coder:h", "Worker", "Hermes", "负责开发。"} << true
                            << "@coder:h"
                            << "coder" << true << "muted"
                            << "canvas" << 1.0 << true << true << true
                            << "coder，Worker，Hermes，负责开发。";
    // An agent's intro counts as visible even when it is empty, and the row stays top-aligned. The
    // accessibility label leaves empty parts out, so lead gets three parts where coder has four.
    QTest::newRow("leader") << Entry{"lead", std::nullopt, "Leader", "Zudar", ""} << true << "@lead"
                            << "lead" << true << "running"
                            << "actionPrimary" << 0.12 << true << true << true
                            << "lead，Leader，Zudar";
    // Without a role the runtime is hidden as well, although Zudar is given, and it is left out of
    // the label, which is just "helper".
    QTest::newRow("agent without role: no chip, no runtime")
        << Entry{"helper", "@helper:h", "", "Zudar", ""} << true << "@helper:h"
        << "helper" << false << "running"
        << "actionPrimary" << 0.12 << false << true << true << "helper";
    // The comparison is case-sensitive: "worker" differs from "Worker", so this row takes the
    // ordinary role colours.
    QTest::newRow("role worker is exact")
        << Entry{"x", "@x:h", "worker", "Zudar", "y"} << true << "@x:h"
        << "x" << true << "running"
        << "actionPrimary" << 0.12 << true << true << true << "x，worker，Zudar，y";
}

void TeamPageViewModelTests::memberRows() {
    QFETCH(TeamDirectory::Entry, entry);
    QFETCH(bool, agent);
    // The row is derived from the entry and the agent flag alone, so no store or room is needed.
    const TeamMemberRow row = TeamMemberRow::from(entry, agent);
    QCOMPARE(row.name, entry.name);
    QCOMPARE(row.role, entry.role);
    QTEST(row.avatarUserID, "avatarUserID");
    QTEST(row.assignedAgent, "assignedAgent");
    QTEST(row.roleVisible, "roleVisible");
    QTEST(row.roleInk, "roleInk");
    QTEST(row.roleFill, "roleFill");
    QTEST(row.roleFillOpacity, "roleFillOpacity");
    QTEST(row.runtimeVisible, "runtimeVisible");
    QTEST(row.introVisible, "introVisible");
    QTEST(row.topAligned, "topAligned");
    QTEST(row.accessibilityLabel, "accessibility");
    // An intro is carried over for agents only; a person's row must leave it empty.
    QCOMPARE(row.intro, agent ? entry.intro : QString());
}

void TeamPageViewModelTests::signedOutPeopleAreLookedUpByName() {
    // No account is signed in, so there is no session whose server name could complete an ID;
    // people without one must still be listed and looked up as "@" plus their name.
    TestStore store(std::nullopt);
    Team team = devTeam();
    team.admin = Team::Admin{QStringLiteral("zhangwei"), std::nullopt};
    // A human member may be a bare string instead of an object, which gives a name and no Matrix
    // ID.
    team.humanMembers = JSONArray{"wangfang"};
    store->setTeams({team});
    sync(*store.store, kAlpha);
    TeamPageViewModel model;
    model.setStore(store.store.get());
    model.setTeamName("dev");
    QCOMPARE(model.people()->count(), 2);
    QCOMPARE(model.people()->rows()[0].avatarUserID, QStringLiteral("@zhangwei"));
    QCOMPARE(model.people()->rows()[1].avatarUserID, QStringLiteral("@wangfang"));
    // The value must also reach a view through the model's role, not only through rows().
    QCOMPARE(model.people()->data(model.people()->index(1), TeamMemberModel::AvatarUserIDRole),
             QVariant(QStringLiteral("@wangfang")));
}

void TeamPageViewModelTests::membersFollowTheStore() {
    TestStore store(sessionFor("@zhangwei:h"));
    store->setTeams({devTeam()});
    TeamPageViewModel model;
    // The testers check the models' consistency at each change signal. They attach before the
    // store is set, so the first fill is covered too.
    QAbstractItemModelTester peopleTester(model.people());
    QAbstractItemModelTester agentsTester(model.agents());
    model.setStore(store.store.get());
    model.setTeamName("dev");
    // The team is known but its room is not. The sync() below must make the page available without
    // setTeamName being called again.
    QVERIFY(!model.available());
    sync(*store.store, kAlpha);
    QVERIFY(model.available());
    QCOMPARE(names(*model.people()), (QStringList{"zhangwei", "lina"}));
    // The spies start after the first fill, so its insertions are not counted below.
    QSignalSpy changed(model.people(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model.people(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.people(), &QAbstractItemModel::rowsRemoved);
    // The room's display name replaces lina's: that one row changes, nothing moves.
    sync(*store.store, kAlpha, {{"@lina:h", "李娜"}});
    QCOMPARE(names(*model.people()), (QStringList{"zhangwei", "李娜"}));
    QCOMPARE(changed.count(), 1);
    // The first argument of dataChanged is the top-left index; row 1 is lina, after the admin in
    // row 0.
    QCOMPARE(changed.first().first().toModelIndex().row(), 1);
    QCOMPARE(inserted.count() + removed.count(), 0);
    // An identical update announces nothing.
    sync(*store.store, kAlpha, {{"@lina:h", "李娜"}});
    QCOMPARE(changed.count(), 1);
    Team grown = devTeam();
    grown.humanMembers =
        JSONArray{JSONObject{{"name", "lina"}, {"matrixUserId", "@lina:h"}}, "wangfang"};
    store->setTeams({grown});
    // lina keeps her room display name because setTeams leaves the room's members alone; the
    // single insertion is wangfang's.
    QCOMPARE(names(*model.people()), (QStringList{"zhangwei", "李娜", "wangfang"}));
    QCOMPARE(inserted.count(), 1);
    store->setTeams({});
    QVERIFY(!model.available());
    // All three people go in one announcement, so the rows are removed as one range.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.people()->count(), 0);
}

void TeamPageViewModelTests::loadsTheTeamRoomOncePerOpening() {
    LoadingStore loading;
    AppStore& store = *loading.store.store;
    store.setTeams({devTeam()});
    sync(store, kAlpha);
    {
        // This page lives only to the end of the block, and its destruction ends the first
        // opening.
        TeamPageViewModel page;
        page.setStore(&store);
        page.setTeamName("dev");
        // 李娜 comes only from the server's reply at this point, so seeing it proves that alpha's
        // load has finished and been folded in.
        QTRY_COMPARE(names(*page.people()), (QStringList{"zhangwei", "李娜"}));
        // The fold and other store changes redraw the page but start no second load.
        store.setWorkers({});
        sync(store, kAlpha, {{"@lina:h", "李娜"}});
        // Settling through beta lets a wrongly started alpha load reach the server without itself
        // adding to alpha's count.
        settle(store, kBeta);
        QCOMPARE(stateRequests(loading.server, "alpha"), 1);
    }
    TeamPageViewModel reopened;
    reopened.setStore(&store);
    reopened.setTeamName("dev");
    // The first page made one request and the reopened page makes one more, so the total becomes
    // 2.
    QTRY_COMPARE(stateRequests(loading.server, "alpha"), 2);
}

void TeamPageViewModelTests::noTeamRoomLoadsNothing() {
    LoadingStore loading;
    AppStore& store = *loading.store.store;
    Team roomless = devTeam();
    roomless.teamRoomID.reset();
    // This team does have a room ID, but sync() is not called in this test, so alpha is missing
    // from the store.
    Team unsynced = devTeam(kAlpha);
    unsynced.name = QStringLiteral("ops");
    store.setTeams({roomless, unsynced});
    TeamPageViewModel withoutRoom;
    withoutRoom.setStore(&store);
    withoutRoom.setTeamName("dev");
    TeamPageViewModel withoutSync;
    withoutSync.setStore(&store);
    withoutSync.setTeamName("ops");
    settle(store, kBeta);
    // Only the settling load itself went out.
    QCOMPARE(loading.server.requests().size(), 1);
    // The single request was for beta, so neither page asked for alpha.
    QCOMPARE(stateRequests(loading.server, "beta"), 1);
}

void TeamPageViewModelTests::aNewTeamRoomDropsTheOldLoad() {
    LoadingStore loading;
    AppStore& store = *loading.store.store;
    store.setTeams({devTeam(kAlpha)});
    sync(store, kAlpha);
    // Beta has to be in the store before the team moves there, since a page whose room is not
    // synced starts no load.
    sync(store, kBeta);
    TeamPageViewModel page;
    page.setStore(&store);
    page.setTeamName("dev");
    // Before alpha's reply can arrive the team moves to beta: only beta's state is folded in.
    store.setTeams({devTeam(kBeta)});
    // "Lina B" is the name the server gives for rooms other than alpha, so this waits for beta's
    // reply to be folded in.
    QTRY_COMPARE(names(*page.people()), (QStringList{"zhangwei", "Lina B"}));
    settle(store, kBeta);
    // sync() stored alpha without members, so the entry exists and stays empty unless the dropped
    // load was folded in after all.
    QVERIFY(store.matrix().rooms.constFind(kAlpha)->members.isEmpty());
}

void TeamPageViewModelTests::leavingDropsTheLoad() {
    LoadingStore loading;
    AppStore& store = *loading.store.store;
    store.setTeams({devTeam(kAlpha)});
    sync(store, kAlpha);
    sync(store, kBeta);
    {
        TeamPageViewModel page;
        page.setStore(&store);
        // Nothing in this block waits, so the page is destroyed before alpha's reply can be
        // handled.
        page.setTeamName("dev");
    }
    settle(store, kBeta);
    // Empty members show that a reply for the closed page did not change the store.
    QVERIFY(store.matrix().rooms.constFind(kAlpha)->members.isEmpty());
}

// Runs the suite on a QCoreApplication: the event loop needed for the loopback requests, without a
// GUI.
QTEST_GUILESS_MAIN(TeamPageViewModelTests)
