#include "VisibleMessagesTests.h"

#include "Room/ChatRoom.h"
#include "RoomFixtures.h"

#include <QTest>

Q_DECLARE_METATYPE(JSONObject)

namespace {

JSONValue ids(const QList<ChatMessage>& messages) {
    JSONArray result;
    for (const auto& m : messages)
        result.append(m.id);
    return result;
}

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
    JSONObject sources;
    for (auto it = merged.sources.cbegin(); it != merged.sources.cend(); ++it)
        sources.insert(it.key(), sorted(it.value()));
    QCOMPARE(JSONValue(sources), testCase.value("sources"));
    if (const auto* bodies = testCase.value("bodies").array()) {
        for (qsizetype i = 0; i < bodies->size(); ++i)
            QCOMPARE(merged.messages[i].body, *bodies->at(i).string());
        const auto& last = merged.messages.last();
        QCOMPARE(last.blocks().size(), 1);
        QCOMPARE(last.blocks()[0].value("text"), JSONValue(last.body));
        QCOMPARE(last.content.value("body"), JSONValue(last.body));
    }
}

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

QTEST_GUILESS_MAIN(VisibleMessagesTests)
