/*
 * Decodes Matrix JSON into events, pages and sync replies and checks the values, the MatrixState
 * they are applied to, or the DecodingError thrown. In a sync reply a damaged event is skipped and
 * the rest applied, but a wrong shape around the events fails the whole reply, and so does an
 * event without content in a history page. Two further tables check that an encoded event decodes
 * to the same one, and when an event counts as the echo of something this user sent. Each table
 * comes from the _data slot that Qt Test runs before the test of the same name.
 */
#include "Room/MatrixEvent.h"
#include "Room/MatrixState.h"
#include "Room/SyncResponse.h"
#include "TestSupport.h"
#include "JSON/JSONDecoding.h"

#include <QTest>

// Declared apart from the bodies: moc cannot read JSON raw strings inside a class body.
class MatrixEventTests : public QObject {
    Q_OBJECT

private slots:
    void syncWithOnlyNextBatch();
    void syncReplyShapeStillFails_data();
    void syncReplyShapeStillFails();
    void malformedEventsAreSkippedAndTheRestApplied();
    void historyPageDecodesStrictly();
    void cacheFormRoundTrips_data();
    void cacheFormRoundTrips();
    void confirmsSend_data();
    void confirmsSend();
};

void MatrixEventTests::syncWithOnlyNextBatch() {
    const auto sync = decodeJSON<SyncResponse>(R"({"next_batch": "s1"})");
    QCOMPARE(sync.next_batch, QString("s1"));
    // Absent members must stay without a value; an empty object here would hide that the server
    // sent nothing.
    QVERIFY(!sync.rooms);
    QVERIFY(!sync.account_data);
    // Empty objects are enough: the left room still becomes a key of leave, and a timeline without
    // limited leaves it unset instead of false.
    const auto left = decodeJSON<SyncResponse>(
        R"({"next_batch": "s1", "rooms": {"leave": {"!a:x": {}}, "join": {"!b:x": {"timeline": {}}}}})");
    QCOMPARE(left.rooms->leave->keys(), QStringList{"!a:x"});
    QCOMPARE(left.rooms->join->value("!b:x").timeline->limited, std::nullopt);
}

void MatrixEventTests::syncReplyShapeStillFails_data() {
    QTest::addColumn<QByteArray>("json");
    // Each row breaks one thing outside the events, so no single event can be skipped to save the
    // reply. The count of 1.5 must be refused, not rounded.
    QTest::newRow("no next_batch") << QByteArray(R"({"rooms": {}})");
    QTest::newRow("rooms not an object") << QByteArray(R"({"next_batch": "s", "rooms": []})");
    QTest::newRow("timeline events not a list") << QByteArray(
        R"({"next_batch": "s", "rooms": {"join": {"!r:x": {"timeline": {"events": {}}}}}})");
    QTest::newRow("fractional notification count") << QByteArray(
        R"({"next_batch": "s", "rooms": {"join": {"!r:x": {"unread_notifications": {"notification_count": 1.5}}}}})");
}

void MatrixEventTests::syncReplyShapeStillFails() {
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(DecodingError, decodeJSON<SyncResponse>(json));
}

void MatrixEventTests::malformedEventsAreSkippedAndTheRestApplied() {
    const auto sync = decodeJSON<SyncResponse>(readFixture("sync-malformed-events.json"));
    MatrixState state;
    // The user id tells apply which membership events concern this user, so it affects the inviter
    // expected below.
    state.apply(sync, QString("@me:x"));
    QCOMPARE(state.nextBatch, QString("s2"));
    QCOMPARE(state.directRooms.value("@friend:x"), QStringList{"!dm:x"});
    QCOMPARE(state.inviters.value("!inv:x"), QString("@boss:x"));
    const ChatRoom& room = state.rooms.find("!r:x").value();
    QCOMPARE(room.name, QString("项目群"));
    // One message is left, and the receipt, the read marker and the cursor checked below all name
    // that same event.
    QCOMPARE(room.messages().size(), 1);
    QCOMPARE(room.messages().first().id, QString("$good"));
    QCOMPARE(room.receipts.value("@v:x"), QString("$good"));
    QCOMPARE(room.fullyRead, QString("$good"));
    QCOMPARE(room.historyCursors.value("$good"), QString("p1"));
}

void MatrixEventTests::historyPageDecodesStrictly() {
    // Type and content are enough for an event in a page: this one has no id, sender or timestamp
    // and still decodes. Without content the second page throws as a whole.
    const auto page = decodeJSON<MessagePage>(
        R"({"chunk": [{"type": "m.room.message", "content": {}}], "end": "t2"})");
    QCOMPARE(page.chunk->size(), 1);
    QVERIFY_THROWS_EXCEPTION(DecodingError,
                             decodeJSON<MessagePage>(R"({"chunk": [{"type": "m.room.message"}]})"));
}

