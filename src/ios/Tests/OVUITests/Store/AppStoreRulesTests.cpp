/*
 * Checks the decisions an AppStore takes from its own state: which rooms open, what role or error
 * text is shown, where a draft goes, and what a path change or a delivery echo alters. Tests that
 * need state build a fresh TestStore for one signed-in account, push profile, managers, teams or
 * drafts through the setters, and read the result back. Table tests keep inputs and expected
 * values in a _data slot, and the slot of the same name fetches one row per run. Sync tests
 * replace real waiting with a fake clock whose hook stops the loop.
 */
#include "AppStoreRulesTests.h"

#include "Conversation/Execution.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The signed-in account throughout. Passing the same string as a team's admin ID is what makes the
// user that team's admin.
const QString kMe = QStringLiteral("@me:x");

// The optional parameters run room, role, team, so a caller that sets only a later one passes {}
// for those before it, as memberRole does for its two workers.
Assistant agent(const QString& name, std::optional<QString> user, std::optional<QString> room = {},
                std::optional<QString> role = {}, std::optional<QString> team = {}) {
    Assistant a;
    a.name = name;
    a.matrixUserID = std::move(user);
    a.roomID = std::move(room);
    a.role = std::move(role);
    a.team = std::move(team);
    return a;
}

Team team(const QString& name, std::optional<QString> adminID, std::optional<QString> leaderRoom,
          std::optional<QString> teamRoom = {}, std::optional<QString> leaderName = {}) {
    Team t;
    t.name = name;
    // Without an ID the team gets no admin entry at all, which differs from an admin whose ID is
    // empty.
    if (adminID)
        t.admin = Team::Admin{QStringLiteral("admin"), adminID};
    t.leaderDMRoomID = std::move(leaderRoom);
    t.teamRoomID = std::move(teamRoom);
    t.leaderName = std::move(leaderName);
    return t;
}

Profile profile(qint64 level, const QString& name = QStringLiteral("me")) {
    Profile p;
    p.name = name;
    p.permissionLevel = level;
    return p;
}

// Puts the signed-in user into each room as a member. All rooms go in through one changeMatrix
// call, so the store sees a single change.
void join(AppStore& store, const QStringList& rooms) {
    store.changeMatrix([&](MatrixState& matrix) {
        for (const QString& id : rooms) {
            ChatRoom room(id);
            room.members.insert(kMe, QStringLiteral("me"));
            matrix.rooms.insert(id, room);
        }
    });
}

// The fixed text stands for what the network layer would say. Rows that expect a Chinese sentence
// therefore show that the message comes from the error code and not from this text.
std::exception_ptr transport(QNetworkReply::NetworkError code) {
    return std::make_exception_ptr(TransportError(code, QStringLiteral("platform text")));
}

// Runs the work and hands back whatever it throws, of any type, so a real failure can be put into
// a table row. Work that does not throw yields a null pointer.
std::exception_ptr failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Wraps a cause as a failure of the controller step, which lets the same cause be tested once bare
// and once wrapped.
std::exception_ptr controllerFailure(std::exception_ptr cause) {
    return std::make_exception_ptr(APIClient::ControllerLoginError(std::move(cause)));
}

using Paths = QList<Route>;

} // namespace

// Both rules depend on more than the room: the leader room follows the admin ID, the manager room
// follows the level. The rows change one of these at a time.
void AppStoreRulesTests::roomAccess_data() {
    QTest::addColumn<qint64>("level");
    QTest::addColumn<QString>("adminID");
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("leader room, admin") << qint64(1) << kMe << "!leader" << true;
    QTest::newRow("leader room, level 1 but not admin") << qint64(1) << "@other:x"
                                                        << "!leader" << false;
    QTest::newRow("manager room, level 1") << qint64(1) << kMe << "!manager" << true;
    QTest::newRow("manager room, level 2") << qint64(2) << kMe << "!manager" << false;
    // Neither level 1 nor the admin role applies here, yet the room opens because it is neither a
    // manager's room nor a leader room.
    QTest::newRow("other room") << qint64(2) << "@other:x"
                                << "!plain" << true;
}

