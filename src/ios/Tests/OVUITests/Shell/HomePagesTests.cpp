/*
 * Checks the view models of the home pages: the keyed entry list, a conversation row, the
 * assistant and team lists, the inbox of the tab pages, avatars and the workbench. Most tests
 * write rooms, teams or a profile into a signed-in TestStore, bind a model to it with setStore(),
 * before or after those writes, and read the model back. Signal spies check that a model announces
 * what changed and no more. The helpers build small inputs and turn a list into lines of text, so
 * the tables can spell out whole lists. The last two tests use a TestDeployment and watch the
 * assistant list during a refresh.
 */
#include "HomePagesTests.h"

#include "Shell/AvatarViewModel.h"
#include "Shell/ConversationRowViewModel.h"
#include "Shell/HomeEntries.h"
#include "Shell/HomeListViewModel.h"
#include "Shell/Portrait.h"
#include "Shell/TabPagesViewModel.h"
#include "Shell/WorkbenchViewModel.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kUser = u"@zhangwei:orvanta.local"_s;

using Keys = QStringList;

// An empty text falls back to the key, so a list can be built from keys alone; a test gives a text
// only where the title matters.
HomeEntry entry(const QString& key, const QString& text = {}) {
    return {HomeEntry::Kind::Room, key, text.isEmpty() ? key : text, key, {}, 0};
}

QList<HomeEntry> entries(const Keys& keys) {
    QList<HomeEntry> list;
    for (const QString& key : keys)
        list.append(entry(key));
    return list;
}

// Reads through data() and KeyRole, as a view does, and not from entries(), so the role is checked
// along with the order.
Keys keysOf(const HomeEntries& model) {
    Keys keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys.append(model.data(model.index(row), HomeEntries::KeyRole).toString());
    return keys;
}

// Built in the machine's own time zone, so that localTime(14, 5) reads "14:05" wherever the test
// runs. The 42 seconds must not show in a row's time text.
qint64 localTime(int hour, int minute) {
    return QDateTime(QDate(2026, 12, 26), QTime(hour, minute, 42)).toMSecsSinceEpoch();
}

//! The store signed in, with `chat` as its one synced room.
void putRoom(AppStore& store, ChatRoom chat) {
    rooms::put(store, chat);
}

//! The entries as text: "# heading", "title !room N" for a row (with "→team"), "+ !room" for an
//! invitation.
QStringList describe(const HomeEntries& model) {
    QStringList lines;
    for (const HomeEntry& e : model.entries()) {
        switch (e.kind) {
        case HomeEntry::Kind::Heading:
            lines.append(u"# "_s + e.text);
            break;
        case HomeEntry::Kind::Room:
            // For example, a row titled 阿尔法 for room !ta:h with four pending items and the team
            // alpha becomes "阿尔法 !ta:h 4 →alpha". Without a team the line ends after the count.
            lines.append(e.text + u' ' + e.roomID + u' ' + QString::number(e.pending) +
                         (e.team.isEmpty() ? QString() : u" →"_s + e.team));
            break;
        case HomeEntry::Kind::Invite:
            lines.append(u"+ "_s + e.roomID);
            break;
        }
    }
    return lines;
}

// The id is made of the room and the number of the kind, so two items of one kind in one room
// would share it. The tests use each pair of room and kind at most once in a list.
InboxItem item(const QString& room, InboxItem::Kind kind, qint64 count = 1) {
    InboxItem entry;
    entry.id = room + u'/' + QString::number(int(kind));
    entry.room = room;
    entry.kind = kind;
    entry.count = count;
    return entry;
}

Assistant manager(const QString& name, const QString& room) {
    Assistant agent;
    agent.name = name;
    agent.roomID = room;
    agent.matrixUserID = u"@"_s + name + u":h"_s;
    return agent;
}

// The administrator is kUser, the user most stores here are signed in as. That matters for the
// leader's room, which counts for the team list only while the signed-in user administers the
// team.
Team team(const QString& name, std::optional<QString> teamRoom, std::optional<QString> title = {},
          std::optional<QString> leaderRoom = {}) {
    Team t;
    t.name = name;
    t.teamName = std::move(title);
    t.teamRoomID = std::move(teamRoom);
    t.leaderDMRoomID = std::move(leaderRoom);
    t.admin = Team::Admin{u"张伟"_s, kUser};
    return t;
}

// Rooms get nothing but their id here. Invitations go into a map of their own, so an invited room
// does not count as a synced one.
MatrixState synced(const QStringList& ids, const QStringList& invites = {}) {
    MatrixState state;
    for (const QString& id : ids) {
        ChatRoom chat(id);
        state.rooms.insert(id, chat);
    }
    for (const QString& id : invites)
        state.invites.insert(id, id);
    return state;
}

} // namespace

