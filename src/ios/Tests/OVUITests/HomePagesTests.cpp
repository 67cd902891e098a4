/*
 * Checks the home pages' list model, conversation row and workbench page without any QML. List
 * tests apply one list after another and count the model's signals. Row and workbench tests build
 * a signed-in store, put a room into it where one is needed, bind a view model to the store and
 * compare the texts it derives, or the navigation path and error it leaves in the store. Most
 * cases are table driven, with QTEST comparing a result with the column of the given name.
 */
#include "HomePagesTests.h"

#include "ConversationRowViewModel.h"
#include "HomeEntries.h"
#include "RoomSupport.h"
#include "StoreSupport.h"
#include "WorkbenchViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kUser = u"@zhangwei:orvanta.local"_s;

using Keys = QStringList;

// An empty text falls back to the key, so tests about order need to give keys only.
HomeEntry entry(const QString& key, const QString& text = {}) {
    return {HomeEntry::Kind::Room, key, text.isEmpty() ? key : text, key, {}, 0};
}

QList<HomeEntry> entries(const Keys& keys) {
    QList<HomeEntry> list;
    for (const QString& key : keys)
        list.append(entry(key));
    return list;
}

// Reads through rowCount and data, as a view does, so the result is what the model publishes and
// not what was passed to it.
Keys keysOf(const HomeEntries& model) {
    Keys keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys.append(model.data(model.index(row), HomeEntries::KeyRole).toString());
    return keys;
}

// Built in the local time zone, which is also what a row's time text is compared in. The 42
// seconds must not show: 14:05:42 reads as 14:05.
qint64 localTime(int hour, int minute) {
    return QDateTime(QDate(2026, 12, 26), QTime(hour, minute, 42)).toMSecsSinceEpoch();
}

//! The store signed in, with `chat` as its one synced room.
void putRoom(AppStore& store, ChatRoom chat) {
    rooms::put(store, chat);
}

} // namespace

void HomePagesTests::entriesApplyByKey_data() {
    QTest::addColumn<Keys>("before");
    QTest::addColumn<Keys>("after");
    QTest::addColumn<int>("inserts");
    QTest::addColumn<int>("removes");
    QTest::addColumn<int>("moves");
    QTest::newRow("fill") << Keys() << Keys{"a", "b", "c"} << 3 << 0 << 0;
    QTest::newRow("insert in the middle") << Keys{"a", "c"} << Keys{"a", "b", "c"} << 1 << 0 << 0;
    QTest::newRow("remove") << Keys{"a", "b", "c"} << Keys{"a", "c"} << 0 << 1 << 0;
    // Taking "c" to the front is enough, so one move is expected and not a shift of every row.
    QTest::newRow("reorder") << Keys{"a", "b", "c"} << Keys{"c", "a", "b"} << 0 << 0 << 1;
    // "c" goes, "d" comes, and a single move exchanges "a" and "b"; a kept key must not be removed
    // and inserted again.
    QTest::newRow("swap and replace") << Keys{"a", "b", "c"} << Keys{"b", "a", "d"} << 1 << 1 << 1;
    // The second "a" is dropped, which leaves two inserts for three entries.
    QTest::newRow("duplicate key kept once") << Keys() << Keys{"a", "b", "a"} << 2 << 0 << 0;
    // Emptying the list is announced as two row removals and not as a model reset.
    QTest::newRow("clear") << Keys{"a", "b"} << Keys() << 0 << 2 << 0;
}

void HomePagesTests::entriesApplyByKey() {
    QFETCH(Keys, before);
    QFETCH(Keys, after);
    HomeEntries model;
    // The tester listens to the model and fails the test when its signals, row counts and indexes
    // contradict each other during an apply.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.apply(entries(before));
    // The spies are attached after the first fill, so the counts cover only the step from before
    // to after.
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.apply(entries(after));
    // The expected list keeps the first of equal keys, the same one the model has to keep.
    after.removeDuplicates();
    QCOMPARE(keysOf(model), after);
    QTEST(int(inserts.count()), "inserts");
    QTEST(int(removes.count()), "removes");
    QTEST(int(moves.count()), "moves");
    // A reset would make views drop their delegates and position, and would also hide a wrong
    // sequence of row signals.
    QCOMPARE(resets.count(), 0);
}