void AppStoreRulesTests::roomAccess() {
    QFETCH(qint64, level);
    QFETCH(QString, adminID);
    QFETCH(QString, room);
    QFETCH(bool, allowed);
    TestStore store(sessionFor(kMe));
    store->setProfile(profile(level));
    // Every row gets the same manager room and leader room, so a result can differ only through
    // level, admin ID or the room asked for.
    store->setManagers({agent("m", "@m:x", "!manager")});
    store->setTeams({team("t", adminID, "!leader")});
    QCOMPARE(store->allowsRoom(room), allowed);
}

void AppStoreRulesTests::knownAssistantRoomStaysForbidden() {
    TestStore store(sessionFor(kMe));
    // No manager uses the room yet, so it counts as an ordinary one and is open.
    QVERIFY(store->allowsRoom("!manager"));
    store->setProfile(profile(1));
    store->setManagers({agent("m", "@m:x", "!manager")});
    QVERIFY(store->allowsRoom("!manager"));
    // Emptying the list must not turn the room back into an ordinary one. The store remembers that
    // it once belonged to an assistant, so even level 1, which opened it a moment ago, is refused
    // now.
    store->setManagers({});
    QVERIFY(!store->allowsRoom("!manager"));
}

void AppStoreRulesTests::memberRole_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("role");
    QTest::newRow("admin by matrix id") << "@admin:x"
                                        << "!team"
                                        << "团队管理员";
    QTest::newRow("signed-in admin") << kMe << "!mine"
                                     << "团队管理员";
    // This worker has the role team_leader and no team, and that role is enough in a room that
    // belongs to no team.
    QTest::newRow("team_leader role without team") << "@lead2:x"
                                                   << "!nowhere"
                                                   << "团队负责人";
    QTest::newRow("leader by name") << "@lead:x"
                                    << "!team"
                                    << "团队负责人";
    // Being named as leader counts only inside that team's rooms. The same user who is team leader
    // in !team is a plain Worker in !nowhere.
    QTest::newRow("leader of another team") << "@lead:x"
                                            << "!nowhere"
                                            << "Worker";
    QTest::newRow("manager") << "@m:x"
                             << "!team"
                             << "Manager";
    QTest::newRow("unknown") << "@who:x"
                             << "!team"
                             << "成员";
    // !task is neither the team room nor the leader room of t. Only the board task, with room
    // !task and team t, ties it to the team whose admin is @admin:x.
    QTest::newRow("room found through a board task") << "@admin:x"
                                                     << "!task"
                                                     << "团队管理员";
}

void AppStoreRulesTests::memberRole() {
    QFETCH(QString, user);
    QFETCH(QString, room);
    QFETCH(QString, role);
    TestStore store(sessionFor(kMe));
    store->setProfile(profile(1));
    store->setManagers({agent("m", "@m:x")});
    // Lead has a team and no role, Other has a role and no team, so the two ways of being a leader
    // are tested apart.
    store->setWorkers(
        {agent("Lead", "@lead:x", {}, {}, "t"), agent("Other", "@lead2:x", {}, "team_leader")});
    Team t = team("t", "@admin:x", "!leader", "!team", "Lead");
    Team mine = team("mine", kMe, "!mine");
    store->setTeams({t, mine});
    BoardTask task;
    task.id = "t/p/1";
    task.roomID = "!task";
    task.teamID = "t";
    store->setTasks({task});
    QCOMPARE(store->memberRole(user, room), role);
}