void HomePagesTests::entriesApplyByKey_data() {
    QTest::addColumn<Keys>("before");
    QTest::addColumn<Keys>("after");
    QTest::addColumn<int>("inserts");
    QTest::addColumn<int>("removes");
    QTest::addColumn<int>("moves");
    // The expected numbers count signals, not rows: three new rows are announced by three separate
    // inserts, and clearing two rows takes two removes.
    QTest::newRow("fill") << Keys() << Keys{"a", "b", "c"} << 3 << 0 << 0;
    QTest::newRow("insert in the middle") << Keys{"a", "c"} << Keys{"a", "b", "c"} << 1 << 0 << 0;
    QTest::newRow("remove") << Keys{"a", "b", "c"} << Keys{"a", "c"} << 0 << 1 << 0;
    // Moving c to the front is enough: a and b keep their order, so one move is announced and not
    // three.
    QTest::newRow("reorder") << Keys{"a", "b", "c"} << Keys{"c", "a", "b"} << 0 << 0 << 1;
    // c goes and d comes, one remove and one insert. What is left, a before b, turns into b before
    // a by a single move.
    QTest::newRow("swap and replace") << Keys{"a", "b", "c"} << Keys{"b", "a", "d"} << 1 << 1 << 1;
    // The second a is dropped, so the list a, b, a gives two rows and two inserts.
    QTest::newRow("duplicate key kept once") << Keys() << Keys{"a", "b", "a"} << 2 << 0 << 0;
    QTest::newRow("clear") << Keys{"a", "b"} << Keys() << 0 << 2 << 0;
}

void HomePagesTests::entriesApplyByKey() {
    QFETCH(Keys, before);
    QFETCH(Keys, after);
    HomeEntries model;
    // The tester listens to the model's signals and checks its indexes and row counts on each
    // change; a violation fails the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.apply(entries(before));
    // The spies are attached after the first apply(), so they count only the step from before to
    // after.
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.apply(entries(after));
    // Brings the expected list to the rule of the model: the first entry with a key stays and
    // later ones are dropped.
    after.removeDuplicates();
    QCOMPARE(keysOf(model), after);
    QTEST(int(inserts.count()), "inserts");
    QTEST(int(removes.count()), "removes");
    QTEST(int(moves.count()), "moves");
    // A reset would also lead to the right keys, but a view would then lose its selection and its
    // place in the list.
    QCOMPARE(resets.count(), 0);
}

void HomePagesTests::entriesAnnounceNothingForTheSameList() {
    HomeEntries model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.apply(entries({"a", "b"}));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    model.apply(entries({"a", "b"}));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(inserts.count(), 0);
    // A changed title is a data change of that row only, not a new row.
    model.apply({entry("a"), entry("b", "新标题")});
    QCOMPARE(changes.count(), 1);
    // The first argument of dataChanged is the top left index, so row 1 is the entry b with the
    // new title.
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(model.data(model.index(1), HomeEntries::TextRole).toString(), u"新标题"_s);
}

void HomePagesTests::rowMarks_data() {
    QTest::addColumn<qint64>("highlights");
    QTest::addColumn<qint64>("unread");
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("pendingText");
    QTest::addColumn<QString>("mentionText");
    QTest::addColumn<QString>("mentionLabel");
    QTest::addColumn<QString>("unreadText");
    QTest::addColumn<QString>("unreadLabel");
    QTest::newRow("nothing") << qint64(0) << qint64(0) << 0 << ""
                             << ""
                             << ""
                             << ""
                             << "";
    QTest::newRow("all") << qint64(2) << qint64(5) << 3 << "待处理 3"
                         << "@2"
                         << "2 条提及"
                         << "5"
                         << "5 条未读消息";
    // Large counts are written out in full, without a limit such as 99+.
    QTest::newRow("many unread") << qint64(0) << qint64(120) << 0 << ""
                                 << ""
                                 << ""
                                 << "120"
                                 << "120 条未读消息";
    // Counts below zero are treated like zero: the texts and their labels are empty and no minus
    // sign gets through.
    QTest::newRow("negative counts") << qint64(-1) << qint64(-3) << -2 << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "";
}

void HomePagesTests::rowMarks() {
    QFETCH(qint64, highlights);
    QFETCH(qint64, unread);
    QFETCH(int, pending);
    TestStore store(sessionFor(kUser));
    ChatRoom chat = rooms::room(rooms::messages(1, 1), {}, unread);
    chat.highlights = highlights;
    putRoom(*store.store, chat);
    ConversationRowViewModel row;
    row.setStore(store.store.get());
    row.setRoomID(rooms::kRoom);
    // The mention and unread counts come from the room in the store, while the pending count is
    // not part of the room and has to be handed to the row.
    row.setPending(pending);
    QTEST(row.pendingText(), "pendingText");
    QTEST(row.mentionText(), "mentionText");
    QTEST(row.mentionLabel(), "mentionLabel");
    QTEST(row.unreadText(), "unreadText");
    QTEST(row.unreadLabel(), "unreadLabel");
}

