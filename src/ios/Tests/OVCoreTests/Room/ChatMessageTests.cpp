/*
 * Checks what a single message or event yields from its JSON content: reply and thread ids, run
 * data, the streaming state, recovered tool times and the text to show. The helper builds a
 * message straight from a JSON string, so no room is involved. Where a slot has a partner ending
 * in _data, Qt Test calls the partner first to fill a table and then runs the slot once for each
 * row, with QFETCH reading the columns by name.
 */
#include "Room/ChatMessage.h"
#include "JSON/JSONDecoding.h"

#include <QTest>

namespace {

// Both times are 1000, so the message counts as never edited until a test sets updatedAt. The
// content must decode to a JSON object, as the result is dereferenced at once.
ChatMessage message(const QByteArray& content, const QString& sender = "@bot:x") {
    return {"$m", sender, 1000, {}, "$m", 1000, false, {}, *JSONValue::decode(content).object()};
}

} // namespace

// Declared apart from the bodies: moc cannot read JSON raw strings inside a class body.
class ChatMessageTests : public QObject {
    Q_OBJECT

private slots:
    void relations();
    void reminderPrefix_data();
    void reminderPrefix();
    void runID_data();
    void runID();
    void streaming_data();
    void streaming();
    void recoverToolTiming_data();
    void recoverToolTiming();
    void redundantRecipient();
    void hidingAssistantAddress_data();
    void hidingAssistantAddress();
};

void ChatMessageTests::relations() {
    // A thread message that also names $q: replyID and threadID report both ids, yet explicitReply
    // gives nothing, since the in-reply-to of a falling-back thread relation only serves clients
    // without threads.
    const auto reply = message(
        R"({"m.relates_to": {"rel_type": "m.thread", "event_id": "$root", "is_falling_back": true, "m.in_reply_to": {"event_id": "$q"}}})");
    QCOMPARE(reply.replyID(), QString("$q"));
    QCOMPARE(reply.threadID(), QString("$root"));
    QCOMPARE(explicitReply(reply.content), std::nullopt);
    // The id q lacks the leading dollar sign of an event id and gives no reply.
    QCOMPARE(explicitReply(
                 *JSONValue::decode(R"({"m.relates_to": {"m.in_reply_to": {"event_id": "q"}}})")
                      .object()),
             std::nullopt);
    // A rel_type that is not a string does not hide the reply, so $q still counts.
    QCOMPARE(explicitReply(
                 *JSONValue::decode(
                      R"({"m.relates_to": {"rel_type": 3, "m.in_reply_to": {"event_id": "$q"}}})")
                      .object()),
             QString("$q"));
    // The comparison is byte for byte, so it also fixes compact output, unescaped UTF-8 and the
    // key order: body before msgtype, m.new_content before m.relates_to.
    const auto edit = ChatMessage::editContent("$a", "新");
    QCOMPARE(
        JSONValue(edit).encode(),
        QByteArray(
            R"({"m.new_content":{"body":"新","msgtype":"m.text"},"m.relates_to":{"event_id":"$a","rel_type":"m.replace"}})"));
}

void ChatMessageTests::reminderPrefix_data() {
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("body");
    QTest::addColumn<std::optional<QString>>("prefix");
    // CRLF and a lone CR each count as one line break, so the body becomes three quoted lines. The
    // sender stands on the first only, and a blank line closes the quote.
    QTest::newRow("quoted") << "@bot:x"
                            << "第一行\r\n第二行\r第三行"
                            << std::optional<QString>("> <@bot:x> 第一行\n> 第二行\n> 第三行\n\n");
    QTest::newRow("sent by the recipient") << "@me:x"
                                           << "提醒" << std::optional<QString>();
    QTest::newRow("sender with a space") << "@bot x"
                                         << "提醒" << std::optional<QString>();
    // The emoji takes two UTF-16 units, at indexes 11999 and 12000. A cut after 12000 units would
    // keep only its first half, so the expected text stops at 11999 letters.
    const QString longBody = QString(11999, 'a') + QString::fromUtf8("😀") + "tail";
    QTest::newRow("cut without splitting a pair")
        << "@bot:x" << longBody
        << std::optional<QString>("> <@bot:x> " + QString(11999, 'a') + "\n\n");
}

