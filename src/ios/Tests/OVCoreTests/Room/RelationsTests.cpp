/*
 * Checks that the relation, run and transaction ids read from an event or message match its
 * content as it stands, after decoding and after writes, copies and moves. The main table holds
 * functions that change an event; each is applied to a freshly decoded one, which is read
 * directly, again once stored in a room, and in part through a message given the same content. The
 * remaining tests cover an edited message, objects that were moved from, and which replies count
 * as explicit.
 */
#include "RelationsTests.h"

#include "Room/ChatMessage.h"
#include "Room/ChatRoom.h"
#include "JSON/JSONDecoding.h"

#include <QTest>

#include <functional>

namespace {

// A thread reply of a run that answers "$q": every relation present at once.
const QByteArray kEvent =
    R"({"event_id": "$e", "sender": "@a:x", "type": "m.room.message", "origin_server_ts": 5,
        "content": {"msgtype": "m.text", "body": "b",
                    "m.relates_to": {"rel_type": "m.thread", "event_id": "$root",
                                     "m.in_reply_to": {"event_id": "$q"}},
                    "org.orvanta.run": {"version": "1", "run_id": "r1"}}})";

using Write = std::function<void(MatrixEvent&)>;

// A missing id is written as "-", so that the five ids of a row keep their places.
QString text(const std::optional<QString>& value) {
    return value.value_or(QStringLiteral("-"));
}

//! Replacement, thread, reply, run and transaction as the event and its message read them.
QStringList readEvent(const MatrixEvent& event) {
    // The null pointer means that no edit is laid over the event.
    const ChatMessage message = ChatMessage::shown(event, nullptr);
    return {text(event.replacementID()), text(message.threadID()), text(message.replyID()),
            text(message.runID()), text(event.transactionID())};
}

JSONObject replacing(const QString& id) {
    return {{"rel_type", "m.replace"}, {"event_id", id}};
}

} // namespace

// Lets a table column carry a function. The macro has to stand outside every namespace, which is
// why it follows the helpers.
Q_DECLARE_METATYPE(Write)

void RelationsTests::readRightAfterEachWrite_data() {
    const Write none = [](MatrixEvent&) {};
    const Write redact = [](MatrixEvent& e) {
        e.content = {};
        e.unsignedData = MatrixEvent::Unsigned{{}, JSONValue(JSONObject{{"type", "x"}})};
    };
    const Write removeRelation = [](MatrixEvent& e) { e.content.remove("m.relates_to"); };
    const Write makeEdit = [](MatrixEvent& e) {
        e.content.insert("m.relates_to", replacing("$o"));
    };
    // Writes through the reference from operator[] instead of calling insert, so a change made
    // this way must be noticed too.
    const Write changeRun = [](MatrixEvent& e) {
        e.content["org.orvanta.run"] = JSONObject{{"run_id", "r2"}};
    };
    // The new content names its run by the plain key org.orvanta.run_id and not by an object, and
    // that form must be read as well.
    const Write takeOther = [](MatrixEvent& e) {
        e.content = decodeJSON<MatrixEvent>(R"({"type": "m.room.message", "content":
            {"m.relates_to": {"rel_type": "m.replace", "event_id": "$p"}, "org.orvanta.run_id": "f"}})")
                        .content;
    };
    const Write echo = [](MatrixEvent& e) {
        e.unsignedData = MatrixEvent::Unsigned{JSONValue("t1"), {}};
    };
    const Write roundTrip = [](MatrixEvent& e) { e = decodeValue<MatrixEvent>(e.encode()); };
    // Nothing here but the id and type comes from the decoded event, so the relation has to be
    // found in content that was assigned by hand.
    const Write byHand = [](MatrixEvent& e) {
        MatrixEvent built;
        built.event_id = e.event_id;
        built.type = e.type;
        built.content = {{"m.relates_to", replacing("$h")}};
        e = built;
    };
    const Write state = [](MatrixEvent& e) {
        e = decodeJSON<MatrixEvent>(R"({"event_id": "$e", "type": "m.room.message", "state_key": "",
            "content": {"m.relates_to": {"rel_type": "m.replace", "event_id": "$s"}}})");
    };
    QTest::addColumn<Write>("write");
    // Replacement, thread, reply, run and transaction; "-" where there is none.
    QTest::addColumn<QStringList>("expected");
    // The expected ids are split at single spaces, so an id in these rows must not contain one.
    const auto row = [](const char* name, const Write& write, const char* read) {
        QTest::newRow(name) << write << QString::fromUtf8(read).split(u' ');
    };
    row("as decoded", none, "- $root $q r1 -");
    row("redacted: content emptied", redact, "- - - - -");
    // The run stays r1 because it lies beside m.relates_to in the content, not within it. Thread
    // and reply lie within it and go together.
    row("relation removed in place", removeRelation, "- - - r1 -");
    row("made an edit in place", makeEdit, "$o - - r1 -");
    row("run changed through a member", changeRun, "- $root $q r2 -");
    row("content of another event", takeOther, "$p - - f -");
    row("echoed with a transaction", echo, "- $root $q r1 t1");
    row("cache round trip", roundTrip, "- $root $q r1 -");
    row("built by hand", byHand, "$h - - - -");
    row("state event", state, "$s - - - -");
}

