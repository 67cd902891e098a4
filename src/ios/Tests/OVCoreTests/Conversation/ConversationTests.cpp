/*
 * Checks how a room's messages become conversation rows, with an agent's progress steps folded
 * together, and where the first unread row lies. The cases of conversation() come from a fixture
 * file, while the other tests build small rooms from inline JSON. Helpers turn rows and messages
 * into JSON with sorted id sets, so that results can be compared as encoded bytes. The last test
 * holds the incremental path, appendedRows() after ingest(), against a second room that derives
 * the same events from scratch.
 */
#include "ConversationTests.h"

#include "Conversation/ConversationRow.h"
#include "Room/ChatRoom.h"
#include "RoomFixtures.h"

#include <QTest>

// Needed for the testCase column, which Qt Test keeps in a QVariant.
Q_DECLARE_METATYPE(JSONObject)

namespace {

// Sets have no dependable iteration order, so ids are sorted before they are compared. The list is
// taken by value, which leaves the caller's copy in its own order.
JSONValue sorted(QStringList list) {
    list.sort();
    JSONArray result;
    for (const auto& id : list)
        result.append(id);
    return result;
}

JSONValue sorted(const QSet<QString>& set) {
    return sorted(QStringList(set.cbegin(), set.cend()));
}

JSONValue sorted(const EventIDSet& set) {
    return sorted(set.values());
}

// Gives the short form the fixture expects: id, event ids, step ids and status. The step interval
// is added on request, and is read from the last step, so a row with a process must then have at
// least one step.
JSONValue describe(const ConversationRow& row, bool withInterval) {
    JSONObject result{{"id", row.id()}, {"eventIDs", sorted(row.eventIDs)}};
    // Both keep their default value when the row has no process, which tells such a row apart from
    // one whose process has an empty step list.
    JSONValue steps, status;
    if (row.process) {
        JSONArray ids;
        for (const auto& step : row.process->steps)
            ids.append(step.id);
        steps = ids;
        if (row.process->status)
            status = *row.process->status;
        if (withInterval)
            result.insert("interval", row.process->steps.last().data().value("step_interval_ms"));
    }
    result.insert("steps", steps);
    result.insert("status", status);
    return result;
}

// Covers the fields of a message that an incremental update could leave stale. JSON keys are
// strings and its numbers are doubles, hence the conversions of the timing keys and of both times.
JSONValue described(const ChatMessage& message) {
    JSONObject timing;
    for (auto it = message.recoveredTiming.cbegin(); it != message.recoveredTiming.cend(); ++it)
        timing.insert(QString::number(it.key()), it.value());
    return JSONObject{{"id", message.id},
                      {"sender", message.sender},
                      {"timestamp", double(message.timestamp)},
                      {"body", message.body},
                      {"latestID", message.latestID},
                      {"updatedAt", double(message.updatedAt)},
                      {"stopped", message.stopped},
                      {"timing", timing},
                      {"content", message.content}};
}

//! Everything a row holds, so that two derivations compare whole.
QByteArray described(const QList<ConversationRow>& rows) {
    JSONArray result;
    for (const ConversationRow& row : rows) {
        JSONObject entry{{"message", described(row.message)}, {"eventIDs", sorted(row.eventIDs)}};
        if (row.process) {
            JSONArray steps;
            for (const auto& step : row.process->steps)
                steps.append(JSONObject{{"id", step.id}, {"data", step.data()}});
            entry.insert("steps", steps);
            entry.insert("status",
                         row.process->status ? JSONValue(*row.process->status) : JSONValue());
        }
        // The key is left out when there is no origin, so two derivations also differ if just one
        // of them has set it.
        if (row.processOrigin)
            entry.insert("origin", described(*row.processOrigin));
        result.append(entry);
    }
    return JSONValue(result).encode();
}

QByteArray described(const ChatRoom::VisibleMessages& visible) {
    JSONArray messages;
    for (const ChatMessage& message : visible.messages)
        messages.append(described(message));
    JSONObject sources;
    // Each entry maps a key to a set of event ids, and the set is sorted for the same reason as in
    // the rows.
    for (auto it = visible.sources.cbegin(); it != visible.sources.cend(); ++it)
        sources.insert(it.key(), sorted(it.value()));
    return JSONValue(JSONObject{{"messages", messages}, {"sources", sources}}).encode();
}

// The literal has to be a JSON object, since the result is dereferenced without a check. Returning
// by value copies it out before the decoded temporary is destroyed.
JSONObject object(const char* json) {
    return *JSONValue::decode(QByteArray(json)).object();
}

} // namespace