// Rows are matched by key and then compared by content: equal content is silent, and changed
// content under a known key updates the row in place.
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
    // The first argument of dataChanged is the top left index, here row 1 for the renamed "b".
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(model.data(model.index(1), HomeEntries::TextRole).toString(), u"新标题"_s);
}

// Each mark has a visible text and, for mentions and unread messages, a longer label. A count of
// zero leaves both empty.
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
    // Large counts are written out, 120 here, without an upper limit such as "99+".
    QTest::newRow("many unread") << qint64(0) << qint64(120) << 0 << ""
                                 << ""
                                 << ""
                                 << "120"
                                 << "120 条未读消息";
    // Counts below zero are treated like zero, so no mark ever shows a minus sign.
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
    // The unread and highlight counts belong to the room, while the pending count is set on the
    // row itself below.
    ChatRoom chat = rooms::room(rooms::messages(1, 1), {}, unread);
    chat.highlights = highlights;
    putRoom(*store.store, chat);
    ConversationRowViewModel row;
    row.setStore(store.store.get());
    row.setRoomID(rooms::kRoom);
    row.setPending(pending);
    QTEST(row.pendingText(), "pendingText");
    QTEST(row.mentionText(), "mentionText");
    QTEST(row.mentionLabel(), "mentionLabel");
    QTEST(row.unreadText(), "unreadText");
    QTEST(row.unreadLabel(), "unreadLabel");
}

// An edit replaces the original message in the row: both the summary and the time come from "$2",
// so 14:05 is shown and not 09:30.
void HomePagesTests::rowShowsTheNewestVersionsSummaryAndTime() {
    TestStore store(sessionFor(kUser));
    MatrixEvent first = rooms::message(u"$1"_s, localTime(9, 30));
    first.content = {{"msgtype", "m.text"}, {"body", "初稿"}};
    MatrixEvent edit = rooms::edit(u"$2"_s, u"$1"_s, localTime(14, 5));
    // The body starts with an empty line and has bold marks and a second line of text. The summary
    // skips the first, strips the marks and stops before the last, leaving only "已完成".
    edit.content["m.new_content"] =
        JSONObject{{"msgtype", "m.text"}, {"body", "\n**已完成**\n细节"}};
    putRoom(*store.store, rooms::room({first, edit}));
    ConversationRowViewModel row;
    row.setStore(store.store.get());
    row.setRoomID(rooms::kRoom);
    QCOMPARE(row.summary(), u"已完成"_s);
    QCOMPARE(row.timeText(), u"14:05"_s);
}

void HomePagesTests::rowWithoutRoomOrMessage_data() {
    QTest::addColumn<bool>("synced");
    QTest::newRow("room not synced") << false;
    QTest::newRow("room without messages") << true;
}

