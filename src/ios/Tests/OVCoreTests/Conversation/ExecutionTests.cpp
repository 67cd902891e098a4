/*
 * Checks how runs of agents are read from a room and how they are steered, stopped and queued
 * behind. Rooms are built from short JSON message lists by roomFromMessages(), while running()
 * supplies an Execution directly where the reading step is not under test. Several slots share
 * their name with the free function they test, so those calls are written with a leading :: to
 * reach the function and not the slot.
 */
#include "ExecutionTests.h"

#include "Conversation/Execution.h"
#include "Room/ChatRoom.h"
#include "RoomFixtures.h"

#include <QTest>

// Qt Test passes row values through the meta-type system, so JSONObject must be declared before it
// can be a column type for QFETCH.
Q_DECLARE_METATYPE(JSONObject)

namespace {

// The result of object() is dereferenced unchecked, so the text passed in must be a valid JSON
// object.
JSONObject object(const char* json) {
    return *JSONValue::decode(QByteArray(json)).object();
}

// Turns an Execution into JSON so it can be compared with a fixture's expected value. Unset
// optionals are written as a default JSONValue, which keeps their keys present.
JSONValue describe(const Execution& e) {
    return JSONObject{{"id", e.id()},
                      {"status", e.status},
                      {"group", e.group},
                      {"steer", e.steer},
                      {"stop", e.stop},
                      {"media", e.media},
                      {"messageRunID", e.messageRunID ? JSONValue(*e.messageRunID) : JSONValue()},
                      {"startedAt", e.startedAt ? JSONValue(*e.startedAt) : JSONValue()}};
}

// Builds a running execution that started at 100, a time the stop and queue tests depend on. Only
// a group run gets a message run id, for example "m-r1" for run r1. The values are positional, so
// they must follow the field order of Execution.
Execution running(const QString& agent, const QString& run, bool group = false) {
    return {agent,
            run,
            QStringLiteral("running"),
            group,
            true,
            true,
            false,
            group ? std::optional<QString>(QStringLiteral("m-") + run) : std::nullopt,
            100};
}

ChatRoom room(const char* json) {
    return roomFromMessages(object(json));
}

} // namespace

void ExecutionTests::latestExecutions_data() {
    addFixtureRows("executions.json");
}

void ExecutionTests::latestExecutions() {
    QFETCH(JSONObject, testCase);
    const ChatRoom chat = roomFromMessages(testCase);
    JSONArray actual;
    for (const auto& e : ::latestExecutions(chat, "@me:x", stringSet(testCase.value("agents"))))
        actual.append(describe(e));
    // Comparing encoded arrays also checks the order of the executions, not just their contents.
    QCOMPARE(JSONValue(actual).encode(), testCase.value("expect").encode());
    QVERIFY(::latestExecutions(ChatRoom("!e:x"), "@me:x", {"@a:x"}).isEmpty());
}

// Both messages carry the same capability and controller, so status is the only relevant
// difference. The id of the remaining run joins agent and run as "@b:x/B".
void ExecutionTests::runningOnly() {
    const ChatRoom chat = room(R"({"members": ["@me:x", "@a:x", "@b:x"], "messages": [
        {"id": "$1", "from": "@a:x", "ts": 1, "content": {"com.orvanta.execution": {"run_id": "A", "status": "completed", "capabilities": ["group_stop"], "message_run_id": "m", "controllers": ["@me:x"]}}},
        {"id": "$2", "from": "@b:x", "ts": 2, "content": {"com.orvanta.execution": {"run_id": "B", "status": "running", "capabilities": ["group_stop"], "message_run_id": "m", "controllers": ["@me:x"]}}}]})");
    const auto list = ::runningExecutions(chat, "@me:x", {"@a:x", "@b:x"});
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].id(), QStringLiteral("@b:x/B"));
}