void ConversationTests::conversation_data() {
    // The rows added here must fill a JSONObject column named testCase, because conversation()
    // fetches it under that name.
    addFixtureRows("conversation.json");
}

void ConversationTests::conversation() {
    QFETCH(JSONObject, testCase);
    const ChatRoom room = roomFromMessages(testCase);
    const auto thread = testCase.value("thread").string();
    JSONArray actual;
    // Kept in a named variable because expected points into it; a temporary would be gone by the
    // time the loop reads the array.
    const JSONValue expectValue = testCase.value("expect");
    const JSONArray* expected = expectValue.array();
    const auto rows = ::conversationRows(room, stringSet(testCase.value("agents")), thread);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The interval is compared just where the fixture lists one. The bound check matters when
        // more rows are derived than expected: the surplus then shows up as a failed comparison
        // below and not as a read past the end.
        const bool interval =
            i < expected->size() && expected->at(i).object()->contains("interval");
        actual.append(describe(rows[i], interval));
    }
    QCOMPARE(JSONValue(actual).encode(), testCase.value("expect").encode());
}

void ConversationTests::editedNoticeContinues() {
    // The runtime posts a progress notice, later edits it into the answer, and keeps reporting
    // progress of the same run: the steps fold into the edited row, which keeps its identity.
    ChatRoom room = roomFromMessages(object(R"({"messages": [
        {"id": "$n", "from": "@a:x", "ts": 1, "content": {"msgtype": "m.notice", "body": "处理中", "org.orvanta.progress_only": true, "org.orvanta.run_id": "qwenpaw:1"}},
        {"id": "$edit", "from": "@a:x", "ts": 2, "content": {"msgtype": "m.text", "body": "* 答案", "m.new_content": {"msgtype": "m.text", "body": "答案", "org.orvanta.run_id": "qwenpaw:1"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$n"}}},
        {"id": "$p", "from": "@a:x", "ts": 3, "content": {"msgtype": "m.notice", "body": "步骤", "org.orvanta.progress_only": true, "org.orvanta.run": {"version": "1", "run_id": "qwenpaw:1", "blocks": [{"type": "tool_call", "tool_call_id": "a"}]}}}]})"));
    // All three events end in one row: $edit replaces the body of $n, and $p joins through the
    // shared run id even though it arrives after the edit.
    const auto rows = ::conversationRows(room, {"@a:x"});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].id(), QStringLiteral("$n"));
    QCOMPARE(rows[0].message.body, QStringLiteral("答案"));
    QVERIFY(rows[0].processOrigin);
    // Of the three events $p alone carries a tool_call block, which accounts for the single step.
    QCOMPARE(rows[0].process->steps.size(), 1);
    QCOMPARE(sorted(rows[0].eventIDs), JSONValue(JSONArray{"$edit", "$n", "$p"}));
}

// The ids refer to the room built in firstUnreadRow(). Its rows are $t1 with $t2 folded in, then
// $h, $t3 and $h2.
void ConversationTests::firstUnreadRow_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("expect"); // empty: none
    QTest::newRow("no marker") << ""
                               << "";
    // $t2 is not a row of its own. The marker is found among the event ids of the $t1 row, so the
    // next row, $h, is the first unread one.
    QTest::newRow("marker on a folded step: next row") << "$t2"
                                                       << "$h";
    QTest::newRow("marker on the latest event") << "$h2"
                                                << "";
    // A marker that matches no loaded event yields no row, and does not fall back to the first
    // one.
    QTest::newRow("marker not loaded") << "$gone"
                                       << "";
    // $t3 has the same run id as $t1 but comes after a human message, so it starts a new row and
    // can be the answer here.
    QTest::newRow("marker on the human row") << "$h"
                                             << "$t3";
}