void AppStoreRulesTests::assistantRooms() {
    TestStore store(sessionFor(kMe));
    join(*store.store, {"!default", "!named", "!leader", "!shared"});
    Assistant shared = agent("twin", "@twin:x", "!shared");
    // One manager reaches the same room through two fields. The room must still be listed once.
    shared.leaderDMRoomID = "!shared";
    store->setManagers(
        {agent("default", "@d:x", "!default"), agent("Lead", "@l:x", "!named"), shared});
    Team t = team("t", kMe, "!leader", {}, "Lead");
    // An empty display name must fall back to the team's name, which gives the title t助手 below.
    t.teamName = "";
    store->setTeams({t});
    store->setProfile(profile(1));
    const QList<RoomDestination> rooms = store->assistantRooms();
    // Four rooms are joined but three are listed. !named has no entry of its own: its manager is
    // called Lead, the team's leader name, and that manager's ID @l:x shows up in the !leader
    // entry instead.
    QCOMPARE(rooms.size(), 3);
    QCOMPARE(rooms[0].name, QString("Orvanta 助手"));
    QCOMPARE(rooms[1].id, QString("!shared"));
    QCOMPARE(rooms[2], (RoomDestination{"!leader", "t助手", "@l:x", "t", {}, false}));
    // Raising the level from 1 to 2 with the same managers and teams cuts the list from three
    // entries to one.
    store->setProfile(profile(2));
    QCOMPARE(store->assistantRooms().size(), 1);
}

// The expected flag says whether the new path left a room entry behind. A room that stays in the
// path, even underneath a task, has not been left.
void AppStoreRulesTests::pathHookWritesLeftRooms_data() {
    QTest::addColumn<Paths>("before");
    QTest::addColumn<Paths>("after");
    QTest::addColumn<bool>("written");
    const Route room = Route::room({"!r", "R", {}, {}, {}, false});
    // Same room ID with a different event, so the two routes compare unequal and swapping them
    // counts as leaving the first.
    const Route withEvent = Route::room({"!r", "R", {}, {}, "$e", false});
    const Route task = Route::task("t/p/1");
    QTest::newRow("back to the tabs") << Paths{room} << Paths{} << true;
    QTest::newRow("task on top") << Paths{room} << Paths{room, task} << false;
    QTest::newRow("back from the task") << Paths{room, task} << Paths{room} << false;
    QTest::newRow("same room, other event") << Paths{room} << Paths{withEvent} << true;
    QTest::newRow("equal path") << Paths{room} << Paths{room} << false;
}

void AppStoreRulesTests::pathHookWritesLeftRooms() {
    QFETCH(Paths, before);
    QFETCH(Paths, after);
    QFETCH(bool, written);
    // Declared before the store so that it is destroyed after it; the cache's directory exists for
    // as long as the store does.
    QTemporaryDir folder;
    TestStore store(sessionFor(kMe), std::make_unique<MessageCache>(folder.path()));
    join(*store.store, {"!r"});
    store->setPath(before);
    // Starts a delayed write and so gives the path change something to cancel. The check on the
    // next line makes sure that the later result is not true by accident.
    store->scheduleHistory("!r");
    QVERIFY(store->isHistoryPending("!r"));
    // Created after the first setPath, so it counts only the change under test.
    QSignalSpy changes(store.store.get(), &AppStore::pathChanged);
    store->setPath(after);
    // A write cancels the delayed one, so a pending write shows that nothing was written.
    QCOMPARE(store->isHistoryPending("!r"), !written);
    // Assigning an equal path is silent; any other row announces exactly one change.
    QCOMPARE(changes.size(), before == after ? 0 : 1);
}

// Assigning equal teams is not a no-op, unlike an equal path or an equal error text: the signal
// fires again, and the leader room is among the known assistant rooms afterwards.
void AppStoreRulesTests::equalTeamsStillRunTheHookAndAnnounce() {
    TestStore store(sessionFor(kMe));
    const QList<Team> teams{team("t", {}, "!leader")};
    store->setTeams(teams);
    QSignalSpy changes(store.store.get(), &AppStore::teamsChanged);
    store->setTeams(teams);
    QCOMPARE(changes.size(), 1);
    QVERIFY(store->knownAssistantRooms().contains("!leader"));
}

