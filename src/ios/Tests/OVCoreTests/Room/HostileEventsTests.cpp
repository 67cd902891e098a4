/*
 * Puts values that a JSON parser must refuse inside single events and checks that only those
 * events are lost, in a sync reply, a history page and a plain event list. The helpers build each
 * reply as raw bytes from a pattern of good and bad events, and idsOf derives the surviving ids
 * from that same pattern. Two tests share one table of values. The last test covers the other
 * side: a fault outside the events, or one that breaks the structure, must fail the whole reply.
 */
#include "HostileEventsTests.h"

#include "Room/MatrixState.h"
#include "Room/SyncResponse.h"
#include "JSON/JSONDecoding.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Needs no commas or values: nested(2, '[', ']') gives "[[]]".
QByteArray nested(int depth, char open, char close) {
    return QByteArray(depth, open) + QByteArray(depth, close);
}

// An object needs a key at each level, so the opening part is repeated as text: a depth of 2 gives
// {"a":{"a":1}}.
QByteArray nestedObjects(int depth) {
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += R"({"a":)";
    return text + "1" + QByteArray(depth, '}');
}

// `extra` goes in unquoted and unescaped, so it must be a complete JSON value when the event is
// meant to be readable. The hostile rows rely on this to get broken bytes into the reply.
QByteArray message(const QByteArray& id, int time, const QByteArray& extra = "1") {
    return R"({"event_id":")" + id + R"(","sender":"@u:x","type":"m.room.message",)" +
           R"("origin_server_ts":)" + QByteArray::number(time) +
           R"(,"content":{"msgtype":"m.text","body":"正文","extra":)" + extra + "}}";
}

//! Events by pattern: "g" a readable message, "b" one holding `hostile`; ids $e0, $e1, …
QByteArray eventList(const QByteArray& pattern, const QByteArray& hostile) {
    QByteArrayList events;
    // Ids count from 0 and times from 1, so "gbg" gives $e0, $e1 and $e2 at times 1, 2 and 3, and
    // list order is also time order.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QByteArray id = "$e" + QByteArray::number(i);
        events.append(pattern[i] == 'g' ? message(id, int(i) + 1)
                                        : message(id, int(i) + 1, hostile));
    }
    return "[" + events.join(",") + "]";
}

// For "gbg" this gives $e0 and $e2, or all three if the hostile value is one that can be read. Ids
// keep their place in the pattern, so a gap shows which event was dropped.
QStringList idsOf(const QByteArray& pattern, bool hostileApplied) {
    QStringList ids;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (pattern[i] == 'g' || hostileApplied)
            ids.append("$e" + QString::number(i));
    return ids;
}

// The room name travels in the state, apart from the timeline, so a test can see that the rest of
// the room is applied when a timeline event is not.
QByteArray syncOf(const QByteArray& batch, const QByteArray& events) {
    return R"({"next_batch":")" + batch + R"(","rooms":{"join":{"!r:x":{"state":{"events":[)" +
           R"({"type":"m.room.name","state_key":"","content":{"name":"项目群"}}]},)" +
           R"("timeline":{"events":)" + events + "}}}}}";
}

QStringList messageIDs(const ChatRoom& room) {
    QStringList ids;
    for (const auto& message : room.messages())
        ids.append(message.id);
    return ids;
}

QStringList eventIDs(const QList<MatrixEvent>& events) {
    QStringList ids;
    for (const auto& event : events)
        ids.append(event.id());
    return ids;
}

//! The hostile values: whether the event holding one is applied (integers of any size are
//! numbers) and the value it then reads as.
void addHostileRows() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("hostile");
    QTest::addColumn<bool>("applied");
    QTest::newRow("nested 1,100 levels") << QByteArray("gbg") << nested(1100, '[', ']') << false;
    QTest::newRow("nested 100,000 levels") << QByteArray("gbg") << nestedObjects(100'000) << false;
    // In a sync reply the value already lies eight containers deep, so its innermost array is at
    // level 1,008 from the top. That must still be read, while the 1,100 above must not.
    QTest::newRow("nested just within the limit")
        << QByteArray("gbg") << nested(1000, '[', ']') << true;
    // One more than an unsigned 64-bit integer can hold. Size alone does not make a whole number
    // unreadable.
    QTest::newRow("integer of 2^64")
        << QByteArray("gbg") << QByteArray("18446744073709551616") << true;
    QTest::newRow("integer below -2^63")
        << QByteArray("gbg") << QByteArray("-92233720368547758090") << true;
    // The largest double is about 1.8e308, so this has no finite value and costs its event, unlike
    // the large integers.
    QTest::newRow("number beyond the double range")
        << QByteArray("gbg") << QByteArray("1e400") << false;
    QTest::newRow("lone high surrogate") << QByteArray("gbg") << QByteArray(R"("\ud800")") << false;
    QTest::newRow("lone low surrogate")
        << QByteArray("gbg") << QByteArray(R"("x\udc00y")") << false;
    // This row and the next use ordinary literals so that the bytes themselves reach the parser;
    // the surrogate rows use raw strings, which pass on the backslash escape.
    QTest::newRow("invalid UTF-8") << QByteArray("gbg") << QByteArray("\"\xff\xfe\"") << false;
    QTest::newRow("control character") << QByteArray("gbg") << QByteArray("\"a\x01\"") << false;
    QTest::newRow("bad literal") << QByteArray("gbg") << QByteArray("tru") << false;
    // From here on the place of the bad event matters, not its value: leaving one out at the
    // start, at the end, alone or next to another must not upset the commas and brackets around
    // it.
    QTest::newRow("first of the list") << QByteArray("bgg") << QByteArray("1e999") << false;
    QTest::newRow("last of the list") << QByteArray("ggb") << QByteArray("1e999") << false;
    QTest::newRow("the only one") << QByteArray("b") << QByteArray("1e999") << false;
    QTest::newRow("two in a row first") << QByteArray("bbg") << nested(2000, '[', ']') << false;
    QTest::newRow("two in a row last") << QByteArray("gbb") << nested(2000, '[', ']') << false;
    QTest::newRow("every other one") << QByteArray("bgbgb") << QByteArray(R"("\ud800")") << false;
}

} // namespace

