/*
 * Checks that the message list a room keeps up to date while events arrive equals the list derived
 * afresh from its stored events. Fixture cases give the expected lists; the same cases are then
 * fed in other orders and batch sizes and checked through compareWithDerivation. The remaining
 * tests build small rooms from inline JSON and cover edits whose root is absent, redactions, the
 * revision of the cached list, and cutting a room back to its newest messages.
 */
#include "Room/ChatRoom.h"
#include "RoomFixtures.h"
#include "JSON/JSONDecoding.h"

#include <QTest>

#include <algorithm>

// Lets a JSONObject be stored in a test data column and read back with QFETCH, so it must stand
// before the first such use.
Q_DECLARE_METATYPE(JSONObject)

// Declared apart from the bodies: moc cannot read JSON raw strings inside a class body.
class ChatRoomMessagesTests : public QObject {
    Q_OBJECT

private slots:
    void derivesDisplayedMessages_data();
    void derivesDisplayedMessages();
    void oneByOneIngestMatchesFullDerivation_data();
    void oneByOneIngestMatchesFullDerivation();
    void ingestInEveryOrderMatchesFullDerivation_data();
    void ingestInEveryOrderMatchesFullDerivation();
    void canonicalIDOfEditsAndUnknownIDs();
    void missingEditRootsSkipsLoadedAndMalformed();
    void wasRedacted();
    void cachedListKeepsRevisionUntilAnEventIsStored();
    void assigningEventsDropsTheCache();
    void keepingTheNewestMatchesFullDerivation_data();
    void keepingTheNewestMatchesFullDerivation();
};

void ChatRoomMessagesTests::derivesDisplayedMessages_data() {
    addFixtureRows("room-messages.json");
}

void ChatRoomMessagesTests::derivesDisplayedMessages() {
    QFETCH(JSONObject, testCase);
    const ChatRoom room = roomFrom(testCase);
    const auto messages = room.messages();
    const auto expected = *testCase.value("expect").array();
    QStringList ids, expectedIDs;
    for (const auto& message : messages)
        ids.append(message.id);
    for (const auto& entry : expected)
        expectedIDs.append(*entry.object()->value("id").string());
    // The ids are compared first, in order. A failed QCOMPARE leaves the slot, so past this line
    // both lists have the same length and the loop can index them with one i.
    QCOMPARE(ids, expectedIDs);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const auto& message = messages[i];
        const auto& want = *expected[i].object();
        // A fixture names only the fields its case is about; a key it leaves out is not checked.
        if (want.contains("body"))
            QCOMPARE(message.body, *want.value("body").string());
        if (want.contains("latestID"))
            QCOMPARE(message.latestID, *want.value("latestID").string());
        if (want.contains("updatedAt"))
            QCOMPARE(message.updatedAt, qint64(*want.value("updatedAt").number()));
        if (want.contains("stopped"))
            QCOMPARE(message.stopped, *want.value("stopped").boolean());
        if (want.contains("thread"))
            QCOMPARE(message.threadID(), want.value("thread").string());
    }
}

namespace {

//! The room's messages against those a fresh derivation of its events gives.
void compareWithDerivation(const ChatRoom& room) {
    // Works on a copy so that the room under test keeps its own list. setEvents drops the cached
    // list, and the empty ingest builds it anew from the same events.
    ChatRoom derived = room;
    derived.setEvents(room.events());
    derived.ingest({});
    const auto a = room.messages();
    const auto b = derived.messages();
    // The sizes come first to keep the indexes below in range. A failure here returns from this
    // helper only, so callers that loop must ask currentTestFailed to stop.
    QCOMPARE(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].id, b[i].id);
        QCOMPARE(a[i].body, b[i].body);
        QCOMPARE(a[i].latestID, b[i].latestID);
        QCOMPARE(a[i].updatedAt, b[i].updatedAt);
        QCOMPARE(a[i].stopped, b[i].stopped);
        QCOMPARE(a[i].recoveredTiming, b[i].recoveredTiming);
        QCOMPARE(JSONValue(a[i].content), JSONValue(b[i].content));
    }
}

} // namespace

void ChatRoomMessagesTests::oneByOneIngestMatchesFullDerivation_data() {
    derivesDisplayedMessages_data();
}

// Ingesting events one at a time takes the append path where it can; in either event order the
// list must equal the one derived from the whole event map.
void ChatRoomMessagesTests::oneByOneIngestMatchesFullDerivation() {
    QFETCH(JSONObject, testCase);
    auto events = eventsFrom(testCase.value("events"));
    // The first pass feeds the events as listed, the second in reverse, each into a new room. In
    // reverse, an edit or redaction listed after its message arrives before it.
    for (int pass = 0; pass < 2; ++pass) {
        ChatRoom room("!room:x");
        for (const auto& event : events)
            room.ingest({event});
        compareWithDerivation(room);
        if (QTest::currentTestFailed())
            return;
        std::reverse(events.begin(), events.end());
    }
}

