/*
 * Checks how a trace document becomes a report: which documents are refused, how entries, steps,
 * runs and agents are named and ordered, and how tokens, spans and statuses are worked out.
 * document() wraps a "traces" array in a valid frame and read() builds the report from it,
 * throwing APIError when it is refused. Rules that concern a single step are tested on one made by
 * step(), without a report around it. Tests with a _data twin run once per row of that twin. No
 * state is shared between tests, so their order is free.
 */
#include "TaskTraceReportTests.h"

#include "Traces/TaskTraceReport.h"
#include "JSON/APIError.h"

#include <QTest>

using Optional = std::optional<qint64>;
using Range = std::optional<std::pair<double, double>>;

namespace {

// The defaults match the frame that document() writes, so a refusal comes from the part under
// test. Without a team or project the matching member is not checked.
TaskTraceReport read(const QByteArray& json, const QString& task = QStringLiteral("T-1"),
                     const std::optional<QString>& team = QStringLiteral("dev"),
                     const std::optional<QString>& project = std::nullopt) {
    return TaskTraceReport(JSONValue::decode(json), task, team, project);
}

//! A document of task T-1 in team dev around the given "traces" and further members.
QByteArray document(const QByteArray& traces, const QByteArray& more = {}) {
    // more is pasted in front of "traces" and so has to end in a comma, as in "project_id":"Q",
    // with the comma included.
    return R"({"task_id":"T-1","team_id":"dev",)" + more + R"("traces":)" + traces + "}";
}

// The step has no start or end, whatever the JSON says; tests that need times set them afterwards.
// The JSON must be an object, because object() is dereferenced unchecked.
TaskTraceReport::Step step(const QByteArray& json) {
    const JSONValue value = JSONValue::decode(json);
    TaskTraceReport::Step made;
    made.id = QStringLiteral("s");
    made.traceID = QStringLiteral("t");
    made.fields = *value.object();
    return made;
}

// Keeps the order of the entry, so one comparison checks both which steps were kept and how they
// were sorted.
QStringList stepIDs(const TaskTraceReport::Entry& entry) {
    QStringList ids;
    for (const TaskTraceReport::Step& step : entry.steps)
        ids.append(step.id);
    return ids;
}

} // namespace

