/*
 * Feeds hand-written trace documents to the panel's view models and compares the Chinese texts,
 * row keys, indents, tones and bar positions they produce. Most cases go from JSON through
 * report() into setReport(), then toggle groups or pick agents and read the rows back; the details
 * cases skip the report and hand a single step to the details view model. The section cases
 * instead sign in to a local test deployment through Demo and wait for a real fetch. Those need
 * the store refreshed before the section is bound to it.
 */
#include "TaskTracePanelViewModelTests.h"

#include "Style/ChatDates.h"
#include "Support/StoreSupport.h"
#include "Traces/TaskTracePanelViewModel.h"
#include "Traces/TaskTraceSectionViewModel.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QTest>

namespace {

// Builds a report for task T with no team or project asked. The text in more is pasted before
// "traces", so it must hold whole members and end in a comma, as in "gaps":["x"], or the JSON
// breaks.
TaskTraceReport report(const QByteArray& traces, const QByteArray& more = {}) {
    return TaskTraceReport(
        JSONValue::decode(R"({"task_id":"T",)" + more + R"("traces":)" + traces + "}"), "T",
        std::nullopt, std::nullopt);
}

//! Two agents: writer (3400 tokens, not all reported; 4 calls, 7 tool steps, 1 failed) in two
//! runs, and reader without tokens.
const QByteArray kTraces = R"([
    {"trace":{"id":"w1","userId":"writer","timestamp":1000,"metadata":{"orvanta.run.id":"r1"}},
     "task_id":"A","observations":[
        {"id":"g1","type":"GENERATION","usage":{"total":3000},"startTime":1000,"endTime":2000},
        {"id":"g2","type":"GENERATION","usage":{"input":400},"startTime":2000,"endTime":2500},
        {"id":"g3","type":"GENERATION","startTime":2500,"endTime":2600},
        {"id":"g4","type":"GENERATION","startTime":2600,"endTime":2700},
        {"id":"t1","type":"TOOL","parentObservationId":"g1","startTime":1100,"endTime":1101},
        {"id":"t2","type":"TOOL","parentObservationId":"t1","startTime":1200,"endTime":1300},
        {"id":"t3","type":"TOOL","parentObservationId":"t2","level":"ERROR","startTime":1300,"endTime":1400},
        {"id":"t4","type":"TOOL","parentObservationId":"t3","startTime":1400,"endTime":1500},
        {"id":"t5","type":"TOOL","parentObservationId":"t4","startTime":1500},
        {"id":"t6","type":"TOOL"},
        {"id":"t7","type":"TOOL"}]},
    {"trace":{"id":"w2","userId":"writer","timestamp":5000,"metadata":{"orvanta.run.id":"r2"}}},
    {"trace":{"id":"x1","userId":"reader"},"correlation":"task_room"}])";

// Lists the keys of the rows now shown, top to bottom, so one comparison covers which groups are
// open as well as their order.
QStringList keys(TracePanelRows& rows) {
    QStringList list;
    for (const TracePanelRow& row : rows.rows())
        list.append(row.key);
    return list;
}

// Finds a shown row by key and gives null when there is none, which is also the case for a row
// inside a closed group. The pointer leads into the list of the model, so look the row up again
// after a toggle, a new report or another agent.
const TracePanelRow* row(TracePanelRows& rows, const QString& key) {
    for (const TracePanelRow& candidate : rows.rows())
        if (candidate.key == key)
            return &candidate;
    return nullptr;
}

// Makes a step without going through a report. The times are passed apart because the JSON goes
// into the raw fields only: a startTime in it would not set start. The JSON must be an object,
// since the result of object() is dereferenced unchecked.
TaskTraceReport::Step step(const QByteArray& json, std::optional<qint64> start = {},
                           std::optional<qint64> end = {}) {
    TaskTraceReport::Step made;
    made.id = QStringLiteral("s");
    made.traceID = QStringLiteral("trace-9");
    made.fields = *JSONValue::decode(json).object();
    made.start = start;
    made.end = end;
    return made;
}

