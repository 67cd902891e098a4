/*
 * Checks the message list that a ChatRoom derives from its events. Fixture cases go through
 * roomFromMessages() and are compared as JSON with the expected ids, sources and bodies, with tool
 * merging on and off. A second test feeds one room event by event and compares it after each step
 * with a new room that got the same events at once. The last test checks which messages
 * lastDisplayMessage() passes over.
 */
#include "VisibleMessagesTests.h"

#include "Room/ChatRoom.h"
#include "RoomFixtures.h"
#include "JSON/JSONDecoding.h"

#include <QTest>

// Registers the type with Qt's metatype system, through which QFETCH takes the case out of its
// data column.
Q_DECLARE_METATYPE(JSONObject)

namespace {

// Keeps the list's order and returns JSON, so a wrong order fails against the fixture's array just
// as a wrong id does.
JSONValue ids(const QList<ChatMessage>& messages) {
    JSONArray result;
    for (const auto& m : messages)
        result.append(m.id);
    return result;
}

// Pairs id and body, so a message that keeps its id but changes its text still counts as a
// difference.
QStringList shown(const QList<ChatMessage>& messages) {
    QStringList result;
    for (const auto& m : messages)
        result.append(m.id + QLatin1Char(' ') + m.body);
    return result;
}

// A QSet has no stable order, so the ids are sorted first; a fixture must list its sources in the
// same ascending order to match.
JSONValue sorted(const QSet<QString>& set) {
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    JSONArray result;
    for (const auto& id : list)
        result.append(id);
    return result;
}

} // namespace

void VisibleMessagesTests::visibleMessages_data() {
    addFixtureRows("visible.json");
}

void VisibleMessagesTests::visibleMessages() {
    QFETCH(JSONObject, testCase);
    const ChatRoom room = roomFromMessages(testCase);
    const auto merged = room.visibleMessages(true);
    QCOMPARE(ids(merged.messages), testCase.value("merged"));
    QCOMPARE(ids(room.visibleMessages(false).messages), testCase.value("unmerged"));
    // Rebuilds the sources as a JSON object, from message id to sorted array, to compare the whole
    // map at once.
    JSONObject sources;
    for (auto it = merged.sources.cbegin(); it != merged.sources.cend(); ++it)
        sources.insert(it.key(), sorted(it.value()));
    QCOMPARE(JSONValue(sources), testCase.value("sources"));
    // Only cases with a "bodies" array get here. Bodies are matched by index, so a fixture may
    // list no more of them than there are merged messages, and needs at least one merged message
    // for last().
    if (const auto* bodies = testCase.value("bodies").array()) {
        for (qsizetype i = 0; i < bodies->size(); ++i)
            QCOMPARE(merged.messages[i].body, *bodies->at(i).string());
        // The last message holds its text in three places, the body, its single block and the
        // content, and they must agree.
        const auto& last = merged.messages.last();
        QCOMPARE(last.blocks().size(), 1);
        QCOMPARE(last.blocks()[0].value("text"), JSONValue(last.body));
        QCOMPARE(last.content.value("body"), JSONValue(last.body));
    }
}

// The visible messages kept between calls are those a fresh room of the same events derives,
// after an appended message, an edit, a redaction and a new run segment alike.
void VisibleMessagesTests::keptVisibleMessagesFollowEveryChange() {
    // The order matters: $d replaces $c and $f redacts $a, so both refer to events already
    // ingested, and $e continues run "r" of $b after another sender's message came between them.
    const QList<QByteArray> steps{
        R"({"event_id":"$a","sender":"@a:x","type":"m.room.message","origin_server_ts":1,"content":{"msgtype":"m.text","body":"一"}})",
        R"({"event_id":"$b","sender":"@bot:x","type":"m.room.message","origin_server_ts":2,"content":{"body":"想","org.orvanta.run":{"version":"1","run_id":"r","blocks":[{"type":"thinking","text":"想"}]}}})",
        R"({"event_id":"$c","sender":"@a:x","type":"m.room.message","origin_server_ts":3,"content":{"msgtype":"m.text","body":"二"}})",
        R"({"event_id":"$d","sender":"@a:x","type":"m.room.message","origin_server_ts":4,"content":{"msgtype":"m.text","body":"* 改","m.new_content":{"msgtype":"m.text","body":"改"},"m.relates_to":{"rel_type":"m.replace","event_id":"$c"}}})",
        R"({"event_id":"$e","sender":"@bot:x","type":"m.room.message","origin_server_ts":5,"content":{"body":"完成","org.orvanta.run":{"version":"1","run_id":"r","blocks":[{"type":"text","text":"完成"},{"type":"end","kind":"completed"}]}}})",
        R"({"event_id":"$f","sender":"@a:x","type":"m.room.redaction","redacts":"$a","origin_server_ts":6,"content":{}})"};
    ChatRoom kept(QStringLiteral("!r:x"));
    QList<MatrixEvent> all;
    for (const QByteArray& step : steps) {
        const auto event = decodeJSON<MatrixEvent>(step);
        // One event at a time, with reads in between, so a result kept from the previous round
        // would show up as stale here.
        kept.ingest({event});
        all.append(event);
        ChatRoom fresh(QStringLiteral("!r:x"));
        fresh.ingest(all);
        // Asking for both modes in each round would also reveal a result kept for one mode being
        // returned for the other.
        for (const bool mergeTools : {false, true}) {
            QCOMPARE(shown(kept.visibleMessages(mergeTools).messages),
                     shown(fresh.visibleMessages(mergeTools).messages));
            QCOMPARE(kept.visibleMessages(mergeTools).sources,
                     fresh.visibleMessages(mergeTools).sources);
        }
        // Copied after the reads above, so the copy starts from whatever the room holds by then.
        const ChatRoom copy = kept;
        QCOMPARE(shown(copy.timeline()), shown(fresh.timeline()));
    }
}

// The two later messages, one marked progress-only and one carrying an execution state, are passed
// over, so the oldest, $plain, is the answer. A room with nothing but a state message has none.
void VisibleMessagesTests::lastDisplayMessage() {
    const ChatRoom room = roomFromMessages(*JSONValue::decode(R"({"messages": [
        {"id": "$plain", "from": "@a:x", "ts": 1, "content": {"msgtype": "m.text", "body": "你好"}},
        {"id": "$progress", "from": "@a:x", "ts": 2, "content": {"msgtype": "m.notice", "body": "进度", "org.orvanta.progress_only": true}},
        {"id": "$state", "from": "@a:x", "ts": 3, "content": {"body": "运行", "com.orvanta.execution": {"run_id": "r", "status": "running"}}}]})")
                                                .object());
    QCOMPARE(room.lastDisplayMessage()->id, QStringLiteral("$plain"));
    const ChatRoom states = roomFromMessages(*JSONValue::decode(R"({"messages": [
        {"id": "$state", "from": "@a:x", "ts": 3, "content": {"body": "运行", "com.orvanta.execution": {"run_id": "r", "status": "running"}}}]})")
                                                  .object());
    QVERIFY(!states.lastDisplayMessage());
}

// Generates a main() with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(VisibleMessagesTests)
