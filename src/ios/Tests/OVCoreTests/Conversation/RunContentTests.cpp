/*
 * Checks how message content is read as the record of an agent's run: whether it is streaming,
 * final or published, how it ended, which task it assigns and how its blocks become segments and
 * steps. Tests of message state and segments build a ChatMessage from JSON text, while tests of
 * merging, failure and timing work on RunProcess and its steps directly. The link between the two
 * is the step id: a later report with a known id is merged into the earlier step, both in a
 * process filled by hand and in one built from blocks.
 */
#include "RunContentTests.h"

#include "Room/ChatMessage.h"
#include "Room/RunContent.h"

#include <QTest>

// Lets QVariant hold a JSONObject, which the test tables need for their columns. It has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(JSONObject)

namespace {

// The text must be valid JSON with an object at the top. Expected values are built this way too,
// so comparisons are between parsed objects and do not depend on spacing.
JSONObject object(const char* json) {
    return *JSONValue::decode(QByteArray(json)).object();
}

// The body is set apart from the content and is not added to it, so a test can vary either one
// alone.
ChatMessage message(const char* content, const QString& body = QStringLiteral("答复")) {
    ChatMessage m;
    m.id = QStringLiteral("$m");
    m.sender = QStringLiteral("@agent:x");
    m.timestamp = 1000;
    m.updatedAt = 1000;
    m.latestID = m.id;
    m.body = body;
    m.content = object(content);
    return m;
}

// The default id makes successive calls describe the same step, which stepMerging relies on.
RunProcess::Step step(const char* data, const QString& id = QStringLiteral("s")) {
    return {id, object(data)};
}

} // namespace

// No row is both streaming and final, and each published row is also final.
void RunContentTests::accessors_data() {
    QTest::addColumn<JSONObject>("content");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<bool>("finalAnswer");
    QTest::addColumn<bool>("published");

    // A streaming flag of false does not settle the matter; the plain status is still read and
    // makes the message stream.
    QTest::newRow("false flag, status in_progress streams")
        << object(R"({"org.orvanta.streaming": false, "status": "in_progress"})") << "x" << true
        << false << false;
    // A live value of false still counts as streaming and only null, in the next row, does not, so
    // the value must not be read as a plain boolean.
    QTest::newRow("live false streams")
        << object(R"({"org.matrix.msc4357.live": false})") << "x" << true << false << false;
    QTest::newRow("live null does not")
        << object(R"({"org.matrix.msc4357.live": null})") << "x" << false << true << false;
    // The org.orvanta.status key takes precedence even when its value is not a string, so the
    // "streaming" in the plain status is not seen.
    QTest::newRow("non-string org status hides status")
        << object(R"({"org.orvanta.status": 1, "status": "streaming"})") << "x" << false << true
        << false;
    // A progress-only message is final here although it has no text block. The next row differs
    // only in its msgtype, m.notice, and is neither final nor published.
    QTest::newRow("progress reply to chat is final without text")
        << object(R"({"msgtype": "m.text", "org.orvanta.progress_only": true,
                      "org.orvanta.reply_txn": "matrix-reply:1",
                      "m.relates_to": {"m.in_reply_to": {"event_id": "$q"}}})")
        << "x" << false << true << true;
    QTest::newRow("same as notice is not final")
        << object(R"({"msgtype": "m.notice", "org.orvanta.progress_only": true,
                      "org.orvanta.reply_txn": "matrix-reply:1",
                      "m.relates_to": {"m.in_reply_to": {"event_id": "$q"}}})")
        << "x" << false << false << false;
    // A text block made of white space alone does not count as an answer.
    QTest::newRow("progress with blank text is not final")
        << object(R"({"msgtype": "m.text", "org.orvanta.progress_only": true,
                      "org.orvanta.run": {"version": "1", "blocks": [{"type": "text", "text": " \n "}]}})")
        << "x" << false << false << false;
    // Both kinds are known ends, so the run holds nothing but ends. In the next row "odd" is not a
    // known kind, its block counts as something else, and the message becomes final.
    QTest::newRow("only end blocks are not final")
        << object(R"({"org.orvanta.run": {"version": "1", "blocks": [
                      {"type": "end", "kind": "completed"}, {"type": "end", "kind": "failed"}]}})")
        << "x" << false << false << false;
    QTest::newRow("an end of another kind makes it final")
        << object(R"({"org.orvanta.run": {"version": "1", "blocks": [
                      {"type": "end", "kind": "completed"}, {"type": "end", "kind": "odd"}]}})")
        << "x" << false << true << false;
    QTest::newRow("published reply without blocks")
        << object(R"({"msgtype": "m.text", "org.orvanta.reply_txn": "task-reply:7"})") << "好"
        << false << true << true;
    // A quiet end leaves the reply published, while the cancelled end in the next row withdraws
    // that without making the reply any less final.
    QTest::newRow("reply with quiet end is published")
        << object(R"({"msgtype": "m.text", "org.orvanta.reply_txn": "task-reply:7",
                      "org.orvanta.run": {"version": "1", "blocks": [{"type": "text", "text": "a"},
                      {"type": "end", "kind": "quiet"}]}})")
        << "好" << false << true << true;
    QTest::newRow("reply with cancelled end is not published")
        << object(R"({"msgtype": "m.text", "org.orvanta.reply_txn": "task-reply:7",
                      "org.orvanta.run": {"version": "1", "blocks": [{"type": "text", "text": "a"},
                      {"type": "end", "kind": "cancelled"}]}})")
        << "好" << false << true << false;
    QTest::newRow("reply with attachment is not published")
        << object(
               R"({"msgtype": "m.text", "org.orvanta.reply_txn": "task-reply:7", "url": "mxc://a/b"})")
        << "好" << false << true << false;
    // The presence of the approval key is enough; its object is empty here.
    QTest::newRow("reply with approval is not published")
        << object(
               R"({"msgtype": "m.text", "org.orvanta.reply_txn": "task-reply:7", "org.orvanta.approval": {}})")
        << "好" << false << true << false;
}