void ConversationTests::firstUnreadRow() {
    QFETCH(QString, marker);
    QFETCH(QString, expect);
    ChatRoom room = roomFromMessages(object(R"({"messages": [
        {"id": "$t1", "from": "@a:x", "ts": 1, "content": {"body": "s", "org.orvanta.run": {"version": "1", "run_id": "r", "blocks": [{"type": "tool_call", "tool_call_id": "a"}]}}},
        {"id": "$t2", "from": "@a:x", "ts": 2, "content": {"body": "s", "org.orvanta.run": {"version": "1", "run_id": "r", "blocks": [{"type": "tool_call", "tool_call_id": "b"}]}}},
        {"id": "$h", "from": "@me:x", "ts": 3, "content": {"body": "人"}},
        {"id": "$t3", "from": "@a:x", "ts": 4, "content": {"body": "s", "org.orvanta.run": {"version": "1", "run_id": "r", "blocks": [{"type": "tool_call", "tool_call_id": "c"}]}}},
        {"id": "$h2", "from": "@me:x", "ts": 5, "content": {"body": "人"}}]})"));
    // Leaves fullyRead untouched for the row without a marker, so the unset case is tested and not
    // an empty id.
    if (!marker.isEmpty())
        room.fullyRead = marker;
    // The leading :: is required: inside this class the plain name would find the test slot
    // itself. The same holds for appendedRows() further down.
    QCOMPARE(::firstUnreadRow(room, {"@a:x"}).value_or(QString()), expect);
}

void ConversationTests::appendedRows_data() {
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<QString>("thread");
    QTest::addColumn<bool>("separately");
    QTest::addColumn<int>("rows");
    const QByteArray text = R"({"msgtype": "m.text", "body": "好的"})";
    // Splices the pieces into JSON text. The id and sender are put in quotes, but content must
    // already be a complete JSON value.
    const auto one = [](const QByteArray& id, int ts, const QByteArray& from,
                        const QByteArray& content) {
        return R"({"id": ")" + id + R"(", "from": ")" + from + R"(", "ts": )" +
               QByteArray::number(ts) + R"(, "content": )" + content + "}";
    };
    const auto list = [](const QByteArrayList& entries) { return '[' + entries.join(',') + ']'; };
    // rows: how many the new messages add, or -1 when the rows must be derived again.
    QTest::newRow("a person's message") << list({one("$n", 20, "@p:x", text)}) << "" << false << 1;
    QTest::newRow("two at once") << list({one("$n", 20, "@p:x", text), one("$o", 21, "@q:x", text)})
                                 << "" << false << 2;
    // The same two messages as in the row above, but in two ingest() calls. The revision taken
    // beforehand is then two updates behind, and the rows must be derived again.
    QTest::newRow("one after the other")
        << list({one("$n", 20, "@p:x", text), one("$o", 21, "@q:x", text)}) << "" << true << -1;
    // An agent's message may continue a run and fold into an existing row, so it cannot simply be
    // put at the end.
    QTest::newRow("an agent's message") << list({one("$n", 20, "@a:x", text)}) << "" << false << -1;
    QTest::newRow("a person's message with a run")
        << list({one("$n", 20, "@p:x",
                     R"({"msgtype": "m.text", "body": "好", "org.orvanta.run_id": "r"})")})
        << "" << false << -1;
    // The edit targets $p1, whose row already exists and would have to change.
    QTest::newRow("an edit")
        << list({one(
               "$n", 20, "@p:x",
               R"({"msgtype": "m.text", "body": "* 改", "m.new_content": {"msgtype": "m.text", "body": "改"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$p1"}})")})
        << "" << false << -1;
    QTest::newRow("a stop")
        << list({one(
               "$n", 20, "@p:x",
               R"({"msgtype": "m.text", "body": "停", "com.orvanta.control": {"action": "stop", "run_id": "r"}})")})
        << "" << false << -1;
    QTest::newRow("an empty message")
        << list({one("$n", 20, "@p:x", R"({"msgtype": "m.text", "body": ""})")}) << "" << false
        << -1;
    // The room already reaches ts 6, so a message at ts 5 belongs before the last one and not at
    // the end.
    QTest::newRow("an older message") << list({one("$n", 5, "@p:x", text)}) << "" << false << -1;
    QTest::newRow("in the open thread")
        << list({one(
               "$n", 20, "@p:x",
               R"({"msgtype": "m.text", "body": "跟进", "m.relates_to": {"rel_type": "m.thread", "event_id": "$p1"}})")})
        << "$p1" << false << 1;
    // 0 differs from -1: the message adds no row to the open thread, yet the earlier rows stay
    // valid.
    QTest::newRow("outside the open thread")
        << list({one("$n", 20, "@p:x", text)}) << "$p1" << false << 0;
}