void ChatRoomMessagesTests::ingestInEveryOrderMatchesFullDerivation_data() {
    derivesDisplayedMessages_data();
}

// Every rotation of the events, each ingested one by one and once as a first half in one batch
// and the rest one by one: the list, changed in place where it can be, is the derived one.
void ChatRoomMessagesTests::ingestInEveryOrderMatchesFullDerivation() {
    QFETCH(JSONObject, testCase);
    auto events = eventsFrom(testCase.value("events"));
    // Four events, for example, give four rotations with batches of 1 and 2, so eight rooms. With
    // no events the loop does not run, so first(1) is not asked of an empty list.
    for (qsizetype rotation = 0; rotation < events.size(); ++rotation) {
        // With a single event the half is 0: the room then ingests an empty batch first and gets
        // the event on its own.
        for (const qsizetype batch : {qsizetype(1), events.size() / 2}) {
            ChatRoom room("!room:x");
            room.ingest(events.first(batch));
            for (const auto& event : events.sliced(batch))
                room.ingest({event});
            compareWithDerivation(room);
            if (QTest::currentTestFailed())
                return;
        }
        // Moves the first event to the end: a, b, c becomes b, c, a.
        std::rotate(events.begin(), events.begin() + 1, events.end());
    }
}

namespace {

// Builds a room of six stored events around one original, $a. Both $e and $loaded edit it, $orphan
// and $old edit messages the room does not hold, and $bad points to an id without a dollar sign.
// The tests below rely on these ids and on the count of six.
ChatRoom editedRoom() {
    ChatRoom room("!r:x");
    room.ingest(eventsFrom(JSONValue::decode(R"([
      {"event_id": "$a", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 1, "content": {"body": "甲"}},
      {"event_id": "$e", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 2, "content": {"m.new_content": {"body": "甲改"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$a"}}},
      {"event_id": "$orphan", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 3, "content": {"m.new_content": {"body": "缺"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$gone"}}},
      {"event_id": "$bad", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 4, "content": {"m.new_content": {"body": "坏"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "nodollar"}}},
      {"event_id": "$loaded", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 5, "content": {"m.new_content": {"body": "已载"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$a"}}},
      {"event_id": "$old", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 6, "content": {"m.new_content": {"body": "旧"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$another"}}}
    ])")));
    return room;
}

} // namespace

void ChatRoomMessagesTests::canonicalIDOfEditsAndUnknownIDs() {
    ChatRoom room = editedRoom();
    // An edit maps to the message it replaces, and that message maps to itself.
    QCOMPARE(room.canonicalID("$e"), QString("$a"));
    QCOMPARE(room.canonicalID("$a"), QString("$a"));
    QCOMPARE(room.canonicalID("$nowhere"), std::nullopt);
    // The replaced message is not displayed: no canonical id.
    QCOMPARE(room.canonicalID("$orphan"), std::nullopt);
    // Once $a is redacted it is no longer displayed, so its edit $e loses its canonical id as
    // well.
    room.ingest(eventsFrom(JSONValue::decode(
        R"([{"event_id": "$r", "type": "m.room.redaction", "redacts": "$a", "content": {}}])")));
    QCOMPARE(room.canonicalID("$e"), std::nullopt);
}

void ChatRoomMessagesTests::missingEditRootsSkipsLoadedAndMalformed() {
    ChatRoom room = editedRoom();
    // $a is loaded and nodollar is not an event id, so two roots remain. The lists are compared in
    // order: $another, named by the edit at time 6, stands before $gone, named by the edit at time
    // 3.
    QCOMPARE(room.missingEditRoots(), QStringList({"$another", "$gone"}));
    // $old is the only edit that names $another, so redacting it takes that root off the list.
    room.ingest(eventsFrom(JSONValue::decode(
        R"([{"event_id": "$r", "type": "m.room.redaction", "redacts": "$old", "content": {}}])")));
    QCOMPARE(room.missingEditRoots(), QStringList({"$gone"}));
}

// A message with empty content counts as redacted even without a redaction event, and an id counts
// when a redaction names it although the message was never loaded. The target sits inside content
// here, while the other tests put it at the top level of the event, so both places have to be
// read.
void ChatRoomMessagesTests::wasRedacted() {
    ChatRoom room("!r:x");
    room.ingest(eventsFrom(JSONValue::decode(R"([
      {"event_id": "$a", "sender": "@u:x", "type": "m.room.message", "content": {"body": "甲"}},
      {"event_id": "$stripped", "sender": "@u:x", "type": "m.room.message", "content": {}},
      {"event_id": "$r", "type": "m.room.redaction", "content": {"redacts": "$unknown"}}
    ])")));
    QVERIFY(!room.wasRedacted("$a"));
    QVERIFY(room.wasRedacted("$stripped"));
    QVERIFY(room.wasRedacted("$unknown"));
}

void ChatRoomMessagesTests::cachedListKeepsRevisionUntilAnEventIsStored() {
    ChatRoom room = editedRoom();
    const auto revision = room.messageRevision();
    QVERIFY(revision);
    // Receipts and state are not stored events: same list, same revision.
    room.ingest(eventsFrom(JSONValue::decode(R"([
      {"type": "m.receipt", "content": {"$a": {"m.read": {"@v:x": {}}}}},
      {"type": "m.room.name", "state_key": "", "content": {"name": "新名"}},
      {"type": "m.room.message", "sender": "@u:x", "content": {"body": "无 id"}}
    ])")));
    // The third event is a message without an event id, and it too leaves the list as it was.
    QCOMPARE(room.messageRevision(), revision);
    // Storing $a again with the same content still gives a new revision, while the count stays at
    // six because events are kept by id.
    room.ingest(eventsFrom(JSONValue::decode(
        R"([{"event_id": "$a", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 1, "content": {"body": "甲"}}])")));
    QVERIFY(room.messageRevision() != revision);
    QCOMPARE(room.events().size(), 6);
}

void ChatRoomMessagesTests::assigningEventsDropsTheCache() {
    ChatRoom room = editedRoom();
    // Assigning events only drops the list: there is no revision until the next ingest, even an
    // empty one, builds the list again.
    room.setEvents({});
    QCOMPARE(room.messageRevision(), std::nullopt);
    room.ingest({});
    QVERIFY(room.messageRevision());
    QVERIFY(room.messages().isEmpty());
}

void ChatRoomMessagesTests::keepingTheNewestMatchesFullDerivation_data() {
    QTest::addColumn<QByteArray>("older");
    QTest::newRow("plain messages") << QByteArray(R"([
      {"event_id": "$o1", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 1, "content": {"body": "旧一"}}])");
    // The edit $oe has time 9, later than the events kept, but it belongs to $o1 from time 1 and
    // has to go with it. A cut by event time alone would keep it.
    QTest::newRow("edited and redacted older messages") << QByteArray(R"([
      {"event_id": "$o1", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 1, "content": {"body": "旧一"}},
      {"event_id": "$oe", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 9, "content": {"m.new_content": {"body": "旧改"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$o1"}}}])");
    // $stop refers to the kept message $run. Once it is cut away, $run must look as it does when
    // derived without the report.
    QTest::newRow("stop report among the older messages") << QByteArray(R"([
      {"event_id": "$stop", "sender": "@bot:x", "type": "m.room.message", "origin_server_ts": 2, "content": {"body": "已停止", "com.orvanta.execution": {"status": "stopped", "run_id": "r1", "message_id": "$run"}}}])");
}

// A room cut back to its newest messages shows what a derivation of the events kept gives.
void ChatRoomMessagesTests::keepingTheNewestMatchesFullDerivation() {
    QFETCH(QByteArray, older);
    // These six events make three displayed messages: $run, $a with its edit $e, and $c, since $r
    // redacts $b. That is the 3 passed to keepNewest below, while the map beside it still holds
    // all six events, the edit and the redaction included.
    const auto kept = eventsFrom(JSONValue::decode(R"([
      {"event_id": "$run", "sender": "@bot:x", "type": "m.room.message", "origin_server_ts": 3, "content": {"body": "进行中", "org.orvanta.run": {"version": "1", "run_id": "r1", "streaming": true, "blocks": []}}},
      {"event_id": "$a", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 4, "content": {"body": "甲"}},
      {"event_id": "$e", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 6, "content": {"m.new_content": {"body": "甲改"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$a"}}},
      {"event_id": "$b", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 5, "content": {"body": "乙"}},
      {"event_id": "$r", "sender": "@u:x", "type": "m.room.redaction", "origin_server_ts": 7, "redacts": "$b", "content": {}},
      {"event_id": "$c", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 8, "content": {"body": "丙"}}
    ])"));
    ChatRoom room("!r:x");
    room.ingest(eventsFrom(JSONValue::decode(older)) + kept);
    QHash<QString, MatrixEvent> events;
    for (const auto& event : kept)
        events.insert(*event.event_id, event);
    // Read before the cut, because the shortened list must carry a different revision; otherwise a
    // holder of the old revision could not tell that messages are gone.
    const auto revision = room.messageRevision();
    room.keepNewest(3, events);
    QVERIFY(room.messageRevision() != revision);
    QCOMPARE(room.events().size(), events.size());
    compareWithDerivation(room);
}

QTEST_GUILESS_MAIN(ChatRoomMessagesTests)
#include "ChatRoomMessagesTests.moc"
