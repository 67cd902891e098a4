/*
 * Checks how a room works out who has read a message, which agents accepted a supplement, and
 * whether the user still waits for an assistant's reply. Each test loads events into a room, takes
 * the message in question from it and compares the computed answer with the expected one. The
 * reader cases come from a fixture file; the others are put together from JSON fragments, with the
 * table rows varying a single part of the event list.
 */
#include "Room/ChatRoom.h"
#include "RoomFixtures.h"
#include "JSON/JSONDecoding.h"

#include <QTest>

Q_DECLARE_METATYPE(JSONObject)

namespace {

QList<MatrixEvent> events(const char* json) {
    return eventsFrom(JSONValue::decode(json));
}

//! The message as displayed, or built from its stored event when the room no longer shows it.
ChatMessage messageOf(const ChatRoom& room, const QString& id) {
    for (const auto& message : room.messages()) {
        if (message.id == id)
            return message;
    }
    // An id that is not stored gives a default event here, so the message comes out with an empty
    // sender and content instead of failing. The one event time fills both the sent and the
    // updated time, as for a message never edited.
    const auto& event = room.events().value(id);
    const qint64 time = toMilliseconds(event.timestamp());
    return {id, event.sender.value_or(QString()), time, {}, id, time, false, {}, event.content};
}

// The control event $g addresses three agents. @a:x accepts, @b:x accepts and then rejects the
// same run, and @c:x stays silent, so each of the three statuses is met once.
const char* kSupplement = R"([
  {"event_id": "$g", "sender": "@me:x", "type": "com.orvanta.group_control", "origin_server_ts": 10, "content": {"version": 1, "action": "steer", "body": "补充", "targets": [
    {"agent_id": "@a:x", "run_id": "r1"}, {"agent_id": "@b:x", "run_id": "r2"}, {"agent_id": "@c:x", "run_id": "r3"}]}},
  {"event_id": "$k1", "sender": "@a:x", "type": "com.orvanta.group_control_ack", "content": {"version": 1, "status": "accepted", "request_event_id": "$g", "run_id": "r1"}},
  {"event_id": "$k2", "sender": "@b:x", "type": "com.orvanta.group_control_ack", "content": {"version": 1, "status": "accepted", "request_event_id": "$g", "run_id": "r2"}},
  {"event_id": "$k3", "sender": "@b:x", "type": "com.orvanta.group_control_ack", "content": {"version": 1, "status": "rejected", "request_event_id": "$g", "run_id": "r2", "reason": "run_ending"}}])";

} // namespace

// Declared apart from the bodies: moc cannot read JSON raw strings inside a class body.
class ChatRoomReadersTests : public QObject {
    Q_OBJECT

private slots:
    void readers_data();
    void readers();
    void supplementReceipts();
    void malformedTargetsGiveNoReceipts_data();
    void malformedTargetsGiveNoReceipts();
    void awaitingAssistantReply_data();
    void awaitingAssistantReply();
};

void ChatRoomReadersTests::readers_data() {
    addFixtureRows("readers.json");
}

void ChatRoomReadersTests::readers() {
    QFETCH(JSONObject, testCase);
    const ChatRoom room = roomFrom(testCase);
    const auto message = messageOf(room, *testCase.value("message").string());
    const auto readers = room.readers(message, stringSet(testCase.value("agents")),
                                      stringSet(testCase.value("humans")),
                                      *testCase.value("includeUnconfirmed").boolean());
    const auto expected = *testCase.value("expect").array();
    QStringList ids, expectedIDs;
    for (const auto& reader : readers)
        ids.append(reader.id);
    for (const auto& entry : expected)
        expectedIDs.append(*entry.object()->value("id").string());
    // Equal id lists also mean equal lengths, so the loop below can index both lists with one i.
    QCOMPARE(ids, expectedIDs);
    for (qsizetype i = 0; i < readers.size(); ++i) {
        const auto& want = *expected[i].object();
        if (want.contains("name"))
            QCOMPARE(readers[i].name, *want.value("name").string());
        if (want.contains("read"))
            QCOMPARE(readers[i].read, *want.value("read").boolean());
        // Unlike name and read, these two are compared for every reader. A fixture that leaves out
        // acceptedSupplement expects false, since an empty optional does not equal true.
        QCOMPARE(readers[i].receiptID, want.value("receiptID").string());
        QCOMPARE(readers[i].acceptedSupplement, want.value("acceptedSupplement").boolean() == true);
    }
}