void AppStoreRulesTests::equalTextsAnnounceNothing() {
    TestStore store(sessionFor(kMe));
    QSignalSpy changes(store.store.get(), &AppStore::errorChanged);
    store->setError(QStringLiteral("x"));
    store->setError(QStringLiteral("x"));
    // Two assignments of the same text give one signal, the one for the change from no error to x.
    QCOMPARE(changes.size(), 1);
}

void AppStoreRulesTests::loginIssue_data() {
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("matrix");
    QTest::addColumn<QString>("controller");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    // The enum travels through the table as an int, and the test casts issue.field the same way
    // before comparing.
    const int matrix = int(LoginIssue::Field::Matrix);
    const int controller = int(LoginIssue::Field::Controller);
    const QString suffix = "，请检查 Wi-Fi、本地网络权限和服务监听端口。";
    const QString phone = "该地址指向手机本机。连接电脑请填电脑的局域网 IP 和端口。";
    const QString unreachable = "暂时无法连接服务器，请检查服务地址和网络。";
    const auto refused = transport(QNetworkReply::ConnectionRefusedError);
    const auto timedOut = transport(QNetworkReply::TimeoutError);
    QTest::newRow("localhost") << refused << "http://localhost:8008"
                               << "" << matrix << phone;
    QTest::newRow("IPv4 loopback") << refused << "http://127.0.0.1"
                                   << "" << matrix << phone;
    QTest::newRow("IPv6 loopback") << refused << "http://[::1]:8008"
                                   << "" << matrix << phone;
    QTest::newRow("LAN time-out") << timedOut << "http://192.168.1.5"
                                  << "" << matrix << "局域网连接超时" + suffix;
    QTest::newRow("LAN refused") << refused << "http://192.168.1.5"
                                 << "" << matrix << "无法连接局域网服务" + suffix;
    QTest::newRow("172.31 is local") << refused << "http://172.31.0.1"
                                     << "" << matrix << "无法连接局域网服务" + suffix;
    QTest::newRow("172.32 is not") << refused << "http://172.32.0.1"
                                   << "" << matrix << unreachable;
    QTest::newRow(".local name") << transport(QNetworkReply::HostNotFoundError)
                                 << "http://mac.local"
                                 << "" << matrix << "无法连接局域网服务" + suffix;
    // fd00::1 lies in the IPv6 unique local range fc00::/7, the counterpart of the private IPv4
    // blocks.
    QTest::newRow("IPv6 unique local") << refused << "http://[fd00::1]"
                                       << "" << matrix << "无法连接局域网服务" + suffix;
    // The address is local, but a connection that broke after being made gets the plain text
    // without the Wi-Fi and port advice.
    QTest::newRow("lost, no diagnosis")
        << transport(QNetworkReply::RemoteHostClosedError) << "http://192.168.1.5"
        << "" << matrix << "网络连接已中断。";
    // A bare 403 is blamed on the credentials. The next row wraps the same 403 as a controller
    // failure, and the blame moves to the controller field.
    QTest::newRow("wrong password")
        << std::make_exception_ptr(APIError::http(403, "no")) << "http://m"
        << "" << int(LoginIssue::Field::Credentials)
        << "账号或密码未通过 Matrix 验证，请核对后重试。";
    QTest::newRow("controller refuses")
        << controllerFailure(std::make_exception_ptr(APIError::http(403, "no"))) << "http://m"
        << "http://c" << controller << "Controller 未授权此账号，请检查部署地址和 Human 账号权限。";
    QTest::newRow("controller garbled")
        << controllerFailure(std::make_exception_ptr(DecodingError("bad"))) << "http://m"
        << "http://c" << controller << "Controller 返回内容异常，请检查地址和部署前缀。";
    QTest::newRow("controller unreachable on the LAN")
        << controllerFailure(refused) << "http://m"
        << "http://10.0.0.2" << controller << "无法连接局域网服务" + suffix;
    QTest::newRow("matrix garbled")
        << std::make_exception_ptr(DecodingError("bad")) << "http://m"
        << "" << matrix << "Matrix 返回内容异常，请检查地址和部署前缀。";
    QTest::newRow("cancelled, in Chinese")
        << std::make_exception_ptr(TransportError::cancelled()) << "http://m"
        << "" << matrix << "操作已取消。";
}