// Signed-in section on one task of the demo deployment. Member order matters: section holds a
// pointer to the store, and being declared last it is destroyed first.
struct Demo {
    TestDeployment deployment{"demo.json"};
    TestStore store{std::nullopt};
    TaskTraceSectionViewModel section;
    // Result of the sign-in, kept so that each test can fail on it in its own body before it
    // touches the section.
    bool ready = false;
    explicit Demo(const QString& task) {
        ready = signInAs(*store.store, deployment, QStringLiteral("zhangwei"));
        // The refresh runs to its end before the section gets the store, so act() starts from a
        // loaded store.
        awaitTask(store->refresh());
        section.setStore(store.store.get());
        section.setTask(task);
    }
};

} // namespace

void TaskTracePanelViewModelTests::noticesAndSummary() {
    TaskTracePanelViewModel panel;
    // Two of the three gaps carry the no_trace_for_task: prefix and count as missing tasks; "x"
    // counts only in the total of 3.
    panel.setReport(
        report(kTraces, R"("gaps":["no_trace_for_task:A","no_trace_for_task:B","x"],)"));
    // The document has no retrieval_complete member, and its absence is treated as incomplete.
    QCOMPARE(panel.incomplete(), QString("Trace 查询未完成，以下记录可能不全。"));
    QCOMPARE(panel.missing(), QString("2 个任务节点缺少 Trace"));
    QCOMPARE(panel.roomMatches(), QString("1 条记录按房间关联，缺少任务标识。"));
    QCOMPARE(panel.gapsTitle(), QString("采集说明 · 3"));
    // 3000 from g1 and 400 from g2; g3 and g4 report nothing, so the sum is marked as partial.
    QCOMPARE(panel.summaryTokens(), QString("模型用量 · 3400 Token（部分上报）"));
    // The span covers the whole report, from w1 at 1000 to w2 at 5000, including the idle time
    // between the two runs.
    QCOMPARE(panel.summaryCounts(), QString("模型调用 4 次 · 工具执行 7 次 · 时间跨度 4.0 秒"));
    // A total alone makes g1 fully reported, an input alone makes g2 partial, and g3 and g4 have
    // no usage.
    QCOMPARE(panel.summaryBreakdown(), QString("完整上报 1 次 · 部分上报 1 次 · 未上报 2 次"));
    // The writer comes first because it has tokens and the reader has none.
    const QList<TraceAgent> agents = panel.agents();
    QCOMPARE(agents.size(), 2);
    QCOMPARE(agents[0].usage,
             QString("3400 Token（部分） · 模型 4 次 · 工具 7 次 · 工具失败 1 次"));
    QCOMPARE(agents[1].usage, QString("用量未上报 · 模型 0 次 · 工具 0 次"));
    // With no pick made yet, the first agent is the active one.
    QVERIFY(agents[0].active);

    // A complete report without gaps, missing tasks or room matches has no notice.
    panel.setReport(report(R"([{"trace":{"id":"a"}}])", R"("retrieval_complete":true,)"));
    QCOMPARE(panel.incomplete(), QString());
    QCOMPARE(panel.missing(), QString());
    QCOMPARE(panel.roomMatches(), QString());
    QCOMPARE(panel.gapsTitle(), QString());
    // Without model calls the tokens still read as not reported, while the breakdown has nothing
    // to count and stays empty.
    QCOMPARE(panel.summaryTokens(), QString("模型用量 · 未上报"));
    QCOMPARE(panel.summaryBreakdown(), QString());
}

// A report can be empty of agents and still explain itself: the gaps stay readable when there are
// no rows.
void TaskTracePanelViewModelTests::noAgentsShowsNoTrace() {
    TaskTracePanelViewModel panel;
    panel.setReport(report("[]", R"("gaps":["x"],)"));
    QVERIFY(panel.empty());
    QVERIFY(panel.agents().isEmpty());
    QVERIFY(panel.rows()->rows().isEmpty());
    QCOMPARE(panel.gapsTitle(), QString("采集说明 · 1"));
    QCOMPARE(panel.gapsText(), QString("x"));
}