// Each row spoils one point of a document that would otherwise be accepted. The project column is
// the project asked for, and an empty text there means none.
void TaskTraceReportTests::rejects_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("project");

    QTest::newRow("not an object") << QByteArray("[]") << QString();
    QTest::newRow("no task id") << QByteArray(R"({"team_id":"dev","traces":[]})") << QString();
    QTest::newRow("task id not a text")
        << QByteArray(R"({"task_id":1,"team_id":"dev","traces":[]})") << QString();
    QTest::newRow("another task") << QByteArray(R"({"task_id":"T-2","team_id":"dev","traces":[]})")
                                  << QString();
    QTest::newRow("no team id") << QByteArray(R"({"task_id":"T-1","traces":[]})") << QString();
    QTest::newRow("another team") << QByteArray(R"({"task_id":"T-1","team_id":"ops","traces":[]})")
                                  << QString();
    // Once a project is asked for, its absence from the document is as bad as a different one.
    QTest::newRow("no project for an asked one") << document("[]") << "P";
    QTest::newRow("another project") << document("[]", R"("project_id":"Q",)") << "P";
    QTest::newRow("no traces") << QByteArray(R"({"task_id":"T-1","team_id":"dev"})") << QString();
    QTest::newRow("traces not an array") << document("{}") << QString();
    QTest::newRow("trace element not an object") << document("[1]") << QString();
    QTest::newRow("empty trace element") << document("[{}]") << QString();
    QTest::newRow("no trace object") << document(R"([{"task_id":"T-1"}])") << QString();
    QTest::newRow("empty trace object") << document(R"([{"trace":{}}])") << QString();
    QTest::newRow("trace without id") << document(R"([{"trace":{"name":"x"}}])") << QString();
    QTest::newRow("trace id not a text") << document(R"([{"trace":{"id":7}}])") << QString();
    QTest::newRow("empty trace id") << document(R"([{"trace":{"id":""}}])") << QString();
    // A trace id must be unique in the whole report, not just within its task node: A and B may
    // not both hold a trace "a".
    QTest::newRow("repeated trace id, other nodes")
        << document(R"([{"task_id":"A","trace":{"id":"a"}},{"task_id":"B","trace":{"id":"a"}}])")
        << QString();
    // The first id is one code point, U+00E9, and the second is an e followed by the combining
    // accent U+0301. They are canonically equal, so they count as the same id although their bytes
    // differ.
    QTest::newRow("repeated trace id, composed and decomposed")
        << document("[{\"trace\":{\"id\":\"\xc3\xa9\"}},{\"trace\":{\"id\":\"e\xcc\x81\"}}]")
        << QString();
    // A task table, when there is one, must list the task of each entry that names one. Without a
    // table, any text passes.
    QTest::newRow("task outside the task table")
        << document(R"([{"task_id":"X","trace":{"id":"a"}}])", R"("tasks":[{"task_id":"A"}],)")
        << QString();
    // Null is accepted and means no steps, so only other non-arrays are refused.
    QTest::newRow("observations neither array nor null")
        << document(R"([{"trace":{"id":"a"},"observations":{}}])") << QString();
    QTest::newRow("observation not an object")
        << document(R"([{"trace":{"id":"a"},"observations":["x"]}])") << QString();
    QTest::newRow("empty observation")
        << document(R"([{"trace":{"id":"a"},"observations":[{}]}])") << QString();
    // One bad observation refuses the whole document; it is not skipped.
    QTest::newRow("observation without id")
        << document(R"([{"trace":{"id":"a"},"observations":[{"name":"n"}]}])") << QString();
    QTest::newRow("observation id empty")
        << document(R"([{"trace":{"id":"a"},"observations":[{"id":""}]}])") << QString();
    // An observation may leave traceId out, but one that is there must match the trace around it.
    QTest::newRow("observation of another trace")
        << document(R"([{"trace":{"id":"a"},"observations":[{"id":"o","traceId":"b"}]}])")
        << QString();
    // A null traceId is a member that is present and not a text, so it is refused where a missing
    // one would pass.
    QTest::newRow("observation trace id not a text")
        << document(R"([{"trace":{"id":"a"},"observations":[{"id":"o","traceId":null}]}])")
        << QString();
}

void TaskTraceReportTests::rejects() {
    QFETCH(QByteArray, json);
    QFETCH(QString, project);
    try {
        // The result is dropped on purpose, as only the exception matters. An empty column becomes
        // no project, since QFETCH delivers a plain QString.
        read(json, "T-1", QStringLiteral("dev"),
             project.isEmpty() ? std::nullopt : std::optional(project));
        // Reached only when the document was accepted.
        QFAIL("accepted");
    } catch (const APIError& error) {
        // All refusals look alike from outside: one kind and one text, with no hint of which rule
        // was broken.
        QCOMPARE(error.kind(), APIError::Kind::InvalidResponse);
        QCOMPARE(error.description(), QString("服务返回了无法识别的响应。"));
    }
}

void TaskTraceReportTests::emptyReport() {
    // The project is asked for as an empty text, which counts as not asked: the number 5 as
    // project_id would be refused otherwise.
    const TaskTraceReport report =
        read(document("[]", R"("retrieval_complete":"true","project_id":5,)"), "T-1", "dev", "");
    QVERIFY(report.entries.isEmpty());
    QVERIFY(report.agents.isEmpty());
    // No entries means no span at all, which is different from a span of 0.
    QVERIFY(!report.durationMS);
    QCOMPARE(report.usage.calls, 0);
    QVERIFY(!report.usage.tokens);
    // Usage with no calls is not complete, although nothing in it is unreported.
    QVERIFY(!report.usage.complete);
    QVERIFY(!report.complete); // the text "true" is not the boolean
    // No team asked: its member is not looked at.
    QVERIFY(read(R"({"task_id":"T-1","team_id":3,"traces":[]})", "T-1", std::nullopt)
                .entries.isEmpty());
}