void ConversationTests::appendedRows() {
    QFETCH(QByteArray, added);
    QFETCH(QString, thread);
    QFETCH(bool, separately);
    QFETCH(int, rows);
    ChatRoom room = roomFromMessages(object(R"({"messages": [
        {"id": "$p1", "from": "@p:x", "ts": 1, "content": {"msgtype": "m.text", "body": "开始吧"}},
        {"id": "$t1", "from": "@a:x", "ts": 2, "content": {"body": "想", "org.orvanta.run": {"version": "1", "run_id": "r", "blocks": [{"type": "thinking", "text": "想"}]}}},
        {"id": "$t2", "from": "@a:x", "ts": 3, "content": {"msgtype": "m.text", "body": "完成", "org.orvanta.run": {"version": "1", "run_id": "r", "blocks": [{"type": "text", "text": "完成"}, {"type": "end", "kind": "completed"}]}}},
        {"id": "$x1", "from": "@a:x", "ts": 4, "content": {"msgtype": "m.notice", "body": "执行", "com.orvanta.execution": {"run_id": "r2", "status": "running"}}},
        {"id": "$r1", "from": "@p:x", "ts": 5, "content": {"msgtype": "m.text", "body": "话题", "m.relates_to": {"rel_type": "m.thread", "event_id": "$p1"}}},
        {"id": "$p2", "from": "@q:x", "ts": 6, "content": {"msgtype": "m.text", "body": "收到"}}]})"));
    const QSet<QString> agents{QStringLiteral("@a:x")};
    const std::optional<QString> open = thread.isEmpty() ? std::nullopt : std::optional(thread);
    // The revision and the earlier rows must both be taken before ingest(), as they are the
    // starting point that appendedRows() is asked to extend.
    const QUuid before = *room.messageRevision();
    const QList<ConversationRow> earlier = ::conversationRows(room, agents, open);
    // Called for its side effect: the room now holds derived visible messages, so the comparison
    // at the end tests how they are carried through ingest().
    room.visibleMessages(true);
    const QList<MatrixEvent> events = eventsFromMessages(JSONValue::decode(added));
    if (separately)
        for (const MatrixEvent& event : events)
            room.ingest({event});
    else
        room.ingest(events);

    // The reference: a new room given the same events in one go, with nothing kept from before.
    ChatRoom fresh(room.id);
    fresh.setEvents(room.events());
    const std::optional<QList<ConversationRow>> appended =
        ::appendedRows(room, before, agents, open);
    QCOMPARE(appended ? int(appended->size()) : -1, rows);
    // The old rows plus the appended ones must equal a full derivation, not merely match it in
    // number.
    if (appended)
        QCOMPARE(described(earlier + *appended),
                 described(::conversationRows(fresh, agents, open)));
    // The kept visible messages and their run facts grow the same way, or are derived again.
    QCOMPARE(described(::conversationRows(room, agents, open)),
             described(::conversationRows(fresh, agents, open)));
    // The true variant was derived before the new events came in, the false one was not, so both a
    // kept and a first derivation are compared.
    for (const bool mergeTools : {false, true})
        QCOMPARE(described(room.visibleMessages(mergeTools)),
                 described(fresh.visibleMessages(mergeTools)));
    QCOMPARE(room.latestEventID(), fresh.latestEventID());
}

QTEST_GUILESS_MAIN(ConversationTests)