void AppStoreRulesTests::loginIssue() {
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, matrix);
    QFETCH(QString, controller);
    QFETCH(int, field);
    QFETCH(QString, message);
    const LoginIssue issue(error, matrix, controller);
    QCOMPARE(int(issue.field), field);
    QCOMPARE(issue.message, message);
}

void AppStoreRulesTests::connectionMessage_data() {
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("offline") << transport(QNetworkReply::NetworkSessionFailedError)
                             << "网络不可用，请检查网络连接。";
    QTest::newRow("lost") << transport(QNetworkReply::RemoteHostClosedError) << "网络连接已中断。";
    QTest::newRow("time-out") << transport(QNetworkReply::TimeoutError) << "服务响应超时。";
    QTest::newRow("refused") << transport(QNetworkReply::ConnectionRefusedError)
                             << "暂时无法连接服务器，请检查服务地址和网络。";
    QTest::newRow("server text") << std::make_exception_ptr(APIError::invalidResponse())
                                 << "服务返回了无法识别的响应。";
    QTest::newRow("room access") << std::make_exception_ptr(AppStore::RoomAccessChanged())
                                 << "房间权限已变化，请重试。";
    // The exception's own wording must not reach the user; an unfamiliar type gets the general
    // sentence.
    QTest::newRow("a library's own failure")
        << std::make_exception_ptr(std::runtime_error("basic_string::_M_create"))
        << "发生未知错误。";
    QTest::newRow("a protocol failure")
        << transport(QNetworkReply::ProtocolFailure) << "服务返回的数据不完整或无法识别。";
    // The truncated object is decoded while the table is built, so the row holds the exception the
    // decoder really throws.
    QTest::newRow("malformed JSON") << failureOf([] { JSONValue::decode("{\"a\":"); })
                                    << "数据不是有效的 JSON（结构不完整或有误）。";
}

void AppStoreRulesTests::connectionMessage() {
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, text);
    // The leading :: is needed because this slot has the same name as the free function and would
    // hide it.
    QCOMPARE(::connectionMessage(error), text);
}