void TaskTraceReportTests::readsEntries() {
    // Mixes good members with odd ones that are tolerated: a number as name or task id, a number
    // among the gaps, and a task table with a wrong title and an element that is no object. None
    // of these refuses the document.
    const TaskTraceReport report =
        read(document(R"([
        {"trace":{"id":"a","name":"chat","timestamp":1000},"task_id":"A","correlation":"task_room",
         "observations":[
            {"id":"s2","startTime":3000,"endTime":3500},
            {"id":"s1","startTime":2000},
            {"id":"s1","startTime":100},
            {"id":"late"},
            {"id":"s3","startTime":"2026-05-01T08:00:00.250Z","traceId":"a"}]},
        {"trace":{"id":"b","name":5,"timestamp":"1970-01-01T00:00:00Z"},"observations":null},
        {"trace":{"id":"c","name":""},"task_id":7}])",
                      R"("retrieval_complete":true,"gaps":["no_trace_for_task:A",3,"x"],
        "tasks":[{"task_id":"A","title":"节点 A"},{"task_id":"B","title":2},1],)"));
    QVERIFY(report.complete);
    // The 3 is left out because only texts count as gaps.
    QCOMPARE(report.gaps, QStringList({"no_trace_for_task:A", "x"}));
    // Only gaps that begin with no_trace_for_task: count, so "x" does not.
    QCOMPARE(report.missingTasks(), 1);
    QCOMPARE(report.roomMatches(), 1);
    QCOMPARE(report.entries.size(), 3);
    const TaskTraceReport::Entry& a = report.entries[0];
    QCOMPARE(a.name, QString("chat"));
    QCOMPARE(a.task, std::optional<QString>("A"));
    // The title is looked up in the task table by the entry's task id.
    QCOMPARE(a.taskTitle, std::optional<QString>("节点 A"));
    QVERIFY(a.byRoom);
    // The repeated s1 keeps its first copy; undated steps go last.
    QCOMPARE(stepIDs(a), QStringList({"s1", "s2", "s3", "late"}));
    // The trace's own timestamp, which is earlier than the first kept step at 2000. The dropped
    // copy of s1 would have given 100, so repeated steps must be gone before the times are
    // gathered.
    QCOMPARE(a.start, Optional(1000));
    QCOMPARE(a.end, Optional(1'777'622'400'250)); // s3's start stands in for its end
    const TaskTraceReport::Entry& b = report.entries[1];
    // The name was a number, so the fixed name replaces it. The empty name of c below is a text
    // and is kept.
    QCOMPARE(b.name, QString("Trace"));
    QVERIFY(!b.start); // a text at the epoch is no date
    QVERIFY(b.steps.isEmpty());
    const TaskTraceReport::Entry& c = report.entries[2];
    QCOMPARE(c.name, QString());
    QVERIFY(!c.task); // not a text: no task, also with a task table
    // With no metadata there is no run id, and the trace id takes its place.
    QCOMPARE(c.runID, QString("c"));
    QCOMPARE(c.agent, QString("未识别 Agent"));
}

// The depth is the number of parents passed before the walk meets an unknown id or one it has
// already seen. From a it goes to b and would return to a, so it stops at 1; from d it passes b
// and a, which gives 2; c is its own parent and stays at 0. Without that stop a cycle would never
// end.
void TaskTraceReportTests::depthsStopAtCycles() {
    const TaskTraceReport report = read(document(R"([{"trace":{"id":"t"},"observations":[
        {"id":"a","parentObservationId":"b"},
        {"id":"b","parentObservationId":"a"},
        {"id":"c","parentObservationId":"c"},
        {"id":"d","parentObservationId":"b"},
        {"id":"e","parentObservationId":"elsewhere"}]}])"));
    QMap<QString, qint64> depths;
    for (const TaskTraceReport::Step& step : report.entries[0].steps)
        depths.insert(step.id, step.depth);
    // The outer parentheses keep the commas of the map type and its braces from splitting the
    // macro's arguments.
    QCOMPARE(depths, (QMap<QString, qint64>{{"a", 1}, {"b", 1}, {"c", 0}, {"d", 2}, {"e", 0}}));
    // Undated steps keep their depth order: roots first, document order among equals.
    QCOMPARE(stepIDs(report.entries[0]), QStringList({"c", "e", "a", "b", "d"}));
}