void ExecutionTests::matches() {
    const Execution e = running("@a:x", "r1", true); // message run id "m-r1"
    ChatMessage m;
    m.sender = "@a:x";
    // Replaces only the content and keeps the sender, so the sender assigned last applies to each
    // call.
    const auto with = [&](const char* content) {
        m.content = object(content);
        return e.matches(m, "!room:x");
    };
    QVERIFY(with(R"({"org.orvanta.run_id": "m-r1"})"));
    // The run id may also be spelled as a composite that contains the room id and the run, here
    // !room:x and r1.
    QVERIFY(with(R"({"org.orvanta.run_id": "zudar:message:!room:x:r1"})"));
    QVERIFY(with(R"({"org.orvanta.run": {"run_id": "r1"}})"));
    QVERIFY(!with(R"({"org.orvanta.run_id": "r2"})"));
    // The run_id inside com.orvanta.execution decides the match, even though the
    // org.orvanta.run_id next to it names something else.
    QVERIFY(with(R"({"com.orvanta.execution": {"run_id": "r1"}, "org.orvanta.run_id": "x"})"));
    // A numeric run_id does not match, and the org.orvanta.run_id beside it is not used as a
    // fallback.
    QVERIFY(!with(R"({"com.orvanta.execution": {"run_id": 1}, "org.orvanta.run_id": "r1"})"));
    m.sender = "@b:x";
    QVERIFY(!with(R"({"org.orvanta.run_id": "r1"})"));
}

void ExecutionTests::controlContents() {
    // A direct run is addressed by agent and run alone, so the transaction id passed in does not
    // show up in the content.
    QCOMPARE(
        JSONValue(running("@a:x", "r1").control(true, "AB-cd")),
        JSONValue(object(
            R"({"com.orvanta.control": {"agent_id": "@a:x", "run_id": "r1", "action": "stop"}})")));
    // A group run uses a versioned content with a target list. Its transaction id loses the dashes
    // and is lowercased: "AB-cd-EF" becomes "abcdef".
    QCOMPARE(JSONValue(running("@a:x", "r1", true).control(false, "AB-cd-EF")),
             JSONValue(object(R"({"version": 1, "action": "steer", "transaction_id": "abcdef",
                                  "targets": [{"agent_id": "@a:x", "run_id": "r1"}]})")));
}

void ExecutionTests::stopRequest_data() {
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("status");
    QTest::addColumn<JSONObject>("events"); // {"messages": [...]}
    QTest::addColumn<QString>("pending");
    // StopRequest as an int: the rows expect 0 when no request counts, 1 while one is waiting and
    // 2 once it was rejected.
    QTest::addColumn<int>("expect");
    const auto none = object(R"({"messages": []})");
    // Sent at 100, exactly the start time set by running(). The bound is inclusive, so this stop
    // counts, while the one at 99 below belongs to the time before the run.
    const auto directStop = object(R"({"messages": [
        {"id": "$s", "from": "@me:x", "ts": 100, "content": {"com.orvanta.control": {"action": "stop", "agent_id": "@a:x", "run_id": "r1"}}}]})");
    const auto early = object(R"({"messages": [
        {"id": "$s", "from": "@me:x", "ts": 99, "content": {"com.orvanta.control": {"action": "stop", "agent_id": "@a:x", "run_id": "r1"}}}]})");
    // Version and targets are inserted as raw JSON text, which lets a row pass the number 1 or the
    // quoted string "1".
    const auto groupStop = [](const char* version, const char* targets) {
        return object(
            QByteArray(
                R"({"messages": [{"id": "$g", "from": "@me:x", "ts": 200, "type": "com.orvanta.group_control", "content": {"version": )") +
            version + R"(, "action": "stop", "targets": )" + targets + "}}]}");
    };
    const char* one = R"([{"agent_id": "@a:x", "run_id": "r1"}])";
    // A group stop followed by the agent's rejection, which refers to the request by its event id
    // $g. The JSON is left open so that a redaction of the acknowledgement $k can be appended
    // before the closing brackets.
    const auto acked = [&](bool redacted) {
        QByteArray json = R"({"messages": [
        {"id": "$g", "from": "@me:x", "ts": 200, "type": "com.orvanta.group_control", "content": {"version": 1, "action": "stop", "targets": [{"agent_id": "@a:x", "run_id": "r1"}]}},
        {"id": "$k", "from": "@a:x", "ts": 210, "type": "com.orvanta.group_control_ack", "content": {"version": 1, "request_event_id": "$g", "status": "rejected", "agent_id": "@a:x", "run_id": "r1"}})";
        if (redacted)
            json +=
                R"(, {"id": "$r", "from": "@a:x", "ts": 220, "type": "m.room.redaction", "content": {"redacts": "$k"}})";
        return object(json + "]}");
    };
    QTest::newRow("stopping waits") << false << "stopping" << none << "" << 1;
    // A finished run has nothing left to stop, so even a matching stop event is ignored.
    QTest::newRow("completed is none") << false << "completed" << directStop << "" << 0;
    QTest::newRow("no request") << false << "running" << none << "" << 0;
    QTest::newRow("direct stop at the start time") << false << "running" << directStop << "" << 1;
    QTest::newRow("stop before the start") << false << "running" << early << "" << 0;
    QTest::newRow("pending id") << false << "running" << none << "$p" << 1;
    // Once the pending id is found in the room, the stored event is judged in its place. $s was
    // sent at 99, before the start at 100, so nothing is pending.
    QTest::newRow("pending id already stored") << false << "running" << early << "$s" << 0;
    QTest::newRow("group stop, no ack") << true << "running" << groupStop("1", one) << "" << 1;
    QTest::newRow("group stop version string")
        << true << "running" << groupStop("\"1\"", one) << "" << 0;
    // A group stop naming a second agent does not count for this run, although the run is among
    // its targets.
    QTest::newRow("group stop two targets")
        << true << "running"
        << groupStop(
               "1",
               R"([{"agent_id": "@a:x", "run_id": "r1"}, {"agent_id": "@b:x", "run_id": "r1"}])")
        << "" << 0;
    QTest::newRow("rejected") << true << "running" << acked(false) << "" << 2;
    // A newer request that is not in the room yet outweighs the earlier rejection.
    QTest::newRow("rejected, but another pending")
        << true << "running" << acked(false) << "$p" << 1;
    // Without the redacted acknowledgement the group stop is unanswered again, so the state
    // returns to waiting.
    QTest::newRow("rejection redacted") << true << "running" << acked(true) << "" << 1;
}