void HomePagesTests::rowShowsTheNewestVersionsSummaryAndTime() {
    TestStore store(sessionFor(kUser));
    MatrixEvent first = rooms::message(u"$1"_s, localTime(9, 30));
    first.content = {{"msgtype", "m.text"}, {"body", "初稿"}};
    MatrixEvent edit = rooms::edit(u"$2"_s, u"$1"_s, localTime(14, 5));
    // The new body opens with an empty line and has bold marks. The summary skips the empty line,
    // drops the marks and ends with the first line that has text, so 细节 does not appear.
    edit.content["m.new_content"] =
        JSONObject{{"msgtype", "m.text"}, {"body", "\n**已完成**\n细节"}};
    putRoom(*store.store, rooms::room({first, edit}));
    ConversationRowViewModel row;
    row.setStore(store.store.get());
    row.setRoomID(rooms::kRoom);
    QCOMPARE(row.summary(), u"已完成"_s);
    // The time is that of the edit, 14:05, and not the 9:30 of the message it replaces.
    QCOMPARE(row.timeText(), u"14:05"_s);
}

void HomePagesTests::rowWithoutRoomOrMessage_data() {
    QTest::addColumn<bool>("synced");
    QTest::newRow("room not synced") << false;
    QTest::newRow("room without messages") << true;
}

void HomePagesTests::rowWithoutRoomOrMessage() {
    QFETCH(bool, synced);
    TestStore store(sessionFor(kUser));
    // The two rows differ in more than the messages: a synced room without messages still has
    // counts, 4 unread and 1 mention, while in the other row the store does not know the room at
    // all.
    ChatRoom chat = rooms::room({}, {}, synced ? 4 : 0);
    chat.highlights = synced ? 1 : 0;
    if (synced)
        putRoom(*store.store, chat);
    ConversationRowViewModel row;
    row.setStore(store.store.get());
    row.setRoomID(rooms::kRoom);
    row.setPending(1);
    QCOMPARE(row.summary(), u"暂无消息"_s);
    QCOMPARE(row.timeText(), QString());
    // Set on the row itself, so it shows even when the room is not synced.
    QCOMPARE(row.pendingText(), u"待处理 1"_s);
    QCOMPARE(row.unreadText(), synced ? u"4"_s : QString());
    QCOMPARE(row.mentionText(), synced ? u"@1"_s : QString());
}

void HomePagesTests::rowRedrawsOnlyForItsRoom() {
    TestStore store(sessionFor(kUser));
    putRoom(*store.store, rooms::room(rooms::messages(1, 2)));
    ConversationRowViewModel row;
    row.setStore(store.store.get());
    row.setRoomID(rooms::kRoom);
    QCOMPARE(row.summary(), u"$2"_s);
    QSignalSpy changes(&row, &ConversationRowViewModel::changed);
    // The same kind of write as the one that follows, but to another room. The row has to notice
    // that its own room is unchanged and keep its changed signal back.
    store->changeMatrix([](MatrixState& matrix) {
        ChatRoom other(u"!other:h"_s);
        other.unread = 9;
        matrix.rooms.insert(other.id, other);
    });
    QCOMPARE(changes.count(), 0);
    // Dereferencing find() relies on putRoom() having inserted kRoom above; with the room absent
    // it would point at the end of the map.
    store->changeMatrix([](MatrixState& matrix) { matrix.rooms.find(rooms::kRoom)->unread = 2; });
    QCOMPARE(changes.count(), 1);
    QCOMPARE(row.unreadText(), u"2"_s);
    // Once the room is gone, the row must return to the texts of an unsynced room and not keep the
    // last ones it read.
    store->changeMatrix([](MatrixState& matrix) { matrix.rooms.remove(rooms::kRoom); });
    QCOMPARE(row.summary(), u"暂无消息"_s);
    QCOMPARE(row.unreadText(), QString());
}

void HomePagesTests::rowArrangementFollowsTheTextSize_data() {
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("stacked");
    QTest::newRow("standard size") << false << 1 << false;
    QTest::newRow("accessibility size") << true << 2 << true;
}

void HomePagesTests::rowArrangementFollowsTheTextSize() {
    QFETCH(bool, accessibility);
    // No store is set: the arrangement depends on the text size alone. An accessibility size
    // stacks the row and gives the summary a second line.
    ConversationRowViewModel row;
    row.setAccessibilitySize(accessibility);
    QTEST(row.summaryLines(), "lines");
    QTEST(row.stacked(), "stacked");
}