// The run id is looked for in metadata, then in its attributes, and last the trace id is used. The
// agent is the user id, then the worker name, then the agent id, each name being looked up in
// metadata before the attributes.
void TaskTraceReportTests::runIDAndAgentCandidates_data() {
    QTest::addColumn<QByteArray>("trace");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("agent");

    QTest::newRow("metadata run id, user id")
        << QByteArray(R"({"id":"t","userId":"u","metadata":{"orvanta.run.id":"r"}})") << "r"
        << "u";
    // An empty text is still a text, so the lookup ends there and r1 is never seen. The empty
    // result then gives way to the trace id t.
    QTest::newRow("an empty metadata run id still wins")
        << QByteArray(
               R"({"id":"t","metadata":{"orvanta.run.id":"","attributes":{"orvanta.run.id":"r1"}}})")
        << "t"
        << "未识别 Agent";
    // The number 3 is not a text, so unlike an empty one it lets the lookup go on to the
    // attributes.
    QTest::newRow("attributes run id when metadata has none")
        << QByteArray(
               R"({"id":"t","metadata":{"orvanta.run.id":3,"attributes":{"orvanta.run.id":"r1"}}})")
        << "r1"
        << "未识别 Agent";
    // For agents an empty text does not win: it moves on to the next candidate.
    QTest::newRow("an empty user id passes to the worker name")
        << QByteArray(R"({"id":"t","userId":"","metadata":{"orvanta.worker.name":"writer"}})")
        << "t"
        << "writer";
    // The order of the names outranks the place they are found in: w from the attributes beats g,
    // which is directly in metadata.
    QTest::newRow("attributes worker before agent id")
        << QByteArray(
               R"({"id":"t","metadata":{"gen_ai.agent.id":"g","attributes":{"orvanta.worker.name":"w"}}})")
        << "t"
        << "w";
    QTest::newRow("agent id in the attributes last")
        << QByteArray(R"({"id":"t","userId":5,"metadata":{"attributes":{"gen_ai.agent.id":"g"}}})")
        << "t"
        << "g";
    // A text as metadata is treated as if there were none.
    QTest::newRow("metadata not an object") << QByteArray(R"({"id":"t","metadata":"x"})") << "t"
                                            << "未识别 Agent";
}

void TaskTraceReportTests::runIDAndAgentCandidates() {
    QFETCH(QByteArray, trace);
    QFETCH(QString, run);
    QFETCH(QString, agent);
    // The row's trace is wrapped as the only entry, so it is the first one in the report.
    const TaskTraceReport report = read(document("[{\"trace\":" + trace + "}]"));
    QCOMPARE(report.entries[0].runID, run);
    QCOMPARE(report.entries[0].agent, agent);
}

