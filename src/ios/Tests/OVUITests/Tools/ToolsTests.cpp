/*
 * Checks the layout, file list and search logic of the chat tools without a deployment. Much of it
 * calls static or free functions with rooms built in memory, and tables pair inputs with expected
 * results. The paging test goes further: a loopback server answers a real store, and the view
 * model follows the changes made to that store. Search results are checked for order, for the
 * merging of local and remote events, and for how a hit is cut into a snippet.
 */
#include "ToolsTests.h"

#include "LoopbackServer.h"
#include "Support/RoomSupport.h"
#include "Support/RunSupport.h"
#include "Tools/ConversationFilesViewModel.h"
#include "Tools/ConversationToolsViewModel.h"
#include "Tools/RoomSearch.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Tools = ConversationToolsViewModel;

namespace {

// The uri is what identifies the file in these tests: two events with the same uri stand for one
// file sent twice.
MatrixEvent fileMessage(const QString& id, qint64 ts, const QString& uri, const QString& name) {
    MatrixEvent event = rooms::message(id, ts);
    event.content = {{"msgtype", "m.file"}, {"body", name}, {"url", uri}};
    return event;
}

// The room is written into the event explicitly because the search tests depend on it; an event of
// another room must not become a hit.
MatrixEvent textMessage(const QString& id, qint64 ts, const QString& body,
                        const QString& room = rooms::kRoom) {
    MatrixEvent event = rooms::message(id, ts);
    event.room_id = room;
    event.content = {{"msgtype", "m.text"}, {"body", body}};
    return event;
}

} // namespace

void ToolsTests::stripTop_data() {
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("drag");
    QTest::addColumn<double>("top");
    // The expected values fit a range of height - 144 with a margin of 6 at the top: 544 leaves
    // 400, and 6 + 0.25 * 400 = 106. The drag is added before clamping to 6..406, so position 1.0
    // dragged by 90 stays at 406. A height of 120 leaves no range, so the result is 6 whatever the
    // position.
    QTest::newRow("a quarter down") << 544.0 << 0.25 << 0.0 << 106.0;
    QTest::newRow("dragged down") << 544.0 << 0.25 << 50.0 << 156.0;
    QTest::newRow("clamped at the bottom") << 544.0 << 1.0 << 90.0 << 406.0;
    QTest::newRow("clamped at the top") << 544.0 << 0.0 << -30.0 << 6.0;
    QTest::newRow("low area pins the strip") << 120.0 << 0.75 << 40.0 << 6.0;
}

void ToolsTests::stripTop() {
    QFETCH(double, height);
    QFETCH(double, position);
    QFETCH(double, drag);
    QFETCH(double, top);
    QCOMPARE(Tools::top(height, position, drag), top);
    // The anchor lies 22 below the strip's top, or 44 further down when the flag is set. With a
    // top of 106 that gives 128 and 172.
    QCOMPARE(Tools::anchor(top, false), top + 22);
    QCOMPARE(Tools::anchor(top, true), top + 66);
}

void ToolsTests::stripDrop_data() {
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("translation");
    QTest::addColumn<double>("position");
    // A drag of 100 over the range of 544 - 144 = 400 adds 0.25 to the starting 0.25. Results are
    // limited to 0..1. At a height of 144 the range is zero, so the position stays put and nothing
    // is divided by zero.
    QTest::newRow("moves by its share of the range") << 544.0 << 100.0 << 0.5;
    QTest::newRow("beyond the bottom") << 544.0 << 2000.0 << 1.0;
    QTest::newRow("beyond the top") << 544.0 << -2000.0 << 0.0;
    QTest::newRow("no range leaves it") << 144.0 << 60.0 << 0.25;
}

void ToolsTests::stripDrop() {
    QFETCH(double, height);
    QFETCH(double, translation);
    QFETCH(double, position);
    QCOMPARE(Tools::dropped(height, Tools::kCollapsedStart, translation), position);
}