void AppStoreRulesTests::backoffDoublesUpToThirtySeconds() {
    // Nothing listens on port 9 of the loopback: every pass fails at once.
    const AccountSession session = sessionFor(kMe, "http://127.0.0.1:9");
    TestStore store(session);
    std::stop_source stop;
    // The sync loop has no end of its own here, since every pass fails. Stopping at the seventh
    // recorded sleep lets awaitTask return.
    store.clock->onSleep = [&] {
        if (store.clock->sleeps.size() == 7)
            stop.request_stop();
    };
    awaitTask(store->syncContinuously(session, stop.get_token()));
    // The wait doubles from one second: 16000 would become 32000 and is capped at 30000. The
    // second 30000 shows that the cap holds and the wait does not start over.
    QCOMPARE(store.clock->sleeps, (QList<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    QCOMPARE(store->syncError(),
             std::optional<QString>("暂时无法连接服务器，请检查服务地址和网络。"));
    QVERIFY(store->reconnecting());
}

// An empty expected value means that no error may surface. In the other row the result must equal
// the store's own sync error.
void AppStoreRulesTests::initialConnectionError_data() {
    QTest::addColumn<bool>("hasProfile");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<QString>("expected");
    QTest::newRow("connected despite a sync error") << true << true << "";
    QTest::newRow("sync error shown") << true << false << "同步失败";
}

void AppStoreRulesTests::initialConnectionError() {
    QFETCH(bool, hasProfile);
    QFETCH(bool, synced);
    QFETCH(QString, expected);
    const AccountSession session = sessionFor(kMe, "http://127.0.0.1:9");
    TestStore store(session);
    if (hasProfile)
        store->setProfile(profile(2));
    // A batch token in the state stands for an earlier successful sync. Together with a profile it
    // makes the later failure count as a passing fault and not as a failed first connection.
    if (synced)
        store->changeMatrix([](MatrixState& matrix) { matrix.nextBatch = "s1"; });
    // One failing pass sets the sync error.
    std::stop_source stop;
    // Stops at the first sleep, that is, after one failed pass.
    store.clock->onSleep = [&] { stop.request_stop(); };
    awaitTask(store->syncContinuously(session, stop.get_token()));
    const auto error = store->initialConnectionError();
    QCOMPARE(error.has_value(), !expected.isEmpty());
    if (error)
        QCOMPARE(*error, *store->syncError());
}

void AppStoreRulesTests::sendRoute_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("steer");
    QTest::addColumn<bool>("attachment");
    QTest::addColumn<bool>("supplement");
    QTest::newRow("edit") << "hi" << true << true << true << false << false;
    // Leading blanks and a line break do not hide the slash, so the text goes out as an ordinary
    // message although a steerable run is selected.
    QTest::newRow("command after blanks") << "  \n/stop" << false << true << true << false << false;
    QTest::newRow("nothing selected") << "hi" << false << false << true << false << false;
    // The only row that reaches the running execution: plain text, no edit, no attachment, and a
    // selected run that can be steered. Each other row breaks one of these conditions.
    QTest::newRow("selected and steerable") << "hi" << false << true << true << false << true;
    QTest::newRow("selected, no steering") << "hi" << false << true << false << false << false;
    QTest::newRow("file without media") << "hi" << false << true << true << true << false;
}

void AppStoreRulesTests::sendRoute() {
    QFETCH(QString, text);
    QFETCH(bool, edit);
    QFETCH(bool, selected);
    QFETCH(bool, steer);
    QFETCH(bool, attachment);
    QFETCH(bool, supplement);
    TestStore store(sessionFor(kMe));
    Draft draft;
    draft.setText(text);
    if (edit)
        draft.edit = "$old";
    if (attachment)
        draft.attachment = Attachment{QUuid::createUuid(), "a.png", "image/png", "x", {}};
    // The values are positional; the fifth is the steering flag from the table, and the others
    // stay the same in all rows.
    Execution run{"@agent:x", "r1", "running", false, steer, true, false, {}, 1};
    const SendRoute route =
        store->sendRoute(draft, "!r", selected ? std::optional(run) : std::nullopt);
    QCOMPARE(route, supplement ? SendRoute::to(run) : SendRoute::message());
}

void AppStoreRulesTests::echoSettlesFailedDraftsAndQueuedMessages() {
    TestStore store(sessionFor(kMe));
    Draft plain;
    plain.failed = true;
    plain.failedRoute = SendRoute::message();
    Draft edit = plain;
    // A copy shares its source's transaction ID, so it needs a new one if its echo is to be told
    // apart.
    edit.transaction = newTransactionID();
    edit.beforeEdit = Draft::BeforeEdit{"before", {}, {}, {}};
    Draft queuedFailure = plain;
    queuedFailure.transaction = newTransactionID();
    queuedFailure.failedQueue =
        Execution{"@agent:x", "r1", "running", false, false, false, false, {}, {}};
    // Keeps the transaction ID of plain on purpose. An echo in !r must not settle a draft under
    // another room's key even though the IDs match.
    Draft otherRoom = plain;
    store->setDrafts(
        {{"!r|", plain}, {"!r|$thread", edit}, {"!q|", queuedFailure}, {"!other|", otherRoom}});
    // The first value, Q1, is the ID that the echo below must match to settle this queued message.
    QueuedMessage queued{
        "Q1",    Execution{"@agent:x", "r1", "completed", false, false, false, false, {}, {}},
        "later", {},
        {},      SendRoute::message(),
        "超时"};
    store->setQueues({{"!r", {queued}}});
    auto echo = [](const QString& transaction) {
        MatrixEvent event;
        event.event_id = "$" + transaction;
        event.sender = kMe;
        event.type = "m.room.message";
        // The transaction ID in the unsigned data is what links a received event to the local
        // send; the body plays no part and is left unset.
        event.unsignedData = MatrixEvent::Unsigned{JSONValue(transaction), {}};
        return event;
    };
    store->reconcileDeliveries("!r", {echo(plain.transaction), echo(edit.transaction), echo("Q1"),
                                      echo(queuedFailure.transaction)});
    QVERIFY(!store->drafts().contains("!r|"));
    // A delivered edit does not delete the draft. The text the user had before starting the edit
    // comes back.
    QCOMPARE(store->drafts().value("!r|$thread").text(), QString("before"));
    // The restored draft needs a new ID, because a Matrix server treats a repeated transaction ID
    // as the same request and would not post the next message.
    QVERIFY(store->drafts().value("!r|$thread").transaction != edit.transaction);
    // This draft stays although its ID was among the echoes: they were reported for !r, and it
    // sits under !q with a failed queue entry.
    QVERIFY(store->drafts().contains("!q|"));
    QVERIFY(store->drafts().contains("!other|"));
    // Once its last message is settled the room's key is gone too, not left behind with an empty
    // list.
    QVERIFY(!store->queues().contains("!r"));
}

void AppStoreRulesTests::mentionTokens_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("kept");
    QTest::newRow("start") << "@bot 你好" << true;
    QTest::newRow("end") << "你好 @bot" << true;
    // A comma ends the token, a full stop or a hyphen does not: @bot, keeps the mention, while
    // @bot. and @bot-x drop it.
    QTest::newRow("before a comma") << "@bot, 你好" << true;
    QTest::newRow("before a line break") << "@bot\n你好" << true;
    QTest::newRow("after a letter") << "x@bot 你好" << false;
    QTest::newRow("before a full stop") << "@bot." << false;
    QTest::newRow("before a hyphen") << "@bot-x" << false;
    // Chinese text has no spaces between words, so a mention followed directly by a character is
    // dropped; the blank after the token is required.
    QTest::newRow("before a Chinese character") << "@bot你好" << false;
    QTest::newRow("empty") << "" << false;
}