void TaskTraceReportTests::grouping() {
    // Agents by tokens (500, 0, none; two without tokens by name); runs by first start, undated
    // last; entries by start, then id.
    const TaskTraceReport report = read(document(R"([
        {"trace":{"id":"z1","userId":"zed"}},
        {"trace":{"id":"y1","userId":"amy"}},
        {"trace":{"id":"m2","userId":"max","timestamp":5000,"metadata":{"orvanta.run.id":"late"}}},
        {"trace":{"id":"m1","userId":"max","timestamp":2000,"metadata":{"orvanta.run.id":"early"}},
         "observations":[{"id":"g","type":"GENERATION","usage":{"total":500},"startTime":2000,"endTime":2600}]},
        {"trace":{"id":"m0","userId":"max","metadata":{"orvanta.run.id":"none"}}},
        {"trace":{"id":"n2","userId":"nil","metadata":{"orvanta.run.id":"r"}},
         "observations":[{"id":"g","type":"GENERATION","usage":{"total":0}}]},
        {"trace":{"id":"n1","userId":"nil","metadata":{"orvanta.run.id":"r"}}}])"));
    QStringList agents;
    for (const TaskTraceReport::Agent& agent : report.agents)
        agents.append(agent.name);
    // max has 500 tokens and nil has a reported 0, which still ranks above no report. amy and zed
    // have none and go by name, against their order in the document.
    QCOMPARE(agents, QStringList({"max", "nil", "amy", "zed"}));
    const TaskTraceReport::Agent& max = report.agents[0];
    QCOMPARE(max.usage.tokens, Optional(500));
    QStringList runs;
    for (const TaskTraceReport::Run& run : max.runs)
        runs.append(run.id);
    QCOMPARE(runs, QStringList({"early", "late", "none"}));
    // From 2000 to 2600, within this run only.
    QCOMPARE(max.runs[0].durationMS, Optional(600));
    // Neither entry has a start, so the id decides and n1 comes before n2, which is first in the
    // document.
    QCOMPARE(report.agents[1].runs[0].entries[0].id, QString("n1"));
    // From the earliest start at 2000 to the latest time known, 5000.
    QCOMPARE(report.durationMS, Optional(3000));
    // The report keeps document order.
    QCOMPARE(report.entries[0].id, QString("z1"));
}

// A call is reported when it has any usable count, and fully reported when it has a total or both
// input and output. The usage is complete only when there is a call and all of them are fully
// reported.
void TaskTraceReportTests::usage_data() {
    QTest::addColumn<QByteArray>("observations");
    QTest::addColumn<Optional>("tokens");
    QTest::addColumn<qint64>("reported");
    QTest::addColumn<qint64>("full");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("breakdown");

    QTest::newRow("usage details win over usage")
        << QByteArray(
               R"([{"id":"a","type":"GENERATION","usageDetails":{"total":1200},"usage":{"total":900}}])")
        << Optional(1200) << qint64(1) << qint64(1) << true << "完整上报 1 次";
    // A negative count is unusable, so the total of usage is taken in its place.
    QTest::newRow("a negative detail falls through")
        << QByteArray(
               R"([{"id":"a","type":"GENERATION","usageDetails":{"total":-1},"usage":{"total":900}}])")
        << Optional(900) << qint64(1) << qint64(1) << true << "完整上报 1 次";
    // The 100 still enters the sum, which is why the sum needs its partial mark.
    QTest::newRow("an input alone is reported, not fully")
        << QByteArray(R"([{"id":"a","type":"GENERATION","usage":{"input":100}}])") << Optional(100)
        << qint64(1) << qint64(0) << false << "部分上报 1 次";
    // 12.5 is not rounded: a count that is no whole number is treated as missing.
    QTest::newRow("a fractional total is not reported")
        << QByteArray(R"([{"id":"a","type":"GENERATION","usage":{"total":12.5}}])") << Optional()
        << qint64(0) << qint64(0) << false << "未上报 1 次";
    // 1 + 2 = 3 from a and 4 from b make 7. Two calls are reported and one of them fully; c adds
    // only to the last part of the breakdown.
    QTest::newRow("one of each")
        << QByteArray(R"([{"id":"a","type":"GENERATION","usage":{"input":1,"output":2}},
                          {"id":"b","type":"GENERATION","usage":{"input":4}},
                          {"id":"c","type":"GENERATION"}])")
        << Optional(7) << qint64(2) << qint64(1) << false
        << "完整上报 1 次 · 部分上报 1 次 · 未上报 1 次";
    // A tool step is no model call, so all counts are 0 and the breakdown is empty.
    QTest::newRow("no model calls") << QByteArray(R"([{"id":"a","type":"TOOL"}])") << Optional()
                                    << qint64(0) << qint64(0) << false << "";
}