// The path begins at half the width (390 / 2 = 195) and 24 above the bottom (600 - 24 = 576). It
// ends 22 from the right edge (390 - 22 = 368) at the height passed as the last argument, shrunk
// to 0.18 and fully transparent.
void ToolsTests::flightEnds() {
    const QVariantMap start = Tools::flight(0, 390, 600, 128);
    QCOMPARE(start.value("x").toDouble(), 195.0);
    QCOMPARE(start.value("y").toDouble(), 576.0);
    QCOMPARE(start.value("scale").toDouble(), 1.0);
    QCOMPARE(start.value("opacity").toDouble(), 1.0);
    const QVariantMap end = Tools::flight(1, 390, 600, 128);
    QCOMPARE(end.value("x").toDouble(), 368.0);
    QCOMPARE(end.value("y").toDouble(), 128.0);
    // Compared with a tolerance because the scale is a computed fraction that need not equal the
    // literal 0.18 bit for bit.
    QVERIFY(qAbs(end.value("scale").toDouble() - 0.18) < 1e-9);
    QCOMPARE(end.value("opacity").toDouble(), 0.0);
    // The label fades only during the last quarter.
    QCOMPARE(Tools::flight(0.7, 390, 600, 128).value("opacity").toDouble(), 1.0);
}

void ToolsTests::noticeDetail() {
    QCOMPARE(Tools::detail(1), u"任务已创建，进展会通知"_s);
    QCOMPARE(Tools::detail(3), u"3 个任务已创建，进展会通知"_s);
}