void RunContentTests::accessors() {
    QFETCH(JSONObject, content);
    QFETCH(QString, body);
    QFETCH(bool, streaming);
    QFETCH(bool, finalAnswer);
    QFETCH(bool, published);
    // The helper takes JSON text, so the message starts with empty content and the row's parsed
    // object is put in afterwards.
    ChatMessage m = message("{}", body);
    m.content = content;
    QCOMPARE(m.streaming(), streaming);
    QCOMPARE(m.finalAnswer(), finalAnswer);
    QCOMPARE(m.publishedRunReply(), published);
    // Stopping overrides the content: even rows that were streaming or published a moment ago must
    // now report false.
    m.stopped = true;
    QVERIFY(!m.streaming());
    QVERIFY(!m.publishedRunReply());
}

void RunContentTests::runEnds_data() {
    QTest::addColumn<JSONObject>("block");
    QTest::addColumn<QString>("end"); // empty: none
    QTest::newRow("end completed")
        << object(R"({"type": "end", "kind": "completed"})") << "completed";
    // The kind is taken from the payload when the block has none of its own. A kind of the wrong
    // type, as in the numeric row below, still hides the payload.
    QTest::newRow("payload kind") << object(R"({"type": "end", "payload": {"kind": "quiet"}})")
                                  << "quiet";
    // An error block can name a failure but not a success, so "completed" counts only in a block
    // of type end.
    QTest::newRow("error completed is none")
        << object(R"({"type": "error", "kind": "completed"})") << "";
    QTest::newRow("error failed") << object(R"({"type": "error", "kind": "failed"})") << "failed";
    QTest::newRow("numeric kind hides payload")
        << object(R"({"type": "end", "kind": 1, "payload": {"kind": "completed"}})") << "";
    QTest::newRow("unknown kind") << object(R"({"type": "end", "kind": "done"})") << "";
    QTest::newRow("text block") << object(R"({"type": "text", "kind": "completed"})") << "";
}