void TaskTraceReportTests::usage() {
    QFETCH(QByteArray, observations);
    QFETCH(Optional, tokens);
    QFETCH(qint64, reported);
    QFETCH(qint64, full);
    QFETCH(bool, complete);
    QFETCH(QString, breakdown);
    const TaskTraceReport report =
        read(document(R"([{"trace":{"id":"t"},"observations":)" + observations + "}]"));
    QCOMPARE(report.usage.tokens, tokens);
    QCOMPARE(report.usage.reported, reported);
    QCOMPARE(report.usage.fullyReported, full);
    QCOMPARE(report.usage.complete, complete);
    QCOMPARE(report.usage.breakdown(), breakdown);
}

void TaskTraceReportTests::span_data() {
    QTest::addColumn<QByteArray>("traces");
    QTest::addColumn<Optional>("span");

    // a starts at 1000 and b's step ends at 4000; the two ends of the span come from different
    // entries.
    QTest::newRow("earliest start to latest end")
        << QByteArray(R"([{"trace":{"id":"a","timestamp":1000}},
                          {"trace":{"id":"b","timestamp":1500},"observations":[{"id":"o","endTime":4000}]}])")
        << Optional(3000);
    // Without a start there is nothing to measure from, so the result is absent, not 0.
    QTest::newRow("no start at all") << QByteArray(R"([{"trace":{"id":"a"}}])") << Optional();
    // An end without a start of its own does not pull the latest end back.
    QTest::newRow("an early end") << QByteArray(R"([{"trace":{"id":"a","timestamp":9000}},
                          {"trace":{"id":"b"},"observations":[{"id":"o","endTime":4000}]}])")
                                  << Optional(0);
}

void TaskTraceReportTests::span() {
    QFETCH(QByteArray, traces);
    QFETCH(Optional, span);
    QCOMPARE(read(document(traces)).durationMS, span);

    // The specified negative span: an entry with an end but no start, before every start.
    TaskTraceReport::Entry started;
    // Built by hand, because these two cases depend on whether an entry has an end, which a
    // document cannot set directly.
    started.start = 9000;
    started.end = 9000;
    TaskTraceReport::Entry ended;
    ended.end = 4000;
    // The latest end is the larger of 9000 and 4000, so 9000 - 9000 = 0.
    QCOMPARE(TaskTraceReport::span({started, ended}), Optional(0));
    started.end.reset();
    // Now 4000 is the only end, and 4000 - 9000 = -5000 is returned as it is, not raised to 0.
    QCOMPARE(TaskTraceReport::span({started, ended}), Optional(-5000));
}

// Below 1000 the value is printed in milliseconds, negatives included. Below one minute it is
// seconds with one decimal, and from there on whole units.
void TaskTraceReportTests::elapsed_data() {
    QTest::addColumn<Optional>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("absent") << Optional() << "未上报";
    QTest::newRow("999") << Optional(999) << "999 ms";
    QTest::newRow("0") << Optional(0) << "0 ms";
    QTest::newRow("-5") << Optional(-5) << "-5 ms";
    QTest::newRow("1000") << Optional(1000) << "1.0 秒";
    // 59.999 seconds rounds to 60.0, because the unit is chosen from the milliseconds before any
    // rounding.
    QTest::newRow("just under a minute") << Optional(59999) << "60.0 秒";
    QTest::newRow("60000") << Optional(60000) << "1 分 0 秒";
    // From a minute on the rest is cut off, not rounded: 61.5 seconds read as 1 minute 1 second.
    QTest::newRow("61500") << Optional(61500) << "1 分 1 秒";
    QTest::newRow("just under an hour") << Optional(3'599'999) << "59 分 59 秒";
    QTest::newRow("an hour") << Optional(3'600'000) << "1 小时 0 分 0 秒";
    // 93,300 seconds are 25 hours and 3,300 seconds, which is 55 minutes. Hours are not carried
    // over into days.
    QTest::newRow("about 26 hours") << Optional(93'300'000) << "25 小时 55 分 0 秒";
}