// $1 and $3 carry the same uri, so one entry remains and it belongs to the newer message, $3. $4
// has no file and is left out, which gives $3, then $2.
void ToolsTests::filesNewestFirstEachOnce() {
    const ChatRoom chat = rooms::room({fileMessage(u"$1"_s, 60'000, u"mxc://h/a"_s, u"a.txt"_s),
                                       fileMessage(u"$2"_s, 120'000, u"mxc://h/b"_s, u"b.txt"_s),
                                       fileMessage(u"$3"_s, 180'000, u"mxc://h/a"_s, u"a.txt"_s),
                                       rooms::message(u"$4"_s, 240'000)});
    const QList<ListedFile> files = conversationFiles(chat, {}, {});
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).message.id, u"$3"_s);
    QCOMPARE(files.at(1).message.id, u"$2"_s);
    QVERIFY(files.at(0).file != files.at(1).file);
}

// Loads an older page for the file list, then changes the synced room twice to see when the loaded
// pages are kept and when they are dropped.
void ToolsTests::filesPageTheirOwnCopyOfTheRoom() {
    LoopbackServer server;
    QByteArray olderFrom;
    server.setHandler([&](const RecordedRequest& request) -> CannedReply {
        if (!request.path().endsWith("/messages"))
            return {404, {}, "{}"};
        // Records the whole target if the token is not the expected one, so a failed comparison
        // shows what was asked for.
        olderFrom = request.target.contains("from=t1") ? "t1" : request.target;
        MatrixEvent older = fileMessage(u"$1"_s, 60'000, u"mxc://h/old"_s, u"旧方案.pdf"_s);
        older.room_id = rooms::kRoom;
        // The reply has no further token, so the history ends here and the list's end state
        // becomes "none".
        return {200, {}, rooms::pageBody({older}, std::nullopt)};
    });
    TestStore store(sessionFor(rooms::kMe, server.address()));
    const ChatRoom synced = rooms::room(
        {fileMessage(u"$2"_s, 120'000, u"mxc://h/new"_s, u"新方案.pdf"_s)}, {}, 0, u"t1"_s);
    rooms::put(*store.store, synced);
    ConversationFilesViewModel files;
    files.setStore(store.store.get());
    files.setRoomID(rooms::kRoom);
    QTRY_COMPARE(files.files().size(), 2);
    QCOMPARE(olderFrom, QByteArray("t1"));
    QCOMPARE(files.files().at(0).message.id, u"$2"_s);
    QCOMPARE(files.files().at(1).message.id, u"$1"_s);
    QCOMPARE(files.end(), u"none"_s);
    // The older page went into the list's own copy: the synced room is as it was.
    const ChatRoom after = store->matrix().rooms.value(rooms::kRoom, ChatRoom(QString()));
    QCOMPARE(after.events().size(), 1);
    QCOMPARE(after.previousBatch, std::optional<QString>(u"t1"_s));
    // A sync that leaves the history token alone keeps the pages.
    store->changeMatrix([](MatrixState& state) {
        state.rooms.find(rooms::kRoom)
            ->ingest({fileMessage(u"$3"_s, 180'000, u"mxc://h/third"_s, u"纪要.md"_s)});
    });
    // The new file joins the two already listed, and the page count of 1 shows that the older page
    // was not fetched again or thrown away.
    QCOMPARE(files.files().size(), 3);
    QCOMPARE(files.pageCount(), 1);
    // A new history token starts the list afresh from the synced room.
    store->changeMatrix(
        [](MatrixState& state) { state.rooms.find(rooms::kRoom)->previousBatch.reset(); });
    // The page held $1, so $1 disappears with it. The synced room still has $2 and $3, which makes
    // two files.
    QCOMPARE(files.pageCount(), 0);
    QCOMPARE(files.files().size(), 2);
}

void ToolsTests::searchMatches_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("hits");
    // Hits come newest first, so $3 stands before $1. A term of blanks is empty after trimming and
    // matches nothing, not everything.
    QTest::newRow("trimmed, any case") << u"  Plan "_s << QStringList{u"$3"_s, u"$1"_s};
    QTest::newRow("blanks only") << u" \n\t "_s << QStringList{};
    QTest::newRow("no hit") << u"absent"_s << QStringList{};
}

void ToolsTests::searchMatches() {
    QFETCH(QString, term);
    QFETCH(QStringList, hits);
    const ChatRoom chat = rooms::room({textMessage(u"$1"_s, 1000, u"the PLAN"_s),
                                       textMessage(u"$2"_s, 2000, u"other"_s),
                                       textMessage(u"$3"_s, 3000, u"new plan"_s)});
    QStringList found;
    // The leading :: is needed: inside this class the plain name finds the test slot and not the
    // free function.
    for (const ChatMessage& message : ::searchMatches(chat, term, {}))
        found.append(message.id);
    QCOMPARE(found, hits);
}

// Merges server hits into the room. $2 is added, $3 belongs to another room, $5 names no room and
// $6 is a control event, so those three are dropped although their bodies contain the term.
void ToolsTests::searchSkipsForeignAndKnownEvents() {
    const ChatRoom chat = rooms::room({textMessage(u"$1"_s, 1000, u"plan one"_s)});
    MatrixEvent noRoom = textMessage(u"$5"_s, 5000, u"plan five"_s);
    noRoom.room_id.reset();
    MatrixEvent steer = textMessage(u"$6"_s, 6000, u"plan six"_s);
    steer.type = u"com.orvanta.group_control"_s;
    steer.content.insert(u"action"_s, JSONValue(u"stop"_s));
    const QList<MatrixEvent> remote{textMessage(u"$2"_s, 2000, u"plan two"_s),
                                    textMessage(u"$3"_s, 3000, u"plan three"_s, u"!other:h"_s),
                                    textMessage(u"$1"_s, 1000, u"changed elsewhere"_s), noRoom,
                                    steer};
    QStringList found;
    for (const ChatMessage& message : ::searchMatches(chat, u"plan"_s, remote))
        found.append(message.id);
    QCOMPARE(found, (QStringList{u"$2"_s, u"$1"_s}));
    // The room itself is left as it was.
    QCOMPARE(chat.events().size(), 1);
}

// The body matches the term, so the empty result comes from the encrypted flag alone.
void ToolsTests::searchNeverInEncryptedRooms() {
    ChatRoom chat = rooms::room({textMessage(u"$1"_s, 1000, u"plan"_s)});
    chat.encrypted = true;
    QVERIFY(::searchMatches(chat, u"plan"_s, {}).isEmpty());
}

void ToolsTests::snippet_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("match");
    QTest::addColumn<QString>("after");
    // A line feed becomes a space and the match keeps the body's own case. Of the 14 characters
    // before the match the last 12 stay, with an ellipsis in front: "line one line " becomes "…ne
    // one line ".
    QTest::newRow("line feed and long head")
        << u"line one\nline two"_s << u"TWO"_s << u"…ne one line "_s << u"two"_s << QString();
    QTest::newRow("match at the start")
        << u"plan ahead"_s << u"plan"_s << QString() << u"plan"_s << u" ahead"_s;
    QTest::newRow("tail of 32 stays whole")
        << (u"x"_s + QString(32, u'a')) << u"x"_s << QString() << u"x"_s << QString(32, u'a');
    // One character past the limit of 32 is enough to cut the tail and add the ellipsis.
    QTest::newRow("tail of 33 is cut") << (u"x"_s + QString(33, u'a')) << u"x"_s << QString()
                                       << u"x"_s << (QString(32, u'a') + u"…"_s);
    // Without a match the first 50 characters go into the part before it, with no ellipsis, and
    // the other two parts stay empty.
    QTest::newRow("no occurrence keeps 50")
        << QString(60, u'b') << u"zz"_s << QString(50, u'b') << QString() << QString();
    // Emoji and CJK count as one character each, never split.
    const QString emoji = u"👩‍👩‍👧"_s;
    // The family emoji takes several UTF-16 units but counts as one. The head is 13 + 1 = 14
    // characters, so 11 ideographs and the emoji make up the 12 that are kept; counting QString
    // units would cut elsewhere.
    QTest::newRow("emoji head") << (QString(13, u'中') + emoji + u"计划"_s) << u"计划"_s
                                << (u"…"_s + QString(11, u'中') + emoji) << u"计划"_s << QString();
    QTest::newRow("emoji tail") << (u"计划"_s + emoji.repeated(33)) << u"计划"_s << QString()
                                << u"计划"_s << (emoji.repeated(32) + u"…"_s);
    QTest::newRow("emoji without a hit")
        << emoji.repeated(51) << u"无"_s << emoji.repeated(50) << QString() << QString();
}

void ToolsTests::snippet() {
    QFETCH(QString, body);
    QFETCH(QString, term);
    QFETCH(QString, before);
    QFETCH(QString, match);
    QFETCH(QString, after);
    const RoomSearchSnippet snippet = RoomSearchSnippet::make(body, term);
    QCOMPARE(snippet.before, before);
    QCOMPARE(snippet.match, match);
    QCOMPARE(snippet.after, after);
}

// Looks for the step of a run that contains the term, ignoring case: "OUTPUT" finds the thinking
// step by its text, "grep" the tool call by its name.
void ToolsTests::matchingStep() {
    const MatrixEvent run =
        runs::runEvent(u"$run"_s, uR"([{"type":"thinking","content":3,"text":"read the output"},
             {"type":"tool_call","tool_call_id":"c1","tool_name":"Grep","status":"succeeded"}])"_s);
    ChatRoom chat(runs::kRoom);
    chat.ingest({run});
    const QList<ChatMessage> timeline = chat.timeline();
    QVERIFY(!timeline.isEmpty());
    // A thinking block whose "content" is no text is matched by its "text".
    const auto step = ::matchingStep(timeline.last(), u"OUTPUT"_s);
    QVERIFY(step);
    QVERIFY(step->thinking());
    const auto tool = ::matchingStep(timeline.last(), u"grep"_s);
    QVERIFY(tool);
    QVERIFY(!tool->thinking());
    // An empty term gives no step, although every string contains the empty one. A plain message
    // has no steps to search, so it gives none either.
    QVERIFY(::matchingStep(timeline.last(), QString()) == std::nullopt);
    const ChatRoom plain = rooms::room({rooms::message(u"$p"_s, 1000)});
    QVERIFY(!::matchingStep(plain.timeline().last(), u"p"_s));
}

// Equality covers both the term and the number, so the same term with a new number is a different
// query. Terms compare with case here, although matching ignores it.
void ToolsTests::queriesDifferByAttempt() {
    QVERIFY((RoomSearchQuery{u"a"_s, 0}) != (RoomSearchQuery{u"a"_s, 1}));
    QVERIFY((RoomSearchQuery{u"a"_s, 0}) != (RoomSearchQuery{u"A"_s, 0}));
    QVERIFY((RoomSearchQuery{u"a"_s, 2}) == (RoomSearchQuery{u"a"_s, 2}));
}

// Runs with a QCoreApplication, which gives the paging test its event loop without needing a
// display.
QTEST_GUILESS_MAIN(ToolsTests)