void RunContentTests::runEnds() {
    QFETCH(JSONObject, block);
    QFETCH(QString, end);
    const auto actual = runEndOf(block);
    QCOMPARE(actual ? rawValue(*actual) : QString(), end);
}

void RunContentTests::assignment_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("task"); // empty: none
    // Mentions before the status word are skipped and the task id stops at the next space, giving
    // T-9 without the words after it.
    QTest::newRow("mentions then status") << "@a:x @b:x TASK_ASSIGNED: T-9 please start"
                                          << "T-9";
    QTest::newRow("status line break") << "TASK_COMPLETED:\nT-1"
                                       << "T-1";
    QTest::newRow("status alone") << "TASK_BLOCKED:"
                                  << "";
    QTest::newRow("bold form") << "You are assigned task **T-3**: build"
                               << "T-3";
    // In the bold form the colon after the id is required; without it the sentence is ordinary
    // text.
    QTest::newRow("bold without colon") << "You are assigned task **T-3** now"
                                        << "";
    QTest::newRow("lower-case prefix") << "task_assigned: T-1"
                                       << "";
}

void RunContentTests::assignment() {
    QFETCH(QString, body);
    QFETCH(QString, task);
    QCOMPARE(message("{}", body).assignment().value_or(QString()), task);
}

// A lone string is displayed without quotes, while an object becomes indented JSON that can be
// decoded back to an equal value.
void RunContentTests::displayKeepsSlashesAndSortsKeys() {
    QCOMPARE(JSONValue("a/b").display(), QStringLiteral("a/b"));
    // The input names b before a, so output in input order would fail the check on positions.
    const QString text = JSONValue(object(R"({"b": "x/y", "a": [1, 2.5]})")).display();
    QVERIFY(text.contains(QStringLiteral("\"x/y\"")));
    QVERIFY(text.indexOf(QStringLiteral("\"a\"")) < text.indexOf(QStringLiteral("\"b\"")));
    QVERIFY(text.contains(u'\n'));
    QCOMPARE(JSONValue::decode(text.toUtf8()), JSONValue(object(R"({"b": "x/y", "a": [1, 2.5]})")));
}

void RunContentTests::stepMerging() {
    RunProcess process;
    process.append(step(R"({"type": "tool_call", "status": "running", "arguments": "a"})"));
    // The second report has no type or arguments. Fields it carries replace the old ones and the
    // others stay, so one step holds both.
    process.append(step(R"({"status": "succeeded", "result": "r"})"));
    QCOMPARE(process.steps.size(), 1);
    QCOMPARE(
        process.steps[0].data(),
        object(R"({"type": "tool_call", "status": "succeeded", "arguments": "a", "result": "r"})"));
    QVERIFY(!process.steps[0].running());
    QCOMPARE(process.steps[0].status().value_or(QString()), QStringLiteral("succeeded"));
    // A finished step can still turn from succeeded to failed. The arguments stay as text in the
    // data, and arguments() parses that text into an object.
    process.append(step(R"({"status": "failed", "arguments": "{\"command\": \"ls\"}"})"));
    QVERIFY(process.steps[0].failed());
    QCOMPARE(process.steps[0].arguments(), object(R"({"command": "ls"})"));
    // A running report that arrives after the step has finished is out of date, so its arguments
    // must not replace the stored ones.
    process.append(step(R"({"status": "running", "arguments": "late"})"));
    QCOMPARE(process.steps[0].data().value("arguments"), JSONValue("{\"command\": \"ls\"}"));

    // A step without a status has not finished, so a later running report is taken over.
    RunProcess open;
    open.append(step(R"({"type": "tool_call"})"));
    open.append(step(R"({"status": "running"})"));
    QCOMPARE(open.steps[0].data().value("status"), JSONValue("running"));
    QVERIFY(open.steps[0].running());
}

// Runs of every length find the step a later report names, before and after its steps are
// indexed by id.
void RunContentTests::stepMergingInLongRuns_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("a few steps") << 3;
    // The step added after the loops brings this run from 15 to 16, so it crosses the threshold
    // between its own creation and the report that follows.
    QTest::newRow("one short of the index") << 15;
    QTest::newRow("indexed from its last step") << 16;
    QTest::newRow("a long run") << 200;
}