void TaskTraceReportTests::elapsed() {
    QFETCH(Optional, milliseconds);
    QFETCH(QString, text);
    // The leading colons are needed: inside this class the plain name means the test slot itself.
    QCOMPARE(::elapsed(milliseconds), text);
}

// Cancelled is checked first, then the signs of failure, and only then whether the step has an
// end. The tool column is a separate question that shares the rows.
void TaskTraceReportTests::status_data() {
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("tool");

    // Both signs are present, and a cancelled step must not read as a failure.
    QTest::newRow("cancelled wins over an error level")
        << QByteArray(
               R"({"type":"TOOL","level":"ERROR","metadata":{"orvanta.outcome":"cancelled"}})")
        << true << "已取消" << true;
    QTest::newRow("error level") << QByteArray(R"({"level":"ERROR"})") << true << "失败" << false;
    QTest::newRow("error outcome in the attributes")
        << QByteArray(R"({"metadata":{"attributes":{"orvanta.outcome":"error"}}})") << true
        << "失败" << false;
    QTest::newRow("http 404 as a number")
        << QByteArray(R"({"metadata":{"http.response.status_code":404}})") << true << "失败"
        << false;
    // A text counts when all of it parses as a number, and a leading plus sign is allowed. "404a"
    // below does not parse and is ignored.
    QTest::newRow("http 404 as digits")
        << QByteArray(R"({"metadata":{"http.response.status_code":"+404"}})") << true << "失败"
        << false;
    // Failure begins at 400, so 399 is just below the limit.
    QTest::newRow("http 399") << QByteArray(R"({"metadata":{"http.response.status_code":399}})")
                              << true << "已结束" << false;
    QTest::newRow("http with letters")
        << QByteArray(R"({"metadata":{"http.response.status_code":"404a"}})") << true << "已结束"
        << false;
    // The outcome in metadata hides the one in the attributes; they are not combined.
    QTest::newRow("a direct member wins over the attributes")
        << QByteArray(
               R"({"metadata":{"orvanta.outcome":"ok","attributes":{"orvanta.outcome":"error"}}})")
        << true << "已结束" << false;
    // There is no type here, so the operation name alone makes it a tool step.
    QTest::newRow("no end") << QByteArray(
                                   R"({"metadata":{"gen_ai.operation.name":"execute_tool"}})")
                            << false << "未结束" << true;
}

void TaskTraceReportTests::status() {
    QFETCH(QByteArray, fields);
    QFETCH(bool, ended);
    QFETCH(QString, status);
    QFETCH(bool, tool);
    TaskTraceReport::Step made = step(fields);
    // Any value will do, since the status asks only whether there is an end.
    if (ended)
        made.end = 10;
    QCOMPARE(made.status(), status);
    QCOMPARE(made.isTool(), tool);
}

void TaskTraceReportTests::detailAndNames() {
    QCOMPARE(step(R"({"metadata":{"http.response.status_code":404}})").detail(),
             std::optional<QString>("HTTP 404"));
    // The step's own message says more than the bare code, so it wins when both are there.
    QCOMPARE(
        step(R"({"statusMessage":"超时","metadata":{"http.response.status_code":404}})").detail(),
        std::optional<QString>("超时"));
    // An empty message is no detail, and without an HTTP status there is nothing to fall back on.
    QVERIFY(!step(R"({"statusMessage":""})").detail());
    // The name goes by type, not by content: an empty text is kept, while the number in the next
    // case gives way to the model. After that come the step's type and a fixed text.
    QCOMPARE(step(R"({"name":"","model":"m"})").name(), QString());
    QCOMPARE(step(R"({"name":3,"model":"m"})").name(), QString("m"));
    QCOMPARE(step(R"({"type":"SPAN"})").name(), QString("SPAN"));
    QCOMPARE(step(R"({})").name(), QString("执行步骤"));
    TaskTraceReport::Step timed = step(R"({})");
    timed.start = 1000;
    timed.end = 3300;
    QCOMPARE(timed.milliseconds(), Optional(2300));
    timed.end = 900;
    // An end before the start, 900 against 1000, gives no duration at all and not -100.
    QVERIFY(!timed.milliseconds());
}