void RelationsTests::readRightAfterEachWrite() {
    QFETCH(Write, write);
    QFETCH(QStringList, expected);
    MatrixEvent event = decodeJSON<MatrixEvent>(kEvent);
    // A copy shares the content, as a room's copy of a decoded event does.
    const MatrixEvent kept = event;
    write(event);
    QCOMPARE(readEvent(event), expected);
    // Whatever the write did, the copy must still read as decoded; a "$o" or "r2" here would mean
    // the change reached it through the shared content.
    QCOMPARE(readEvent(kept), QStringList({"-", "$root", "$q", "r1", "-"}));
    // The same once a room stores it.
    ChatRoom room(QStringLiteral("!r:x"));
    room.ingest({event});
    // The lookup works for every row because each write leaves the event id at $e.
    QCOMPARE(readEvent(room.events().value("$e")), expected);
    // And a message whose own content is written the same way.
    ChatMessage message = ChatMessage::shown(decodeJSON<MatrixEvent>(kEvent), nullptr);
    MatrixEvent holder = decodeJSON<MatrixEvent>(kEvent);
    // The writes accept only events, so the message lends its content to a holder, which is
    // changed and then gives it back.
    holder.content = std::move(message.content);
    write(holder);
    message.content = std::move(holder.content);
    // Only three of the five are compared: the replacement and transaction ids are read from
    // events.
    QCOMPARE(text(message.threadID()), expected[1]);
    QCOMPARE(text(message.replyID()), expected[2]);
    QCOMPARE(text(message.runID()), expected[3]);
}

void RelationsTests::editedMessageKeepsTheFirstEventsRelation() {
    const auto first = decodeJSON<MatrixEvent>(kEvent);
    const auto edit = decodeJSON<MatrixEvent>(
        R"({"event_id": "$x", "sender": "@a:x", "type": "m.room.message", "origin_server_ts": 6,
            "content": {"m.relates_to": {"rel_type": "m.replace", "event_id": "$e"},
                        "m.new_content": {"body": "新", "org.orvanta.run_id": "r9",
                                          "m.relates_to": {"rel_type": "m.replace", "event_id": "$z"}}}})");
    // The relation beside m.new_content counts, not the one naming $z inside it.
    QCOMPARE(edit.replacementID(), QString("$e"));
    const ChatMessage message = ChatMessage::shown(first, &edit);
    // Thread and reply come from the first event, while the run changes from r1 to r9 and the body
    // to 新, both taken from the edit's new content.
    QCOMPARE(message.threadID(), QString("$root"));
    QCOMPARE(message.replyID(), QString("$q"));
    QCOMPARE(message.runID(), QString("r9"));
    QCOMPARE(message.body, QString("新"));
}

void RelationsTests::movedFromEventRelatesToNothing() {
    MatrixEvent event = decodeJSON<MatrixEvent>(kEvent);
    event.content.insert("redacts", "$r");
    // Called after the last write and before the move, so the checks below also cover an event
    // that has gone through this call.
    event.keepRelations();
    const MatrixEvent taken = std::move(event);
    QCOMPARE(taken.redactedID(), QString("$r"));
    // What is left behind reads as having no content, never what was moved away.
    QVERIFY(event.content.isEmpty());
    // The ids must vanish along with the content; $r may be read only from the event that received
    // it.
    QCOMPARE(event.redactedID(), std::nullopt);
    ChatMessage message = ChatMessage::shown(taken, nullptr);
    const ChatMessage moved = std::move(message);
    QCOMPARE(moved.threadID(), QString("$root"));
    QVERIFY(message.content.isEmpty());
    QCOMPARE(message.threadID(), std::nullopt);
    QCOMPARE(message.runID(), std::nullopt);
}

void RelationsTests::explicitReply_data() {
    QTest::addColumn<QByteArray>("relation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain reply") << QByteArray(R"({"m.in_reply_to": {"event_id": "$q"}})") << "$q";
    QTest::newRow("thread reply")
        << QByteArray(
               R"({"rel_type": "m.thread", "event_id": "$t", "m.in_reply_to": {"event_id": "$q"}})")
        << "$q";
    // In Matrix, is_falling_back marks a reply that is there only for clients without threads, so
    // it is not one the sender chose.
    QTest::newRow("thread fallback")
        << QByteArray(R"({"rel_type": "m.thread", "event_id": "$t", "is_falling_back": true,
                         "m.in_reply_to": {"event_id": "$q"}})")
        << "-";
    // An edit does not count as a reply even if it carries m.in_reply_to.
    QTest::newRow("edit") << QByteArray(R"({"rel_type": "m.replace", "event_id": "$t",
                                            "m.in_reply_to": {"event_id": "$q"}})")
                          << "-";
    // The id must start with a dollar sign, and the row below shows that a number is not accepted
    // as an id.
    QTest::newRow("not an event id")
        << QByteArray(R"({"m.in_reply_to": {"event_id": "q"}})") << "-";
    QTest::newRow("not a text") << QByteArray(R"({"m.in_reply_to": {"event_id": 7}})") << "-";
}

void RelationsTests::explicitReply() {
    QFETCH(QByteArray, relation);
    QFETCH(QString, expected);
    const auto event = decodeJSON<MatrixEvent>(R"({"event_id": "$e", "type": "m.room.message",
        "content": {"body": "b", "m.relates_to": )" +
                                               relation + "}}");
    // The leading colons are needed: inside this class the plain name means the test method, which
    // hides the free function. The message must give the same answer as that function.
    QCOMPARE(text(::explicitReply(event.content)), expected);
    QCOMPARE(text(ChatMessage::shown(event, nullptr).explicitReplyID()), expected);
}

QTEST_GUILESS_MAIN(RelationsTests)