void AppStoreRulesTests::mentionTokens() {
    QFETCH(QString, text);
    QFETCH(bool, kept);
    Draft draft;
    // Must be set before the text, since setText is the step that drops mentions whose token no
    // longer stands alone.
    draft.inlineMentions = {{"@bot:x", "bot", "@bot"}};
    draft.setText(text);
    QCOMPARE(draft.inlineMentions.size(), kept ? 1 : 0);
}

void AppStoreRulesTests::revokingCutsThePath() {
    TestStore store(sessionFor(kMe));
    join(*store.store, {"!a", "!b"});
    const Route a = Route::room({"!a", "A", {}, {}, {}, false});
    const Route b = Route::room({"!b", "B", {}, {}, {}, false});
    // The revoked room sits in the middle. The path is cut at that room, so the task opened above
    // it goes as well and only the first room is left.
    store->setPath({a, b, Route::task("t")});
    // Draft keys are the room ID, a bar and an optional thread. Revoking !b must remove both its
    // main draft and its thread draft and leave !a alone.
    store->setDrafts({{"!b|", Draft()}, {"!b|$t", Draft()}, {"!a|", Draft()}});
    store->revokeRoomAccess("!b");
    QCOMPARE(store->path(), (QList<Route>{a}));
    QCOMPARE(store->error(), std::optional<QString>("此会话已不可访问。"));
    QCOMPARE(store->drafts().keys(), QStringList{"!a|"});
}

// Creates a QCoreApplication without any GUI, which gives the network requests and awaited tasks
// the event loop they need.
QTEST_GUILESS_MAIN(AppStoreRulesTests)