void RunContentTests::stepMergingInLongRuns() {
    QFETCH(int, length);
    RunProcess process;
    const auto id = [](int n) { return QStringLiteral("call:%1").arg(n); };
    for (int n = 0; n < length; ++n)
        process.append(step(R"({"type": "tool_call", "status": "running"})", id(n)));
    // Going back from the last step by twos mixes finished and running steps and looks ids up out
    // of order. With length 3, steps 2 and 0 succeed and step 1 stays running.
    for (int n = length - 1; n >= 0; n -= 2)
        process.append(step(R"({"status": "succeeded"})", id(n)));
    // A new id after all those merges must still be appended at the end, and the failure reported
    // next must find it there.
    process.append(step(R"({"type": "tool_call", "status": "running"})", id(length)));
    process.append(step(R"({"status": "failed"})", id(length)));
    QCOMPARE(process.steps.size(), length + 1);
    for (int n = 0; n <= length; ++n) {
        QCOMPARE(process.steps[n].id, id(n));
        // Merging must neither move nor duplicate a step, so id n is still at position n.
        QCOMPARE(process.indexOf(id(n)), std::optional<qsizetype>(n));
    }
    for (int n = 0; n < length; ++n)
        QCOMPARE(process.steps[n].running(), (length - 1 - n) % 2 == 1);
    QVERIFY(process.steps[length].failed());
    QCOMPARE(process.indexOf(id(length + 1)), std::nullopt);
}

void RunContentTests::failures_data() {
    QTest::addColumn<JSONObject>("data");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("reason");
    // An empty message is passed over and the code serves as the reason.
    QTest::newRow("error status, code fallback")
        << object(R"({"status": "error", "error": {"message": "", "code": "E42"}})") << true
        << "E42";
    QTest::newRow("error string") << object(R"({"status": "failed", "error": "boom"})") << true
                                  << "boom";
    // An error of an unusable type does not undo the failure; it only leaves it without a reason.
    QTest::newRow("error number") << object(R"({"status": "failed", "error": 5})") << true << "";
    QTest::newRow("result isError")
        << object(R"({"result": {"isError": true, "message": "m"}})") << true << "m";
    // The tool name matches whatever its case, and a result given as text is parsed as JSON before
    // "ok" and "reason" are read.
    QTest::newRow("receipt ok false")
        << object(
               R"({"tool_name": "TeamTarnwick.Task", "result": "{\"ok\": false, \"reason\": \"no\"}"})")
        << true << "no";
    QTest::newRow("receipt ok true")
        << object(R"({"tool_name": "teamtarnwick.task", "result": {"ok": true}})") << false << "";
    QTest::newRow("receipt isError")
        << object(R"({"tool_name": "mcp__teamtarnwick__message", "result": {"isError": true}})")
        << true << "";
    // A success status outweighs an error left in the data, so there is neither a failure nor a
    // reason.
    QTest::newRow("plain success")
        << object(R"({"status": "succeeded", "error": "old"})") << false << "";
}

void RunContentTests::failures() {
    QFETCH(JSONObject, data);
    QFETCH(bool, failed);
    QFETCH(QString, reason);
    const RunProcess::Step s{QStringLiteral("s"), data};
    QCOMPARE(s.failed(), failed);
    QCOMPARE(s.failureReason().value_or(QString()), reason);
}