void ChatRoomReadersTests::supplementReceipts() {
    using Kind = SupplementReceipt::Status::Kind;
    ChatRoom room("!r:x");
    room.ingest(events(kSupplement));
    // There is one receipt for each target, in the order of the targets, even for an agent that
    // has not answered.
    const auto receipts = room.supplementReceipts(messageOf(room, "$g"));
    QCOMPARE(receipts.size(), 3);
    QCOMPARE(receipts[0].id, QString("@a:x"));
    QCOMPARE(receipts[0].status, (SupplementReceipt::Status{Kind::accepted, std::nullopt}));
    QCOMPARE(receipts[0].receiptID, QString("$k1"));
    // Of the two answers from @b:x the rejection $k3 stands, with its reason, and the acceptance
    // $k2 no longer shows.
    QCOMPARE(receipts[1].status,
             (SupplementReceipt::Status{Kind::rejected, QString("run_ending")}));
    QCOMPARE(receipts[1].receiptID, QString("$k3"));
    QCOMPARE(receipts[2].status, (SupplementReceipt::Status{Kind::unconfirmed, std::nullopt}));
    QCOMPARE(receipts[2].receiptID, std::nullopt);
    // A redacted acknowledgement no longer counts.
    room.ingest(events(
        R"([{"event_id": "$r", "type": "m.room.redaction", "redacts": "$k1", "content": {}}])"));
    // $k1 was the only answer from @a:x, so its status falls back to unconfirmed. The message is
    // fetched again because the room has changed.
    QCOMPARE(room.supplementReceipts(messageOf(room, "$g"))[0].status.kind, Kind::unconfirmed);
}

// In the rows with two targets the first is well formed, so an empty result shows that one bad
// target voids the whole list and not just its own receipt.
void ChatRoomReadersTests::malformedTargetsGiveNoReceipts_data() {
    QTest::addColumn<QByteArray>("targets");
    QTest::newRow("same agent twice") << QByteArray(
        R"([{"agent_id": "@a:x", "run_id": "r1"}, {"agent_id": "@a:x", "run_id": "r2"}])");
    // @me:x sends the control event, so it cannot be one of its targets.
    QTest::newRow("the sender itself") << QByteArray(
        R"([{"agent_id": "@a:x", "run_id": "r1"}, {"agent_id": "@me:x", "run_id": "r2"}])");
    QTest::newRow("agent without server") << QByteArray(
        R"([{"agent_id": "@a:x", "run_id": "r1"}, {"agent_id": "@b", "run_id": "r2"}])");
    // The run id is two spaces: blanks alone count as no run id.
    QTest::newRow("blank run") << QByteArray(R"([{"agent_id": "@a:x", "run_id": "  "}])");
    QTest::newRow("empty") << QByteArray("[]");
}

void ChatRoomReadersTests::malformedTargetsGiveNoReceipts() {
    QFETCH(QByteArray, targets);
    ChatRoom room("!r:x");
    // The row supplies only the target list; the two braces after it close the content and the
    // event, the bracket the list of events.
    const QByteArray json =
        R"([{"event_id": "$g", "sender": "@me:x", "type": "com.orvanta.group_control", "content": {"version": 1, "action": "steer", "body": "补充", "targets": )" +
        targets + "}}]";
    room.ingest(eventsFrom(JSONValue::decode(json)));
    QVERIFY(room.supplementReceipts(messageOf(room, "$g")).isEmpty());
}