void ExecutionTests::stopRequest() {
    QFETCH(bool, group);
    QFETCH(QString, status);
    QFETCH(JSONObject, events);
    QFETCH(QString, pending);
    QFETCH(int, expect);
    Execution e = running("@a:x", "r1", group);
    e.status = status;
    const ChatRoom chat = roomFromMessages(events);
    // Rows use an empty string for "no pending id", which has to become nullopt before the call.
    const auto pendingID = pending.isEmpty() ? std::nullopt : std::optional<QString>(pending);
    QCOMPARE(int(::stopRequest(chat, e, "@me:x", pendingID)), expect);
    // A running execution that cannot be stopped reports None whatever the events or the pending
    // id say. Rows with another status are left out of this check.
    e.stop = false;
    if (status == QStringLiteral("running"))
        QCOMPARE(::stopRequest(chat, e, "@me:x", pendingID), StopRequest::None);
}

void ExecutionTests::controlTarget() {
    ChatRoom chat = room(R"({"members": ["@me:x", "@a:x", "@b:x"], "messages": [
        {"id": "$q", "from": "@b:x", "ts": 1, "content": {"body": "x", "org.orvanta.run_id": "m-B"}}]})");
    const Execution a = running("@a:x", "A", true), b = running("@b:x", "B", true);
    const Execution direct = running("@c:x", "C");
    // Naming an agent without a listed run gives no target. There is no fallback to the other
    // runs, even with the last argument set.
    QVERIFY(!::controlTarget(chat, {a, b}, QStringLiteral("@z:x"), std::nullopt, true));
    QCOMPARE(::controlTarget(chat, {a, b}, QStringLiteral("@b:x"), std::nullopt, false), b);
    // With no agent or message named, the direct run is preferred to the group run.
    QCOMPARE(::controlTarget(chat, {a, direct}, std::nullopt, std::nullopt, false), direct);
    // $q was sent by @b:x with run id m-B, which is the message run id of b, so the message leads
    // to that run.
    QCOMPARE(::controlTarget(chat, {a, b}, std::nullopt, QStringLiteral("$q"), false), b);
    // A message id that leads to no run ends the search, just as an unknown agent does.
    QVERIFY(!::controlTarget(chat, {a, b}, std::nullopt, QStringLiteral("$nothing"), true));
    // Two group runs are ambiguous, and the last argument does not settle which one is meant.
    QVERIFY(!::controlTarget(chat, {a, b}, std::nullopt, std::nullopt, true));
    // A lone group run is not picked by itself while the room has a third member. The last
    // argument allows it.
    QVERIFY(!::controlTarget(chat, {a}, std::nullopt, std::nullopt, false));
    QCOMPARE(::controlTarget(chat, {a}, std::nullopt, std::nullopt, true), a);
    // With @b:x gone only the user and the agent remain, so the same call now finds the run
    // without the flag. This must come after the checks that need three members.
    chat.members.remove("@b:x");
    QCOMPARE(::controlTarget(chat, {a}, std::nullopt, std::nullopt, false), a);
}