void RunContentTests::thoughtInterval_data() {
    QTest::addColumn<QList<JSONObject>>("steps");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("interval"); // -1: none
    // The interval runs from the finish of the last call, so time 3500 gives 3500 - 2000 = 1500.
    // Measured from started_at it would be 2500.
    const auto call = object(R"({"type": "tool_call", "started_at": 1000, "finished_at": 2000})");
    QTest::newRow("after the call") << QList<JSONObject>{call} << 3500.0 << 1500.0;
    // A gap of zero gives no interval rather than one of length 0.
    QTest::newRow("at the finish") << QList<JSONObject>{call} << 2000.0 << -1.0;
    // The last call in the list must also be the last to finish. Here an earlier one ended at
    // 2500, after 2000, so the thinking time cannot be told.
    QTest::newRow("earlier call ran later")
        << QList<JSONObject>{object(R"({"type": "tool_call", "finished_at": 2500})"), call}
        << 3500.0 << -1.0;
    // An earlier call that is still pending has no finish to compare, which also rules out an
    // interval.
    QTest::newRow("earlier call pending")
        << QList<JSONObject>{object(R"({"type": "tool_call", "status": "pending"})"), call}
        << 3500.0 << -1.0;
    // Only a tool call in last place can start an interval; an earlier finished call is not
    // searched for.
    QTest::newRow("last is thinking")
        << QList<JSONObject>{call, object(R"({"type": "thinking"})")} << 3500.0 << -1.0;
}

void RunContentTests::thoughtInterval() {
    QFETCH(QList<JSONObject>, steps);
    QFETCH(double, time);
    QFETCH(double, interval);
    const auto actual = RunProcess::thoughtInterval(steps, time);
    QCOMPARE(actual ? *actual->number() : -1.0, interval);
}

// Eight blocks become five segments: text, a process from blocks 1 to 4, text, a process with the
// thinking block, and the last card, which names no tool and so has no process.
void RunContentTests::segments() {
    const ChatMessage m = message(R"({"org.orvanta.run": {"version": "1", "blocks": [
        {"type": "text", "text": "a"},
        {"type": "tool_call", "tool_call_id": "a", "status": "running"},
        {"type": "tool_call", "tool_call_id": "b"},
        {"type": "tool_call", "tool_call_id": "a", "status": "succeeded"},
        {"type": "card", "payload": {"tool_name": "x", "tool_call_id": "c"}},
        {"type": "text", "text": "b"},
        {"type": "thinking", "tool_call_id": "t"},
        {"type": "card"}]}})");
    const auto segments = m.segments();
    QCOMPARE(segments.size(), 5);
    QCOMPARE(segments[1].id, 1);
    QStringList ids;
    for (const auto& s : segments[1].process->steps)
        ids.append(s.id);
    // The second report for a is merged instead of listed, and c comes from the payload of a card
    // that names a tool call.
    QCOMPARE(ids, (QStringList{"call:a", "call:b", "call:c"}));
    QCOMPARE(segments[1].process->steps[0].data().value("status"), JSONValue("succeeded"));
    // A thinking step does not use its tool_call_id; its id is built from the message id and the
    // block's index, 6.
    QCOMPARE(segments[3].process->steps[0].id, QStringLiteral("event:$m:6"));
    QVERIFY(!segments[4].process);
}

// The failed end becomes a segment of its own and splits the calls, while the quiet end makes
// none, so b and c share the last process.
void RunContentTests::endsMarkEarlierProcesses() {
    ChatMessage m = message(R"({"org.orvanta.run": {"version": "1", "blocks": [
        {"type": "tool_call", "tool_call_id": "a", "finished_at": 5},
        {"type": "end", "kind": "failed"},
        {"type": "tool_call", "tool_call_id": "b"},
        {"type": "end", "kind": "quiet"},
        {"type": "tool_call", "tool_call_id": "c"}]}})");
    // The key is the index of a block, here the call a. Its recovered finish, 9, replaces the 5 in
    // the content.
    m.recoveredTiming.insert(0, object(R"({"finished_at": 9})"));
    const auto segments = m.segments();
    QCOMPARE(segments.size(), 3);
    // The process before the failed end reads as completed; the failure is not carried into its
    // status.
    QCOMPARE(segments[0].process->status, QStringLiteral("completed"));
    QCOMPARE(segments[0].process->steps[0].data().value("finished_at"), JSONValue(9));
    QVERIFY(!segments[1].process);
    QCOMPARE(segments[2].process->steps.size(), 2);
    // The quiet end completes this process although the call c joins it only afterwards.
    QCOMPARE(segments[2].process->status, QStringLiteral("completed"));
}

QTEST_GUILESS_MAIN(RunContentTests)