// The content names @me:x as recipient and the prefix is asked for as that same user. In the row
// where @me:x is also the sender, the reminder goes to oneself and gets no prefix.
void ChatMessageTests::reminderPrefix() {
    QFETCH(QString, sender);
    QFETCH(QString, body);
    QFETCH(std::optional<QString>, prefix);
    MatrixEvent event{"$r", sender, "m.room.message", 1.0, {}, {}, {}, {}, {}};
    event.content = {{"msgtype", "m.text"},
                     {"body", body},
                     {"org.orvanta.assistant_reminder",
                      JSONObject{{"recipient", "@me:x"}, {"requestId", "q1"}}}};
    QCOMPARE(event.reminderPrefix("!r:x", "@me:x"), prefix);
}

void ChatMessageTests::runID_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<std::optional<QString>>("run");
    QTest::addColumn<int>("blocks");
    // The version is a number here and not a string: the run id is still read, but the one block
    // is not, hence 0.
    QTest::newRow("run content, number version")
        << QByteArray(R"({"org.orvanta.run": {"version": 1, "run_id": "r1", "blocks": [{}]}})")
        << std::optional<QString>("r1") << 0;
    // Of the four entries only the two objects count; the string and the null are dropped.
    QTest::newRow("mixed blocks")
        << QByteArray(
               R"({"org.orvanta.run": {"version": "1", "run_id": "r1", "blocks": [{"type": "text"}, "x", null, {"type": "end"}]}})")
        << std::optional<QString>("r1") << 2;
    // A run_id of the wrong type is treated as absent, so the flat key supplies r2.
    QTest::newRow("non-string run id falls through")
        << QByteArray(R"({"org.orvanta.run": {"run_id": 5}, "org.orvanta.run_id": "r2"})")
        << std::optional<QString>("r2") << 0;
    QTest::newRow("none") << QByteArray(R"({"body": "x"})") << std::optional<QString>() << 0;
}

void ChatMessageTests::runID() {
    QFETCH(QByteArray, content);
    QFETCH(std::optional<QString>, run);
    QFETCH(int, blocks);
    QCOMPARE(message(content).runID(), run);
    QCOMPARE(message(content).blocks().size(), blocks);
}

void ChatMessageTests::streaming_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("streaming");
    // A false flag does not settle the answer: the status is still consulted, and in_progress
    // means streaming.
    QTest::newRow("false flag, in-progress status")
        << QByteArray(R"({"org.orvanta.streaming": false, "status": "in_progress"})") << false
        << true;
    // The stopped mark on the message wins over a true flag in its content.
    QTest::newRow("stopped") << QByteArray(R"({"org.orvanta.streaming": true})") << true << false;
    // For this key false still means streaming, while null in the next row counts as absent.
    QTest::newRow("live false") << QByteArray(R"({"org.matrix.msc4357.live": false})") << false
                                << true;
    QTest::newRow("live null") << QByteArray(R"({"org.matrix.msc4357.live": null})") << false
                               << false;
    // The prefixed status is taken first even when it is not a string, so the 1 hides the plain
    // status and the message is not streaming.
    QTest::newRow("own status shadows status")
        << QByteArray(R"({"org.orvanta.status": 1, "status": "streaming"})") << false << false;
    QTest::newRow("m.streaming") << QByteArray(R"({"m.streaming": true})") << false << true;
}

void ChatMessageTests::streaming() {
    QFETCH(QByteArray, content);
    QFETCH(bool, stopped);
    QFETCH(bool, streaming);
    auto m = message(content);
    m.stopped = stopped;
    QCOMPARE(m.streaming(), streaming);
}

void ChatMessageTests::recoverToolTiming_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<qint64>("updatedAt");
    QTest::addColumn<QByteArray>("expected");
    // In this first content the call x is block 0, while in the message under test it is block 1,
    // after a text. The expected key 1 is therefore the place in the current message, and the
    // match goes by tool call id, not by position.
    const QByteArray running =
        R"({"org.orvanta.run": {"version": "1", "run_id": "r1", "blocks": [{"type": "tool_call", "tool_call_id": "x", "status": "running"}]}})";
    // No times are recorded, so the message time 1000 serves as start and updatedAt 5000 as
    // finish, marked as estimated.
    QTest::newRow("estimated from message times")
        << running << qint64(5000)
        << QByteArray(R"({"1":{"finished_at":5000,"started_at":1000,"timing_estimated":true}})");
    // updatedAt equals the message time, so there is no span to estimate from.
    QTest::newRow("never edited") << running << qint64(1000) << QByteArray("{}");
    // Recorded times win over the estimate, and only the two times are copied: extra is left out
    // and no estimate mark is set.
    QTest::newRow("copied times")
        << QByteArray(
               R"({"org.orvanta.run": {"version": "1", "run_id": "r1", "blocks": [{"type": "tool_call", "tool_call_id": "x", "status": "succeeded", "started_at": 1100, "finished_at": 1200, "extra": 1}]}})")
        << qint64(5000) << QByteArray(R"({"1":{"finished_at":1200,"started_at":1100}})");
    QTest::newRow("other run") << QByteArray(running).replace("\"r1\"", "\"r2\"") << qint64(5000)
                               << QByteArray("{}");
    QTest::newRow("other version")
        << QByteArray(running).replace("\"1\", \"run_id\"", "\"2\", \"run_id\"") << qint64(5000)
        << QByteArray("{}");
}