void HomePagesTests::rowTap_data() {
    QTest::addColumn<QString>("team");
    QTest::addColumn<QString>("roomTitle");
    QTest::addColumn<Route>("pushed");
    // The two destinations differ only in their title. The row's own title is used unless a room
    // title is set, which then takes its place.
    const RoomDestination byTitle{rooms::kRoom, u"行标题"_s, {}, {}, {}, false};
    const RoomDestination byRoomTitle{rooms::kRoom, u"群聊"_s, {}, {}, {}, false};
    QTest::newRow("room by title") << QString() << QString() << Route::room(byTitle);
    QTest::newRow("room by its room title") << QString() << u"群聊"_s << Route::room(byRoomTitle);
    // A team takes precedence over the room: the row has kRoom set in this case too, yet the tap
    // opens the team.
    QTest::newRow("team") << u"alpha"_s << QString() << Route::team(u"alpha"_s);
}

void HomePagesTests::rowTap() {
    QFETCH(QString, team);
    QFETCH(QString, roomTitle);
    TestStore store(sessionFor(kUser));
    putRoom(*store.store, rooms::room(rooms::messages(1, 1)));
    const Route earlier = Route::task(u"t1"_s);
    // With a route already on the path, the final comparison shows that the tap appends to the
    // path and does not replace it.
    store->setPath({earlier});
    ConversationRowViewModel row;
    row.setStore(store.store.get());
    row.setRoomID(rooms::kRoom);
    row.setTitle(u"行标题"_s);
    row.setTeam(team);
    row.setRoomTitle(roomTitle);
    // The divider is tied to the room title: a row that has one draws no divider.
    QCOMPARE(row.divider(), roomTitle.isEmpty());
    row.activate();
    QFETCH(Route, pushed);
    QCOMPARE(store->path(), QList<Route>({earlier, pushed}));
    QVERIFY(!store->error());
}

void HomePagesTests::rowTapOnAnUnsyncedRoomReports() {
    TestStore store(sessionFor(kUser));
    ConversationRowViewModel row;
    row.setStore(store.store.get());
    // Set up like a row in rowTap(), except that the store has no such room. The tap must leave
    // the path alone and tell the user through the store's error.
    row.setRoomID(rooms::kRoom);
    row.setTitle(u"行标题"_s);
    row.activate();
    QVERIFY(store->path().isEmpty());
    QCOMPARE(store->errorText(), u"尚未加入此房间。"_s);
}

void HomePagesTests::assistantSections_data() {
    QTest::addColumn<bool>("profile");
    QTest::addColumn<QList<Assistant>>("managers");
    QTest::addColumn<QList<Team>>("teams");
    QTest::addColumn<QStringList>("lines");
    // The manager named "default" appears in the list as "Orvanta 助手" and not under its name.
    const QList<Assistant> platform{manager(u"default"_s, u"!mgr:h"_s)};
    const QList<Team> leader{team(u"alpha"_s, u"!ta:h"_s, u"阿尔法"_s, u"!lead:h"_s)};
    // The rooms, the manager and the team are all there. Without a profile the list must still
    // show only the heading for no assistants.
    QTest::newRow("signed in without a profile")
        << false << platform << leader << QStringList{"# 暂无可访问的助手"};
    QTest::newRow("no assistant rooms")
        << true << QList<Assistant>() << QList<Team>() << QStringList{"# 暂无可访问的助手"};
    QTest::newRow("platform only")
        << true << platform << QList<Team>() << QStringList{"# 平台助手", "Orvanta 助手 !mgr:h 0"};
    // The team's assistant is reached in its leader's room, so the row carries !lead:h and not the
    // team room !ta:h. Its title is the team's title 阿尔法 with 助手 added.
    QTest::newRow("team only") << true << QList<Assistant>() << leader
                               << QStringList{"# 团队助手", "阿尔法助手 !lead:h 0"};
    QTest::newRow("both in order")
        << true << platform << leader
        << QStringList{"# 平台助手", "Orvanta 助手 !mgr:h 0", "# 团队助手", "阿尔法助手 !lead:h 0"};
}

