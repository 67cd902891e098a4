#include "ConversationTests.h"

#include "Room/ChatRoom.h"
#include "RoomFixtures.h"

#include <QTest>

Q_DECLARE_METATYPE(JSONObject)

namespace {

JSONValue sorted(const QSet<QString>& set) {
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    JSONArray result;
    for (const auto& id : list)
        result.append(id);
    return result;
}

JSONValue describe(const ConversationRow& row, bool withInterval) {
    JSONObject result{{"id", row.id()}, {"eventIDs", sorted(row.eventIDs)}};
    JSONValue steps, status;
    if (row.process) {
        JSONArray ids;
        for (const auto& step : row.process->steps)
            ids.append(step.id);
        steps = ids;
        if (row.process->status)
            status = *row.process->status;
        if (withInterval)
            result.insert("interval", row.process->steps.last().data.value("step_interval_ms"));
    }
    result.insert("steps", steps);
    result.insert("status", status);
    return result;
}

JSONObject object(const char* json) {
    return *JSONValue::decode(QByteArray(json)).object();
}

} // namespace

void ConversationTests::conversation_data() {
    addFixtureRows("conversation.json");
}

void ConversationTests::conversation() {
    QFETCH(JSONObject, testCase);
    const ChatRoom room = roomFromMessages(testCase);
    const auto thread = testCase.value("thread").string();
    JSONArray actual;
    const JSONValue expectValue = testCase.value("expect");
    const JSONArray* expected = expectValue.array();
    const auto rows = room.conversation(stringSet(testCase.value("agents")), thread);
    for (qsizetype i = 0; i < rows.size(); ++i) {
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
    const auto rows = room.conversation({"@a:x"});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].id(), QStringLiteral("$n"));
    QCOMPARE(rows[0].message.body, QStringLiteral("答案"));
    QVERIFY(rows[0].processOrigin);
    QCOMPARE(rows[0].process->steps.size(), 1);
    QCOMPARE(sorted(rows[0].eventIDs), JSONValue(JSONArray{"$edit", "$n", "$p"}));
}

void ConversationTests::firstUnreadRow_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("expect"); // empty: none
    QTest::newRow("no marker") << ""
                               << "";
    QTest::newRow("marker on a folded step: next row") << "$t2"
                                                       << "$h";
    QTest::newRow("marker on the latest event") << "$h2"
                                                << "";
    QTest::newRow("marker not loaded") << "$gone"
                                       << "";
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
    if (!marker.isEmpty())
        room.fullyRead = marker;
    QCOMPARE(room.firstUnreadRow({"@a:x"}).value_or(QString()), expect);
}

QTEST_GUILESS_MAIN(ConversationTests)