// The message holds the finished state of run r1, the event its first content. Call y has no
// counterpart in that first content, so no row expects an entry for block 2.
void ChatMessageTests::recoverToolTiming() {
    QFETCH(QByteArray, first);
    QFETCH(qint64, updatedAt);
    QFETCH(QByteArray, expected);
    auto m = message(R"({"org.orvanta.run": {"version": "1", "run_id": "r1", "blocks": [
        {"type": "text", "text": "好"},
        {"type": "tool_call", "tool_call_id": "x", "status": "succeeded"},
        {"type": "tool_call", "tool_call_id": "y", "status": "succeeded"}]}})");
    m.updatedAt = updatedAt;
    MatrixEvent event{"$m", "@bot:x", "m.room.message", 1000.0, {}, {}, {}, {}, {}};
    event.content = *JSONValue::decode(first).object();
    m.recoverToolTiming(event);
    JSONObject timing;
    // Block numbers become string keys so that the whole map can be compared as one JSON text.
    for (auto it = m.recoveredTiming.cbegin(); it != m.recoveredTiming.cend(); ++it)
        timing.insert(QString::number(it.key()), it.value());
    QCOMPARE(JSONValue(timing).encode(), expected);
}

// The redundant recipient is the other side of a chat between two: the assistant for the user's
// own message, the user for the assistant's. A third sender, an empty assistant id or an assistant
// equal to the user leaves no such pair.
void ChatMessageTests::redundantRecipient() {
    const auto own = message("{}", "@me:x");
    QCOMPARE(own.redundantAssistantRecipient(QString("@me:x"), QString("@bot:x")),
             QString("@bot:x"));
    QCOMPARE(
        message("{}", "@bot:x").redundantAssistantRecipient(QString("@me:x"), QString("@bot:x")),
        QString("@me:x"));
    QCOMPARE(
        message("{}", "@third:x").redundantAssistantRecipient(QString("@me:x"), QString("@bot:x")),
        std::nullopt);
    QCOMPARE(own.redundantAssistantRecipient(QString("@me:x"), QString("")), std::nullopt);
    QCOMPARE(own.redundantAssistantRecipient(QString("@me:x"), QString("@me:x")), std::nullopt);
}

void ChatMessageTests::hidingAssistantAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("mentions");
    QTest::addColumn<QString>("shown");
    const QByteArray bot = R"(["@bot:x"])";
    QTest::newRow("full id, spaces and tabs") << "@bot:x  \t你好" << bot << "你好";
    QTest::newRow("localpart form") << "@bot 你好" << bot << "你好";
    // Two mentioned users share the localpart bot, so the short form is ambiguous and stays in the
    // text.
    QTest::newRow("localpart shared")
        << "@bot 你好" << QByteArray(R"(["@bot:x", "@bot:y"])") << "@bot 你好";
    // Removing the address would leave nothing to show, so the text stays whole, trailing spaces
    // included.
    QTest::newRow("address alone") << "@bot:x   " << bot << "@bot:x   ";
    // A line break after the address, unlike spaces and tabs, keeps the address in place.
    QTest::newRow("line break runs on") << "@bot:x\n你好" << bot << "@bot:x\n你好";
    QTest::newRow("not mentioned") << "@bot:x 你好" << QByteArray(R"(["@li:x"])") << "@bot:x 你好";
}

void ChatMessageTests::hidingAssistantAddress() {
    QFETCH(QString, text);
    QFETCH(QByteArray, mentions);
    QFETCH(QString, shown);
    const auto m = message("{\"m.mentions\": {\"user_ids\": " + mentions + "}}", "@me:x");
    QCOMPARE(m.hidingAssistantAddress(text, QString("@bot:x")), shown);
}

// Creates a QCoreApplication, so the tests run without a display. The class is defined in this
// source file, so the moc output has to be included below to supply its meta-object.
QTEST_GUILESS_MAIN(ChatMessageTests)
#include "ChatMessageTests.moc"