void HostileEventsTests::syncAppliesEverythingButUnreadableEvents_data() {
    addHostileRows();
}

// The token, the room name and the readable messages must all arrive despite the bad event, and
// the state must still accept a second reply.
void HostileEventsTests::syncAppliesEverythingButUnreadableEvents() {
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, hostile);
    QFETCH(bool, applied);
    MatrixState state;
    state.apply(decodeJSON<SyncResponse>(syncOf("s1", eventList(pattern, hostile))),
                QString("@me:x"));
    QCOMPARE(state.nextBatch, QString("s1"));
    const ChatRoom& room = state.rooms.find("!r:x").value();
    QCOMPARE(room.name, QString("项目群"));
    QCOMPARE(messageIDs(room), idsOf(pattern, applied));

    // The next reply applies as usual.
    state.apply(decodeJSON<SyncResponse>(syncOf("s2", "[" + message("$next", 100) + "]")),
                QString("@me:x"));
    QCOMPARE(state.nextBatch, QString("s2"));
    // The room is looked up again because the second apply may have changed the map. "$next" has
    // time 100, later than the pattern's events, and so comes last.
    QCOMPARE(messageIDs(state.rooms.find("!r:x").value()), idsOf(pattern, applied)
                                                               << QString("$next"));
}

void HostileEventsTests::historyPageKeepsItsReadableEvents_data() {
    addHostileRows();
}

// The same list is used for the chunk and the state, so both must skip bad events alike. In the
// row with only a bad event both must come out as empty lists, not as missing ones, since they are
// dereferenced.
void HostileEventsTests::historyPageKeepsItsReadableEvents() {
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, hostile);
    QFETCH(bool, applied);
    const QByteArray events = eventList(pattern, hostile);
    const auto page =
        decodeJSON<MessagePage>(R"({"chunk":)" + events + R"(,"end":"t2","state":)" + events + "}");
    QCOMPARE(page.end, QString("t2"));
    QCOMPARE(eventIDs(*page.chunk), idsOf(pattern, applied));
    QCOMPARE(eventIDs(*page.state), idsOf(pattern, applied));
}

// Here the list itself is the top of the JSON, with no reply around it, and skipping must work
// there too.
void HostileEventsTests::roomStateKeepsItsReadableEvents() {
    const auto events = decodeJSON<QList<MatrixEvent>>(eventList("gbgb", nestedObjects(1500)));
    QCOMPARE(eventIDs(events), (QStringList{"$e0", "$e2"}));
}

// Inside an event some of these values would cost only that event. Here they sit in the reply's
// own fields, or damage it so that the end of an event cannot be found.
void HostileEventsTests::faultOutsideEveryEventStillFailsTheReply_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("deep outside the events")
        << R"({"next_batch":"s","x":)" + nested(2000, '[', ']') + "}";
    QTest::newRow("lone surrogate in a room id")
        << QByteArray(R"({"next_batch":"s","rooms":{"join":{"!\ud800":{}}}})");
    QTest::newRow("number beyond range as a count") << QByteArray(
        R"({"next_batch":"s","rooms":{"join":{"!r:x":{"unread_notifications":{"notification_count":1e400}}}}})");
    // The "]" comes where the value of "type" should be, so the event never closes and cannot be
    // skipped as a unit.
    QTest::newRow("broken structure inside an event")
        << syncOf("s", "[" + message("$a", 1) + ",{\"type\":]");
    // Both events are whole, but three of the five closing braces are missing.
    QTest::newRow("cut short") << syncOf("s", eventList("gg", "1")).chopped(3);
}

// Only a DecodingError is caught, so any other exception fails the test. Three lower-case Latin
// letters in a row in the description are taken as a sign of parser text.
void HostileEventsTests::faultOutsideEveryEventStillFailsTheReply() {
    QFETCH(QByteArray, json);
    try {
        decodeJSON<SyncResponse>(json);
        QFAIL("the reply decoded");
    } catch (const DecodingError& error) {
        // The parser's English never reaches a person.
        QVERIFY2(!error.description().contains(QRegularExpression("[a-z]{3}")),
                 qPrintable(error.description()));
    }
}

QTEST_GUILESS_MAIN(HostileEventsTests)