// Content that is there needs no note, except an empty text. For missing content a capture error
// is named first if there is one, then capture being switched off, and otherwise it was simply not
// captured.
void TaskTraceReportTests::missingContent_data() {
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<std::optional<QString>>("note");
    QTest::newRow("empty text") << QByteArray(R"({"input":""})")
                                << std::optional<QString>("空文本");
    QTest::newRow("content") << QByteArray(R"({"input":{"a":1}})") << std::optional<QString>();
    QTest::newRow("capture failed")
        << QByteArray(R"({"metadata":{"orvanta.telemetry.input.capture_error":"太大"}})")
        << std::optional<QString>("采集失败 · 太大");
    // Null counts as missing here, and the switch is found in the attributes as the text "false".
    // A real boolean does the same in the next row.
    QTest::newRow("capture off as text")
        << QByteArray(
               R"({"input":null,"metadata":{"attributes":{"orvanta.telemetry.capture_content":"false"}}})")
        << std::optional<QString>("内容采集已关闭");
    QTest::newRow("capture off as boolean")
        << QByteArray(R"({"metadata":{"orvanta.telemetry.capture_content":false}})")
        << std::optional<QString>("内容采集已关闭");
    QTest::newRow("not captured") << QByteArray(R"({})") << std::optional<QString>("未采集");
}

void TaskTraceReportTests::missingContent() {
    QFETCH(QByteArray, fields);
    QFETCH(std::optional<QString>, note);
    // The argument is the field to look at and also part of the attribute name, as in
    // orvanta.telemetry.input.capture_error.
    QCOMPARE(step(fields).missingContent("input"), note);
}

void TaskTraceReportTests::interval_data() {
    QTest::addColumn<Optional>("start");
    QTest::addColumn<Optional>("end");
    QTest::addColumn<Range>("range");
    // The run starts at 1000 and lasts 60 seconds.
    QTest::newRow("one millisecond")
        << Optional(1000) << Optional(1001) << Range(std::pair(0.0, 1.0 / 60000));
    // The step reaches into the run, but a start before the run gives no bar; it is not cut to 0.
    QTest::newRow("before the run") << Optional(999) << Optional(2000) << Range();
    // The run ends at 1000 + 60000 = 61000, so this step begins 1 ms too late.
    QTest::newRow("after the run") << Optional(61001) << Optional(61002) << Range();
    // Start and end on the last moment still count as inside and give an empty range at 1.
    QTest::newRow("at the end") << Optional(61000) << Optional(61000) << Range(std::pair(1.0, 1.0));
    // (31000 - 1000) / 60000 = 0.5. The end would be 90000 / 60000 = 1.5 and is cut to 1.
    QTest::newRow("cut at the end")
        << Optional(31000) << Optional(91000) << Range(std::pair(0.5, 1.0));
    QTest::newRow("no end") << Optional(2000) << Optional() << Range();
}

void TaskTraceReportTests::interval() {
    QFETCH(Optional, start);
    QFETCH(Optional, end);
    // The alias is needed here, as the comma in the pair type would split the macro's arguments.
    QFETCH(Range, range);
    TaskTraceReport::Entry first;
    first.start = 1000;
    // The values are the run's id, its entries and its duration. The start of 1000 comes from the
    // entry, while the duration is given and not derived from it.
    TaskTraceReport::Run run{"r", {first}, 60000};
    TaskTraceReport::Step made = step("{}");
    made.start = start;
    made.end = end;
    QCOMPARE(run.interval(made), range);
    // A run of no length has no fractions to give, since they would divide by zero. This holds for
    // every row, also for those with a range above.
    run.durationMS = 0;
    QVERIFY(!run.interval(made));
}

// The generated main() uses a core application, so no display is needed.
QTEST_GUILESS_MAIN(TaskTraceReportTests)