void ExecutionTests::canQueue() {
    ChatRoom chat = room(R"({"members": ["@me:x", "@a:x"], "messages": []})");
    QVERIFY(::canQueue(chat, running("@a:x", "A"), "@me:x", std::nullopt));
    // For a group run, the agent named in the last argument has to be the one running.
    QVERIFY(::canQueue(chat, running("@a:x", "A", true), "@me:x", QStringLiteral("@a:x")));
    QVERIFY(!::canQueue(chat, running("@a:x", "A", true), "@me:x", QStringLiteral("@b:x")));
    chat.encrypted = true;
    QVERIFY(!::canQueue(chat, running("@a:x", "A"), "@me:x", std::nullopt));
    // Encryption is switched off again so that the added member is the only reason for the next
    // refusal.
    chat.encrypted = false;
    chat.members.insert("@b:x", "b");
    QVERIFY(!::canQueue(chat, running("@a:x", "A"), "@me:x", std::nullopt));
}

void ExecutionTests::queueRelease() {
    const ChatRoom chat = room(R"({"members": ["@me:x", "@a:x"], "messages": []})");
    Execution waited = running("@a:x", "A");
    Execution done = waited;
    done.status = "completed";
    QueueRelease release;
    // While the awaited run is still running, nothing is released and the release state must stay
    // usable for the next call.
    QVERIFY(!release.consume(waited, waited, chat, "@me:x", std::nullopt));
    QVERIFY(release.consume(done, waited, chat, "@me:x", std::nullopt));
    QCOMPARE(release.last, QStringLiteral("@a:x/A"));
    // The release remembers the run it was spent on, so the same finished run cannot release a
    // second message.
    QVERIFY(!release.consume(done, waited, chat, "@me:x", std::nullopt));

    Execution later = done;
    later.run = "B";
    later.startedAt = 100; // same start as the released run: not after it
    QVERIFY(!release.consume(later, waited, chat, "@me:x", std::nullopt));
    // Without a start time the run cannot be shown to follow the released one, so it is refused as
    // well.
    later.startedAt = std::nullopt;
    QVERIFY(!release.consume(later, waited, chat, "@me:x", std::nullopt));
    // 150 is after the released start of 100, so run B releases once more and moves lastStart
    // forward.
    later.startedAt = 150;
    QVERIFY(release.consume(later, waited, chat, "@me:x", std::nullopt));
    QCOMPARE(release.lastStart, 150);

    // A fresh object for the overload without a room, because the run A is already spent in the
    // first one.
    QueueRelease direct;
    QVERIFY(direct.consume(done, "@a:x"));
    QVERIFY(!direct.consume(done, "@a:x"));
    QVERIFY(!direct.consume(std::nullopt, "@a:x"));
    Execution group = done;
    group.group = true;
    // The new run id rules out the repeat check as the reason for refusal, which leaves the group
    // flag.
    group.run = "G";
    QVERIFY(!direct.consume(group, "@a:x"));
}

QTEST_GUILESS_MAIN(ExecutionTests)