void TaskTracePanelViewModelTests::agentPickAndFolds() {
    TaskTracePanelViewModel panel;
    // The tester listens to the model from here to the end of the test, so a wrong insert, remove
    // or reset signal in any later toggle or pick fails it, even where the final rows are right.
    QAbstractItemModelTester tester(panel.rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    panel.setReport(report(kTraces));
    // Groups start closed, so only the two run rows are listed.
    QCOMPARE(keys(*panel.rows()), QStringList({"run:r1", "run:r2"}));
    // Without a task table the entry has no task title: its name stands.
    QCOMPARE(row(*panel.rows(), "run:r1")->title, QString("Trace"));
    // w1 starts at 1000 and its last dated step, g4, ends at 2700. The 1.7 seconds belong to this
    // run alone.
    QCOMPARE(row(*panel.rows(), "run:r1")->detail, QString("1 条 Trace · 1.7 秒"));
    // The run has to be opened first, because the raw row of w1 exists only inside the open group.
    panel.toggle("run:r1");
    panel.toggle("raw:w1");
    QVERIFY(row(*panel.rows(), "raw:w1")->expanded);
    QVERIFY(row(*panel.rows(), "raw:w1")->detail.contains("\"userId\": \"writer\""));
    // Another agent rebuilds its list closed; coming back finds every group closed again.
    panel.chooseAgent("reader");
    // x1 has no run id in its metadata, so its trace id names the run.
    QCOMPARE(keys(*panel.rows()), QStringList({"run:x1"}));
    panel.chooseAgent("writer");
    QCOMPARE(keys(*panel.rows()), QStringList({"run:r1", "run:r2"}));
    // The pick holds across a new report that still has the agent, and returns when it comes
    // back after one without it.
    panel.chooseAgent("reader");
    panel.setReport(report(R"([{"trace":{"id":"w9","userId":"writer"}}])"));
    // The reader is not in this report, so the writer becomes active without the earlier pick
    // being forgotten.
    QVERIFY(panel.agents()[0].active);
    panel.setReport(report(kTraces));
    QCOMPARE(keys(*panel.rows()), QStringList({"run:x1"}));
}

void TaskTracePanelViewModelTests::timesReadAsTheAppsOtherTimes() {
    // A desktop session's bare C locale, as under the run command.
    const QLocale before;
    // The default locale is global to the process. The row texts must be made while C is set,
    // which is why the subtitle is copied before the old locale returns.
    QLocale::setDefault(QLocale::c());
    TaskTracePanelViewModel panel;
    panel.setReport(report(kTraces));
    const QString subtitle = row(*panel.rows(), "run:r1")->subtitle;
    // Restored before the first check: a failing QCOMPARE returns from the test at once and would
    // leave the C locale to the tests after it.
    QLocale::setDefault(before);
    QCOMPARE(subtitle, chatMomentText(1000, chatLocale()));
    // The C locale would spell month or day names in English, so a single Latin letter shows that
    // the wrong locale was used.
    QVERIFY2(!subtitle.contains(QRegularExpression("[A-Za-z]")), qPrintable(subtitle));
}

void TaskTracePanelViewModelTests::stepRows() {
    TaskTracePanelViewModel panel;
    panel.setReport(report(kTraces));
    panel.toggle("run:r1");
    const TracePanelRow* heading = row(*panel.rows(), "trace:w1");
    QVERIFY(heading);
    // Four model calls and seven tool steps; t6 and t7 count although they have no times.
    QCOMPARE(heading->title, QString("Trace · 11 步"));
    QCOMPARE(heading->detail, QString("所属任务 · A"));
    // What a step row should look like. The tone of the row and that of its bar are separate: an
    // ordinary tool step is muted in the list but has a success bar.
    struct Expected {
        const char* key;
        int indent;
        const char* symbol;
        const char* tone;
        const char* barTone;
    };
    // Each step from t1 to t5 is the child of the one before, starting under g1, so t3 has depth 3
    // and t5 has depth 5. Both are indented by 3: the indent stops there so that deep chains keep
    // room for their text.
    for (const Expected& expected : {
             Expected{"step:w1|g1", 0, "sparkles", "muted", "muted"},
             Expected{"step:w1|t1", 1, "wrench", "muted", "success"},
             Expected{"step:w1|t3", 3, "exclamationmark.circle.fill", "danger", "danger"},
             Expected{"step:w1|t5", 3, "wrench", "muted", "success"},
         }) {
        const TracePanelRow* found = row(*panel.rows(), expected.key);
        // Names the key on failure, since all rows share this line.
        QVERIFY2(found, expected.key);
        QCOMPARE(found->indent, expected.indent);
        QCOMPARE(found->symbol, QString(expected.symbol));
        QCOMPARE(found->tone, QString(expected.tone));
        QCOMPARE(found->barTone, QString(expected.barTone));
    }
    const TracePanelRow* failed = row(*panel.rows(), "step:w1|t3");
    QCOMPARE(failed->status, QString()); // a failed step shows no status text
    // The failure is told by the symbol's label instead, so it is still there as text.
    QCOMPARE(failed->symbolLabel, QString("失败"));
    // The run spans 1000 to 2700: t1 lasts 1 ms and starts 100 ms in.
    const TracePanelRow* shortStep = row(*panel.rows(), "step:w1|t1");
    QCOMPARE(shortStep->barStart, 100.0 / 1700);
    QCOMPARE(shortStep->barEnd, 101.0 / 1700);
    QCOMPARE(row(*panel.rows(), "step:w1|t5")->barStart, -1.0); // no end: no bar
    // g2 has only an input count, so its figure is marked partial; the total of g1 needs no mark.
    QCOMPARE(row(*panel.rows(), "step:w1|g2")->detail, QString("400 Token（部分上报）"));
    QCOMPARE(row(*panel.rows(), "step:w1|g1")->detail, QString("3000 Token"));
    // A tap opens the step's details; closing them clears the selection.
    panel.select("step:w1|t3");
    QVERIFY(panel.hasSelection());
    // The selection takes the row key, trace id and step id together, but the details hold the
    // step itself with its bare id.
    QCOMPARE(panel.details()->step().id, QString("t3"));
    panel.clearSelection();
    QVERIFY(!panel.hasSelection());
}

// Facts read as kind or model, then status, then duration, and a part that is unknown is left out
// along with its separator.
void TaskTracePanelViewModelTests::detailsFacts_data() {
    QTest::addColumn<TaskTraceReport::Step>("step");
    QTest::addColumn<QString>("facts");
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<QString>("counts");

    // The type decides before the model name: m1 does not appear and the token texts stay empty.
    QTest::newRow("a tool step is a tool even with a model")
        << step(R"({"type":"TOOL","model":"m1"})", 0, 500) << "工具执行 · 已结束 · 500 ms"
        << ""
        << "";
    // 3300 - 1000 = 2300 ms, shown as 2.3 seconds. Only the input is known, so the sum is partial
    // and the output is named as not reported.
    QTest::newRow("a model call")
        << step(R"({"type":"GENERATION","model":"m1","usage":{"input":1200}})", 1000, 3300)
        << "m1 · 已结束 · 2.3 秒"
        << "模型用量 · 1200 Token（部分上报）"
        << "输入 1200 · 输出 未上报";
    // A start without an end gives no duration, so the facts stop at the status.
    QTest::newRow("no end") << step(R"({"type":"SPAN"})", 1000) << "SPAN · 未结束"
                            << ""
                            << "";
    // The model is a number and there is no type, so nothing names the step and the status stands
    // by itself.
    QTest::newRow("status alone") << step(R"({"model":3})") << "未结束"
                                  << ""
                                  << "";
    // A total counts as a full report, so there is no partial mark even though neither side of it
    // is known.
    QTest::newRow("a total alone")
        << step(R"({"type":"GENERATION","usageDetails":{"total":50}})") << "GENERATION · 未结束"
        << "模型用量 · 50 Token"
        << "输入 未上报 · 输出 未上报";
}

void TaskTracePanelViewModelTests::detailsFacts() {
    QFETCH(TaskTraceReport::Step, step);
    QFETCH(QString, facts);
    QFETCH(QString, tokens);
    QFETCH(QString, counts);
    TraceStepDetailsViewModel details;
    details.setStep(step);
    QCOMPARE(details.facts(), facts);
    QCOMPARE(details.tokens(), tokens);
    QCOMPARE(details.counts(), counts);
    // The trace id comes from the step's own member set in step(), not from its fields.
    QCOMPARE(details.traceLine(), QString("Trace ID · trace-9"));
}

void TaskTracePanelViewModelTests::detailsContent() {
    TraceStepDetailsViewModel details;
    // The input is present but empty, while the output is a wrapper object that holds the start of
    // a longer text. The preview is shown in its place and flagged as such.
    details.setStep(step(R"({"input":"","output":{"truncated":true,"preview":"前 100 字"},
        "extra":1,"metadata":{"orvanta.telemetry.output.capture_error":"x"}})"));
    // An empty text gets a note so that it can be told from content that was never captured.
    QCOMPARE(details.inputNote(), QString("空文本"));
    QCOMPARE(details.inputText(), QString());
    // A present value needs no note, whatever the capture attributes say.
    QCOMPARE(details.outputNote(), QString());
    QVERIFY(details.outputPreview());
    QCOMPARE(details.outputText(), QString("前 100 字"));
    // The raw view keeps members that the details do not interpret.
    QVERIFY(details.raw().contains("\"extra\": 1"));
    // The same view model takes a second step, so the preview flag of the first must not linger.
    details.setStep(step(R"({"metadata":{"orvanta.telemetry.output.capture_error":"太大"}})"));
    QCOMPARE(details.outputNote(), QString("采集失败 · 太大"));
    QVERIFY(!details.outputPreview());
}

void TaskTracePanelViewModelTests::sectionReadsTheDemoTraces() {
    Demo demo(QStringLiteral("dev/P-1/T-100"));
    QVERIFY(demo.ready);
    QCOMPARE(demo.section.actionTitle(), QString("查看 Trace"));
    // There is nothing to fold away before a report is read.
    QVERIFY(!demo.section.collapsible());
    demo.section.act();
    // act() enters the loading state before it returns, so this can be checked without waiting.
    // The disabled action keeps a second fetch from being started by a tap.
    QCOMPARE(demo.section.actionTitle(), QString("正在读取…"));
    QVERIFY(!demo.section.actionEnabled());
    // Spins the event loop until the answer arrives, for at most 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(demo.section.hasReport(), 20000);
    QCOMPARE(demo.section.actionTitle(), QString("刷新 Trace"));
    const TaskTraceReport& report = *demo.section.state().report;
    // These figures belong to the traces that the demo deployment serves for T-100; a change to
    // that data has to be made here too.
    QCOMPARE(report.entries.size(), 4);
    QCOMPARE(report.missingTasks(), 2);
    QCOMPARE(report.roomMatches(), 1);
    QCOMPARE(report.agents.first().name, QString("worker-frontend"));
    QCOMPARE(report.agents.first().usage.tokens, std::optional<qint64>(2600));
    QCOMPARE(report.agents[1].name, QString("leader-dev"));
    QCOMPARE(report.agents[1].runs.size(), 2);
    QCOMPARE(report.usage.failedTools, 2);
    demo.section.collapse();
    // Collapsing drops the report as well, so the title is the first one again and not the one for
    // refreshing.
    QCOMPARE(demo.section.actionTitle(), QString("查看 Trace"));
}

// The deployment answers for T-102 with a document that the report refuses. The section shows the
// text of an invalid response and offers a retry, and it keeps no part of the report.
void TaskTracePanelViewModelTests::sectionRejectsAFaultyReport() {
    Demo demo(QStringLiteral("dev/P-1/T-102"));
    QVERIFY(demo.ready);
    demo.section.act();
    QTRY_VERIFY_WITH_TIMEOUT(!demo.section.error().isEmpty(), 20000);
    QCOMPARE(demo.section.error(), QString("服务返回了无法识别的响应。"));
    QCOMPARE(demo.section.actionTitle(), QString("重试 Trace"));
    QVERIFY(!demo.section.hasReport());
}

void TaskTracePanelViewModelTests::collapseAbandonsTheFetch() {
    Demo demo(QStringLiteral("dev/P-1/T-100"));
    QVERIFY(demo.ready);
    demo.section.act();
    // Copied while the fetch is in flight, because collapse() clears it from the state. The
    // dereference relies on act() having set it already.
    const QUuid request = *demo.section.state().request;
    demo.section.collapse();
    // Equal to a fresh state: no request, report or error is left.
    QCOMPARE(demo.section.state(), TaskTraceLoad{});
    // Its own fetch, run to its end, finds its request gone and changes nothing.
    awaitTask(demo.section.load(request));
    QCOMPARE(demo.section.state(), TaskTraceLoad{});
}

// Makes a main() with a core application only, so the tests run without a display.
QTEST_GUILESS_MAIN(TaskTracePanelViewModelTests)