// Both cases show the placeholder and no time. The pending mark still appears without a room, as
// it does not come from the store, while the unread and mention marks need the synced room.
void HomePagesTests::rowWithoutRoomOrMessage() {
    QFETCH(bool, synced);
    TestStore store(sessionFor(kUser));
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
    // The summary "$2" is the text of the newer of the two fixture messages.
    QCOMPARE(row.summary(), u"$2"_s);
    QSignalSpy changes(&row, &ConversationRowViewModel::changed);
    // Another room's change must leave this row silent, otherwise each sync would redraw the whole
    // list.
    store->changeMatrix([](MatrixState& matrix) {
        ChatRoom other(u"!other:h"_s);
        other.unread = 9;
        matrix.rooms.insert(other.id, other);
    });
    QCOMPARE(changes.count(), 0);
    store->changeMatrix([](MatrixState& matrix) { matrix.rooms.find(rooms::kRoom)->unread = 2; });
    QCOMPARE(changes.count(), 1);
    QCOMPARE(row.unreadText(), u"2"_s);
    // Removing the room while the row is bound to it must bring back the placeholder and clear the
    // count, not keep the last values.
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

// The arrangement depends on the text size alone, so the row needs neither a store nor a room
// here.
void HomePagesTests::rowArrangementFollowsTheTextSize() {
    QFETCH(bool, accessibility);
    ConversationRowViewModel row;
    row.setAccessibilitySize(accessibility);
    QTEST(row.summaryLines(), "lines");
    QTEST(row.stacked(), "stacked");
}

void HomePagesTests::rowTap_data() {
    QTest::addColumn<QString>("team");
    QTest::addColumn<QString>("roomTitle");
    QTest::addColumn<Route>("pushed");
    // The two room routes differ in the name only: the row's own title is used unless a room title
    // is set, which then wins.
    const RoomDestination byTitle{rooms::kRoom, u"行标题"_s, {}, {}, {}, false};
    const RoomDestination byRoomTitle{rooms::kRoom, u"群聊"_s, {}, {}, {}, false};
    QTest::newRow("room by title") << QString() << QString() << Route::room(byTitle);
    QTest::newRow("room by its room title") << QString() << u"群聊"_s << Route::room(byRoomTitle);
    // A row with a team opens the team's page although its room id is set as well.
    QTest::newRow("team") << u"alpha"_s << QString() << Route::team(u"alpha"_s);
}

void HomePagesTests::rowTap() {
    QFETCH(QString, team);
    QFETCH(QString, roomTitle);
    TestStore store(sessionFor(kUser));
    putRoom(*store.store, rooms::room(rooms::messages(1, 1)));
    // A route already on the path shows that a tap appends to it and does not replace it.
    const Route earlier = Route::task(u"t1"_s);
    store->setPath({earlier});
    ConversationRowViewModel row;
    row.setStore(store.store.get());
    row.setRoomID(rooms::kRoom);
    row.setTitle(u"行标题"_s);
    row.setTeam(team);
    row.setRoomTitle(roomTitle);
    // The divider belongs to rows without a room title.
    QCOMPARE(row.divider(), roomTitle.isEmpty());
    row.activate();
    QFETCH(Route, pushed);
    QCOMPARE(store->path(), QList<Route>({earlier, pushed}));
    QVERIFY(!store->error());
}

// The store has no room here, so the tap must leave the path empty and put its reason into the
// store's error text.
void HomePagesTests::rowTapOnAnUnsyncedRoomReports() {
    TestStore store(sessionFor(kUser));
    ConversationRowViewModel row;
    row.setStore(store.store.get());
    row.setRoomID(rooms::kRoom);
    row.setTitle(u"行标题"_s);
    row.activate();
    QVERIFY(store->path().isEmpty());
    QCOMPARE(store->errorText(), u"尚未加入此房间。"_s);
}

void HomePagesTests::workbenchFollowsTheStore_data() {
    QTest::addColumn<int>("workspace");
    QTest::addColumn<WorkbenchViewModel::Screen>("screen");
    QTest::addColumn<QString>("title");
    QTest::newRow("board") << 0 << WorkbenchViewModel::Screen::TaskBoard << "任务看板";
    QTest::newRow("artifacts") << 1 << WorkbenchViewModel::Screen::Artifacts << "产物";
    QTest::newRow("files") << 2 << WorkbenchViewModel::Screen::FileBrowser << "我的文件";
    // A number outside the known range opens the file browser, yet selected() still returns the
    // stored 7.
    QTest::newRow("other value") << 7 << WorkbenchViewModel::Screen::FileBrowser << "我的文件";
}

void HomePagesTests::workbenchFollowsTheStore() {
    QFETCH(int, workspace);
    TestStore store(sessionFor(kUser));
    WorkbenchViewModel model;
    model.setStore(store.store.get());
    QCOMPARE(model.labels(), QStringList({"任务看板", "产物", "我的文件"}));
    QSignalSpy writes(store.store.get(), &AppStore::workspaceChanged);
    // The new store already has workspace 0, so choosing it again must not announce a change.
    model.setSelected(0);
    QCOMPARE(writes.count(), 0);
    // Set on the store and not on the model, to show that the model reads the choice from there
    // and keeps no copy of its own.
    store->setWorkspace(workspace);
    QCOMPARE(model.selected(), workspace);
    QTEST(model.screen(), "screen");
    QTEST(model.screenTitle(), "title");
    // The choice lives in the store, so a new workbench page starts on it.
    WorkbenchViewModel again;
    again.setStore(store.store.get());
    QTEST(again.screenTitle(), "title");
}

QTEST_MAIN(HomePagesTests)