void ChatRoomReadersTests::awaitingAssistantReply_data() {
    QTest::addColumn<QByteArray>("later");
    QTest::addColumn<QByteArray>("receipt");
    QTest::addColumn<bool>("awaiting");
    const QByteArray read =
        R"({"event_id": "$s", "sender": "@bot:x", "type": "com.orvanta.session_receipt", "content": {"version": 1, "status": "read", "m.relates_to": {"rel_type": "com.orvanta.session_receipt", "event_id": "$q"}}})";
    const QByteArray received =
        QByteArray(read).replace("\"read\", \"m.relates", "\"received\", \"m.relates");
    // Wraps the given content in a bot message at time 50, later than the question at time 20.
    const auto reply = [](const char* content) {
        return QByteArray(
                   R"({"event_id": "$z", "sender": "@bot:x", "type": "m.room.message", "origin_server_ts": 50, "content": )") +
               content + "}";
    };
    // A read receipt without an answer is what counts as waiting; the next row shows that a
    // message merely received does not start the wait.
    QTest::newRow("read, no reply") << QByteArray() << read << true;
    QTest::newRow("only received") << QByteArray() << received << false;
    QTest::newRow("text reply ends the wait")
        << reply(R"({"msgtype": "m.text", "body": "好的"})") << read << false;
    // $q belongs to no thread, so an answer in thread $t does not end its wait.
    QTest::newRow("reply in another thread")
        << reply(
               R"({"msgtype": "m.text", "body": "好的", "m.relates_to": {"rel_type": "m.thread", "event_id": "$t"}})")
        << read << true;
    QTest::newRow("explicit reply to another message")
        << reply(
               R"({"msgtype": "m.text", "body": "好的", "m.relates_to": {"m.in_reply_to": {"event_id": "$other"}}})")
        << read << true;
    // An empty body alone is no answer. The next row has an empty body too, but its run id makes
    // it one, even as a notice.
    QTest::newRow("empty text without run data")
        << reply(R"({"msgtype": "m.text", "body": ""})") << read << true;
    QTest::newRow("run data ends the wait")
        << reply(R"({"msgtype": "m.notice", "body": "", "org.orvanta.run_id": "r"})") << read
        << false;
    // Time 1 puts this message before the question at 20, so it is the run id naming $q, and not
    // the order of messages, that ends the wait.
    QTest::newRow("execution answering the message")
        << QByteArray(
               R"({"event_id": "$y", "sender": "@bot:x", "type": "m.room.message", "origin_server_ts": 1, "content": {"body": "开始", "com.orvanta.execution": {"run_id": "$q"}}})")
        << read << false;
}

void ChatRoomReadersTests::awaitingAssistantReply() {
    QFETCH(QByteArray, later);
    QFETCH(QByteArray, receipt);
    QFETCH(bool, awaiting);
    QByteArray json =
        R"([{"event_id": "$q", "sender": "@me:x", "type": "m.room.message", "origin_server_ts": 20, "content": {"msgtype": "m.text", "body": "请帮忙"}}, )" +
        receipt;
    if (!later.isEmpty())
        json += ", " + later;
    json += "]";
    ChatRoom room("!r:x");
    room.ingest(eventsFrom(JSONValue::decode(json)));
    // This is a copy, so taking $y out below leaves the room's own list intact.
    auto messages = room.messages();
    // The execution case lies outside the given list: only the room's own messages show it.
    messages.removeIf([](const ChatMessage& m) { return m.id == "$y"; });
    const auto waiting = room.awaitingAssistantReply(messages, "@me:x", {"@bot:x"});
    QCOMPARE(waiting.has_value(), awaiting);
    if (waiting) {
        QCOMPARE(waiting->id, QString("$q"));
        // The question's time of 20 plus a wait of 30000 milliseconds gives 30020.
        QCOMPARE(waiting->assistantWaitDeadline(), qint64(30020));
    }
}

QTEST_GUILESS_MAIN(ChatRoomReadersTests)
#include "ChatRoomReadersTests.moc"