void MatrixEventTests::cacheFormRoundTrips_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("bare") << QByteArray(R"({"type": "m.room.message", "content": {}})");
    // The half millisecond in the timestamp must survive, so the value may not be cut to a whole
    // number.
    QTest::newRow("redacted") << QByteArray(
        R"({"event_id": "$a", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 1700000000123.5,
            "content": {}, "room_id": "!r:x",
            "unsigned": {"redacted_because": {"type": "m.room.redaction", "content": {"reason": "误发"}}}})");
    // An empty state_key must be written back, as it differs from an absent one. The transaction
    // id stays the number 42, and the null inside the content list is kept.
    QTest::newRow("state and echo") << QByteArray(
        R"({"event_id": "$s", "type": "m.room.name", "state_key": "", "redacts": "$x",
            "content": {"name": "群", "n": [1, null, true]}, "unsigned": {"transaction_id": 42}})");
}

void MatrixEventTests::cacheFormRoundTrips() {
    QFETCH(QByteArray, json);
    const auto event = decodeJSON<MatrixEvent>(json);
    const JSONObject encoded = event.encode();
    // This check alone would miss a member that decoding drops, since both sides would then lack
    // it. The comparison with the parsed original below catches that.
    QCOMPARE(decodeValue<MatrixEvent>(encoded), event);
    // Written keys are exactly the given ones: absent members stay absent, no nulls appear.
    const auto original = *JSONValue::decode(json).object();
    QCOMPARE(encoded.keys(), original.keys());
    QCOMPARE(JSONValue(encoded), JSONValue(original));
}

void MatrixEventTests::confirmsSend_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("transaction");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("confirms");
    const QString txn = "6F9619FF-8B86-D011-B42D-00CF4FC964FF";
    // The id is pasted in as raw JSON, so a text brings its own quotes and a bare 12 becomes a
    // number. The extra part lands after the unsigned object, at the top level of the event, and
    // must start with a comma.
    const auto echo = [](const char* type, const char* id, const char* extra = "") {
        return QByteArray(R"({"event_id": "$e", "sender": "@me:x", "type": ")") + type +
               R"(", "content": {}, "unsigned": {"transaction_id": )" + id + "}" + extra + "}";
    };
    QTest::newRow("message echo") << echo("m.room.message",
                                          "\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\"")
                                  << txn << false << true;
    // The ids are compared exactly: the same id in lower case does not confirm a message.
    QTest::newRow("lower-cased message id")
        << echo("m.room.message", "\"6f9619ff-8b86-d011-b42d-00cf4fc964ff\"") << txn << false
        << false;
    // For a group send the expected id is derived: 6F9619FF-8B86-... loses its hyphens, is
    // lower-cased and gets the prefix orvanta_group_. The next row keeps the capitals and so does
    // not match.
    QTest::newRow("group echo") << echo("com.orvanta.group_control",
                                        "\"orvanta_group_6f9619ff8b86d011b42d00cf4fc964ff\"")
                                << txn << true << true;
    QTest::newRow("group echo keeping case")
        << echo("com.orvanta.group_control", "\"orvanta_group_6F9619FF8B86D011B42D00CF4FC964FF\"")
        << txn << true << false;
    QTest::newRow("group flag on a message")
        << echo("m.room.message", "\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\"") << txn << true
        << false;
    // The number 12 is not the text "12", and in the row below two empty ids do not confirm each
    // other although they are equal.
    QTest::newRow("numeric transaction id")
        << echo("m.room.message", "12") << "12" << false << false;
    QTest::newRow("empty transaction id") << echo("m.room.message", "\"\"") << "" << false << false;
    // An empty state_key already makes it a state event, which confirms nothing even with a
    // matching id.
    QTest::newRow("state event") << echo("m.room.message", "\"t1\"", R"(, "state_key": "")") << "t1"
                                 << false << false;
    // The room id is optional in an event. If present it must be the room asked about, which is
    // !r:x for every row.
    QTest::newRow("other room") << echo("m.room.message", "\"t1\"", R"(, "room_id": "!other:x")")
                                << "t1" << false << false;
    QTest::newRow("this room") << echo("m.room.message", "\"t1\"", R"(, "room_id": "!r:x")") << "t1"
                               << false << true;
    QTest::newRow("id without dollar")
        << QByteArray(
               R"({"event_id": "e", "sender": "@me:x", "type": "m.room.message", "content": {}, "unsigned": {"transaction_id": "t1"}})")
        << "t1" << false << false;
    QTest::newRow("someone else")
        << QByteArray(
               R"({"event_id": "$e", "sender": "@you:x", "type": "m.room.message", "content": {}, "unsigned": {"transaction_id": "t1"}})")
        << "t1" << false << false;
}

void MatrixEventTests::confirmsSend() {
    QFETCH(QByteArray, json);
    QFETCH(QString, transaction);
    QFETCH(bool, group);
    QFETCH(bool, confirms);
    QCOMPARE(decodeJSON<MatrixEvent>(json).confirmsSend(transaction, "!r:x", "@me:x", group),
             confirms);
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(MatrixEventTests)
#include "MatrixEventTests.moc"