void HomePagesTests::assistantSections() {
    QFETCH(bool, profile);
    QFETCH(QList<Assistant>, managers);
    QFETCH(QList<Team>, teams);
    TestStore store(sessionFor(kUser));
    AssistantListViewModel model;
    QAbstractItemModelTester tester(model.entries(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Bound while the store is still empty, so the rows have to arrive through the store's signals
    // during the writes below, with the tester watching each step.
    model.setStore(store.store.get());
    store->setMatrix(synced({u"!mgr:h"_s, u"!lead:h"_s, u"!ta:h"_s}));
    if (profile)
        store->setProfile(Profile{u"张伟"_s, 1, std::nullopt});
    store->setManagers(managers);
    store->setTeams(teams);
    QTEST(describe(*model.entries()), "lines");
}

void HomePagesTests::assistantPendingLeavesOutMentions() {
    TestStore store(sessionFor(kUser));
    store->setMatrix(synced({u"!mgr:h"_s}));
    store->setProfile(Profile{u"张伟"_s, 1, std::nullopt});
    store->setManagers({manager(u"default"_s, u"!mgr:h"_s)});
    AssistantListViewModel model;
    model.setStore(store.store.get());
    // The decision, the reminder and the work item in !mgr:h give the 3 expected below. The
    // mention is left out although its count is 4, and the item in !other:h has no row to count
    // for.
    const QList<InboxItem> items{item(u"!mgr:h"_s, InboxItem::Kind::Decision),
                                 item(u"!mgr:h"_s, InboxItem::Kind::Mention, 4),
                                 item(u"!mgr:h"_s, InboxItem::Kind::Reminder),
                                 item(u"!mgr:h"_s, InboxItem::Kind::Work),
                                 item(u"!other:h"_s, InboxItem::Kind::Decision)};
    model.setItems(items);
    QCOMPARE(describe(*model.entries()), QStringList({"# 平台助手", "Orvanta 助手 !mgr:h 3"}));
    // The assistant list's panel shows every item, unfiltered.
    QCOMPARE(model.panelItems(), items);
}

void HomePagesTests::teamList_data() {
    QTest::addColumn<QList<Team>>("teams");
    QTest::addColumn<QStringList>("invites");
    QTest::addColumn<QStringList>("lines");
    const Team alpha = team(u"alpha"_s, u"!ta:h"_s, u"阿尔法"_s);
    // An empty title is treated like none, so the row falls back to the name and reads "beta".
    const Team plain = team(u"beta"_s, u"!tb:h"_s, u""_s);
    // gamma names a room that is not in the synced state and delta names no room at all. Neither
    // gets a row, and a list of just these two counts as no team.
    const Team unsynced = team(u"gamma"_s, u"!gone:h"_s);
    const Team roomless = team(u"delta"_s, std::nullopt);
    QTest::newRow("nothing") << QList<Team>() << QStringList() << QStringList{"# 尚未加入团队"};
    QTest::newRow("only unsynced teams")
        << QList<Team>{unsynced, roomless} << QStringList() << QStringList{"# 尚未加入团队"};
    QTest::newRow("synced teams in order")
        << QList<Team>{plain, unsynced, alpha} << QStringList()
        << QStringList{"# 已加入的团队", "beta !tb:h 0 →beta", "阿尔法 !ta:h 0 →alpha"};
    // The invitations are given as z, b, m and must come out as b, m, z. The team list follows the
    // order given instead, as the row above shows with beta before 阿尔法.
    QTest::newRow("invitations first, by room id")
        << QList<Team>{alpha} << QStringList{"!z:h", "!b:h", "!m:h"}
        << QStringList{"# 房间邀请", "+ !b:h",         "+ !m:h",
                       "+ !z:h",     "# 已加入的团队", "阿尔法 !ta:h 0 →alpha"};
    // Invitations do not stand in for teams: the heading for no teams still follows them.
    QTest::newRow("invitations without teams")
        << QList<Team>() << QStringList{"!b:h"}
        << QStringList{"# 房间邀请", "+ !b:h", "# 尚未加入团队"};
    // Both rooms are synced, so only the repeated name keeps the second team out. The list holds
    // one entry for each key, and the first one wins.
    QTest::newRow("a repeated name shows its first team")
        << QList<Team>{alpha, team(u"alpha"_s, u"!tb:h"_s, u"重复"_s)} << QStringList()
        << QStringList{"# 已加入的团队", "阿尔法 !ta:h 0 →alpha"};
}

void HomePagesTests::teamList() {
    QFETCH(QList<Team>, teams);
    QFETCH(QStringList, invites);
    TestStore store(sessionFor(kUser));
    TeamListViewModel model;
    QAbstractItemModelTester tester(model.entries(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(store.store.get());
    store->setMatrix(synced({u"!ta:h"_s, u"!tb:h"_s}, invites));
    store->setTeams(teams);
    QTEST(describe(*model.entries()), "lines");
}

void HomePagesTests::teamPendingAndPanel() {
    TestStore store(sessionFor(kUser));
    store->setProfile(Profile{u"张伟"_s, 2, std::nullopt});
    store->setMatrix(synced({u"!ta:h"_s, u"!task:h"_s, u"!lead:h"_s}));
    store->setTeams(
        {team(u"alpha"_s, u"!ta:h"_s, u"阿尔法"_s, u"!lead:h"_s), team(u"gamma"_s, u"!gone:h"_s)});
    // The task ties the room !task:h to the team by its teamID. Without it, the mention in that
    // room would belong to no team here.
    BoardTask task;
    task.id = u"alpha/p/t1"_s;
    task.teamID = u"alpha"_s;
    task.roomID = u"!task:h"_s;
    store->setTasks({task});
    TeamListViewModel model;
    model.setStore(store.store.get());
    const InboxItem ownMention = item(u"!ta:h"_s, InboxItem::Kind::Mention, 5);
    const InboxItem teamDecision = item(u"!ta:h"_s, InboxItem::Kind::Decision);
    const InboxItem taskMention = item(u"!task:h"_s, InboxItem::Kind::Mention, 2);
    const InboxItem leaderWork = item(u"!lead:h"_s, InboxItem::Kind::Work);
    const InboxItem unsyncedTeam = item(u"!gone:h"_s, InboxItem::Kind::Decision);
    const InboxItem elsewhere = item(u"!mgr:h"_s, InboxItem::Kind::Decision);
    // For alpha this adds up the counts: 1 for the decision, 2 for the mention in the task room
    // and 1 for the leader's work, which is 4. The 5 mentions in the team room stay out, !gone:h
    // is not synced, and !mgr:h belongs to no team.
    model.setItems({ownMention, elsewhere, teamDecision, taskMention, unsyncedTeam, leaderWork});
    // The administrator's leader room belongs to the team; the team room's own mentions do not
    // count, those of its task rooms do.
    QCOMPARE(describe(*model.entries()), QStringList({"# 已加入的团队", "阿尔法 !ta:h 4 →alpha"}));
    // The panel shows more than the row counts: the mention in the team room is in it too. The
    // items keep the order in which they were set.
    QCOMPARE(model.panelItems(),
             QList<InboxItem>({ownMention, teamDecision, taskMention, leaderWork}));
    // Someone else administers the team now: its leader's room leaves it.
    QList<Team> teams = store->teams();
    teams[0].admin = Team::Admin{u"李娜"_s, u"@lina:h"_s};
    // setItems() is not called again, so the list itself has to sort the old items anew when the
    // teams change. Without the leader's item the count drops from 4 to 3.
    store->setTeams(teams);
    QCOMPARE(describe(*model.entries()), QStringList({"# 已加入的团队", "阿尔法 !ta:h 3 →alpha"}));
    QCOMPARE(model.panelItems(), QList<InboxItem>({ownMention, teamDecision, taskMention}));
}

void HomePagesTests::pullToRefreshWaitsForTheStore() {
    // Nothing listens on the session's port, so the refresh fails into the resource errors.
    TestStore store(sessionFor(kUser));
    TeamListViewModel model;
    model.setStore(store.store.get());
    QSignalSpy refreshing(&model, &HomeListViewModel::refreshingChanged);
    model.refresh();
    // Already true when refresh() returns, before the event loop has run, so a pull gets its
    // feedback at once.
    QVERIFY(model.refreshing());
    model.refresh(); // a second pull while the first runs starts nothing
    QTRY_VERIFY_WITH_TIMEOUT(!model.refreshing(), 20000);
    // One signal for the start and one for the end; the second pull adds none.
    QCOMPARE(refreshing.count(), 2);
    QVERIFY(!store->resourceErrors().isEmpty());
}

void HomePagesTests::pagesRedrawAtInboxDeadlines() {
    static const char* question = R"({"msgtype": "m.text", "body": "请回答",
        "org.orvanta.run": {"version": "1", "run_id": "run-q", "blocks": [
            {"type": "confirmation", "confirmation_id": "ask-1", "status": "pending",
             "questions": [{"id": "q1", "question": "用哪个？",
                            "options": [{"id": "a", "label": "甲"}, {"id": "b", "label": "乙"}]}]}]}})";
    TestStore store(sessionFor(rooms::kMe));
    store->setWorkers({rooms::agent()});
    // Sent by the agent that was registered as a worker above, and dated one minute before the
    // test clock, so the question is still open when the pages first read it.
    MatrixEvent asked = rooms::message(u"$q"_s, store.clock->current - 60'000, rooms::kAgent);
    asked.content = *JSONValue::decode(question).object();
    ChatRoom chat = rooms::room({asked});
    // The highlight adds a second item, a mention without a deadline, which is what remains after
    // the question has lapsed.
    chat.highlights = 1;
    rooms::put(*store.store, chat);
    const QList<InboxItem> all = store->inboxItems();
    // The deadline is read from the derived items and not worked out here, so the test holds
    // whatever time a question is given to be answered.
    std::optional<qint64> deadline;
    for (const InboxItem& entry : all)
        if (entry.deadline)
            deadline = entry.deadline;
    QVERIFY(deadline);

    TabPagesViewModel pages;
    pages.setStore(store.store.get());
    // The pages show the store's inbox as filtered by visible() at the time of the test clock,
    // here with both items still open.
    QCOMPARE(pages.items(), visible(all, store.clock->current));
    QCOMPARE(pages.items().size(), 2);
    QCOMPARE(pages.nextDeadline(), deadline);
    QSignalSpy redrawn(&pages, &TabPagesViewModel::itemsChanged);

    // Just before the deadline nothing changes; at it the question lapses.
    store.clock->current = *deadline - 1;
    pages.redraw();
    QCOMPARE(redrawn.count(), 0);
    QCOMPARE(pages.nextDeadline(), deadline);
    // The deadline itself is already too late: one step of the clock earlier the question was
    // still shown, now it is gone.
    store.clock->current = *deadline;
    pages.redraw();
    QCOMPARE(redrawn.count(), 1);
    QCOMPARE(pages.items().size(), 1);
    QCOMPARE(pages.items().first().kind, InboxItem::Kind::Mention);
    // The mention that is left has no deadline, so there is no further moment at which the pages
    // would have to redraw.
    QCOMPARE(pages.nextDeadline(), std::nullopt);
}

// A sync or a refresh writes several of the fields the inbox reads, one after another; the pages
// show the inbox of the last of them, derived once.
void HomePagesTests::pagesDeriveTheInboxOnceForARunOfStoreChanges() {
    TestStore store(sessionFor(rooms::kMe));
    TabPagesViewModel pages;
    pages.setStore(store.store.get());
    QCOMPARE(pages.items().size(), 0);
    QSignalSpy redrawn(&pages, &TabPagesViewModel::itemsChanged);
    ChatRoom first = rooms::room({rooms::message(u"$a"_s, store.clock->current, rooms::kAgent)});
    first.highlights = 1;
    rooms::put(*store.store, first);
    // Second of three writes that follow each other with no return to the event loop: a room, the
    // workers, then a matrix state with both rooms.
    store->setWorkers({rooms::agent()});
    ChatRoom second = first;
    second.id = u"!second:h"_s;
    MatrixState both;
    both.rooms.insert(first.id, first);
    both.rooms.insert(second.id, second);
    store->setMatrix(both);
    // The pages derive their items only when the event loop runs, so the wait is needed. Deriving
    // them on each write would bring more than one signal.
    QTRY_COMPARE(redrawn.count(), 1);
    QCOMPARE(pages.items(), visible(store->inboxItems(), store.clock->current));
    // The second room arrives with the last write, so two items show that the inbox was derived
    // from the final state.
    QCOMPARE(pages.items().size(), 2);
    // Nothing more is derived once the run is over.
    QCoreApplication::processEvents();
    QCOMPARE(redrawn.count(), 1);
}

void HomePagesTests::avatar_data() {
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("portrait");
    QTest::addColumn<QStringList>("mosaic");
    const QString manager = Portrait::image(u"orvanta"_s);
    // The signed-in user is named by the profile.
    const QString person = Portrait::image(Portrait::preset(u"张伟"_s, false));
    // The mosaic goes by the order of the member ids, not by the order of insertion: the test
    // inserts e, c, a, d, b and expects a to d. The fifth member, e, is left out.
    QStringList members;
    for (const QString& name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
        members.append(Portrait::image(Portrait::preset(name, false)));
    QTest::newRow("user") << QString() << kUser << person << QStringList();
    QTest::newRow("assistant room shows its agent")
        << u"!mgr:h"_s << QString() << manager << QStringList();
    // With both set, the user decides the portrait and the assistant room is ignored.
    QTest::newRow("user wins over the room") << u"!mgr:h"_s << kUser << person << QStringList();
    QTest::newRow("room mosaic of the first four members")
        << u"!group:h"_s << QString() << QString() << members;
    // A room without members and a room the store does not know look the same: no portrait and an
    // empty mosaic.
    QTest::newRow("room without members")
        << u"!empty:h"_s << QString() << QString() << QStringList();
    QTest::newRow("unknown room") << u"!gone:h"_s << QString() << QString() << QStringList();
}

void HomePagesTests::avatar() {
    QFETCH(QString, room);
    QFETCH(QString, user);
    TestStore store(sessionFor(kUser));
    store->setProfile(Profile{u"张伟"_s, 1, std::nullopt});
    MatrixState state = synced({u"!mgr:h"_s, u"!group:h"_s, u"!empty:h"_s});
    for (const QString& member : {u"@e:h"_s, u"@c:h"_s, u"@a:h"_s, u"@d:h"_s, u"@b:h"_s})
        state.rooms.find(u"!group:h"_s)->members.insert(member, member);
    store->setMatrix(state);
    Assistant defaultManager = manager(u"default"_s, u"!mgr:h"_s);
    store->setManagers({defaultManager});
    AvatarViewModel model;
    model.setStore(store.store.get());
    model.setRoomID(room);
    model.setUserID(user);
    QTEST(model.portrait(), "portrait");
    QTEST(model.mosaic(), "mosaic");
}

void HomePagesTests::workbenchFollowsTheStore_data() {
    QTest::addColumn<int>("workspace");
    QTest::addColumn<WorkbenchViewModel::Screen>("screen");
    QTest::addColumn<QString>("title");
    QTest::newRow("board") << 0 << WorkbenchViewModel::Screen::TaskBoard << "任务看板";
    QTest::newRow("artifacts") << 1 << WorkbenchViewModel::Screen::Artifacts << "产物";
    QTest::newRow("files") << 2 << WorkbenchViewModel::Screen::FileBrowser << "我的文件";
    // A value outside 0 to 2 shows the files screen, but it is not corrected: selected() still
    // gives back the 7.
    QTest::newRow("other value") << 7 << WorkbenchViewModel::Screen::FileBrowser << "我的文件";
}

void HomePagesTests::workbenchFollowsTheStore() {
    QFETCH(int, workspace);
    TestStore store(sessionFor(kUser));
    WorkbenchViewModel model;
    model.setStore(store.store.get());
    QCOMPARE(model.labels(), QStringList({"任务看板", "产物", "我的文件"}));
    QSignalSpy writes(store.store.get(), &AppStore::workspaceChanged);
    // The first entry is already selected, so choosing it again must not make the store announce a
    // change.
    model.setSelected(0);
    QCOMPARE(writes.count(), 0);
    store->setWorkspace(workspace);
    QCOMPARE(model.selected(), workspace);
    QTEST(model.screen(), "screen");
    QTEST(model.screenTitle(), "title");
    // The choice lives in the store, so a new workbench page starts on it.
    WorkbenchViewModel again;
    again.setStore(store.store.get());
    QTEST(again.screenTitle(), "title");
}

// The assistant list appears once: not with the profile alone, while the teams and agents its
// rows and avatars are made of are still being fetched.
void HomePagesTests::assistantListWaitsForTheFirstRefreshOfTheAgents() {
    TestDeployment deployment;
    TestStore store(std::nullopt);
    QVERIFY(signInAs(*store.store, deployment, u"zhangwei"_s));
    MatrixState matrix;
    // The rooms are put in by hand before the refresh, so that the list then waits only for what
    // refresh() fetches.
    matrix.apply(awaitTask(store->api().sync(*store->session(), std::nullopt, false)), kUser);
    store->setMatrix(std::move(matrix));
    AssistantListViewModel model;
    model.setStore(store.store.get());
    auto keys = [&] {
        QStringList shown;
        for (const HomeEntry& entry : model.entries()->entries())
            shown.append(entry.key);
        return shown;
    };
    // The first list with a room in it, read after each write of the refresh (the list model
    // heard the store's signal before this does).
    QStringList firstShown;
    auto record = [&] {
        const QStringList now = keys();
        // Keys of room rows begin with "room:". A list with nothing but a heading does not count
        // as shown, and once a list is recorded, later ones leave it alone.
        if (firstShown.isEmpty() && std::any_of(now.begin(), now.end(), [](const QString& key) {
                return key.startsWith(u"room:"_s);
            }))
            firstShown = now;
    };
    for (auto signal :
         {&AppStore::profileChanged, &AppStore::teamsChanged, &AppStore::managersChanged,
          &AppStore::workersChanged, &AppStore::loadingChanged})
        QObject::connect(store.store.get(), signal, &model, record);
    awaitTask(store->refresh());
    // Makes sure that the refresh did bring assistants, since the comparison below says little
    // about a deployment without any.
    QVERIFY(!store->managers().isEmpty());
    // The first list with a room in it must equal the final one; a row added by a later write of
    // the refresh would make them differ.
    QCOMPARE(firstShown, keys());
}

// Once the agents have answered, the assistant rows show while the refresh still fetches the
// board's tasks and the archive, which none of them is made of.
void HomePagesTests::assistantListShowsBeforeTheRestOfTheFirstRefresh() {
    TestDeployment deployment;
    TestStore store(std::nullopt);
    QVERIFY(signInAs(*store.store, deployment, u"zhangwei"_s));
    MatrixState matrix;
    matrix.apply(awaitTask(store->api().sync(*store->session(), std::nullopt, false)), kUser);
    store->setMatrix(std::move(matrix));
    AssistantListViewModel model;
    model.setStore(store.store.get());
    // Stays empty until a room row appears and then keeps what loading() said at that moment.
    // Later inserts do not overwrite it.
    std::optional<bool> refreshingWhenShown;
    auto record = [&] {
        const QList<HomeEntry> entries = model.entries()->entries();
        const bool rooms = std::any_of(entries.begin(), entries.end(), [](const HomeEntry& e) {
            return e.kind == HomeEntry::Kind::Room;
        });
        if (rooms && !refreshingWhenShown)
            refreshingWhenShown = store->loading();
    };
    // Listens to the list model and not to the store, so loading() is read at the moment the rows
    // arrive. The reset is covered as well, in case the list is replaced as a whole.
    QObject::connect(model.entries(), &QAbstractItemModel::rowsInserted, &model, record);
    QObject::connect(model.entries(), &QAbstractItemModel::modelReset, &model, record);
    awaitTask(store->refresh());
    QVERIFY(store->refreshed());
    // Comparing with a filled optional also fails when no room row appeared at all, which a plain
    // check for false would miss.
    QCOMPARE(refreshingWhenShown, std::optional(true));
}

QTEST_MAIN(HomePagesTests)
