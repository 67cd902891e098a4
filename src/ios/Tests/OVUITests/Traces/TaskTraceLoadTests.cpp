/*
 * Checks the state a trace view keeps while loading: the request in flight, the last report and
 * the last error. Each load pairs begin(), which issues a request id, with finish(), which takes
 * an outcome and that id. An outcome is either a report or an exception, and the tests cover
 * outdated ids, the text for each failure and which failures leave the old report in place.
 */
#include "TaskTraceLoadTests.h"

#include "Traces/TaskTraceLoad.h"
#include "JSON/APIError.h"

#include <QTest>

// Registers Outcome with Qt's meta-type system, through which addColumn and QFETCH store and
// return it.
Q_DECLARE_METATYPE(TaskTraceLoad::Outcome)

namespace {

TaskTraceReport report(const QString& trace) {
    // The id is pasted into the JSON without escaping, so it must not contain quotes or
    // backslashes.
    const QByteArray json =
        R"({"task_id":"T","traces":[{"trace":{"id":")" + trace.toUtf8() + R"("}}]})";
    return TaskTraceReport(JSONValue::decode(json), "T", std::nullopt, std::nullopt);
}

// Takes the error by its own type because make_exception_ptr stores the static type; a base-class
// parameter would slice off the details.
template <class E> TaskTraceLoad::Outcome thrown(E error) {
    return std::make_exception_ptr(std::move(error));
}

} // namespace

// A second begin() keeps the id, so the answer already under way still counts.
void TaskTraceLoadTests::beginKeepsTheRequestInFlight() {
    TaskTraceLoad load;
    load.begin();
    const std::optional<QUuid> first = load.request;
    QVERIFY(first);
    load.begin();
    QCOMPARE(load.request, first);
}

// finish() compares ids first: with no request or a different one, neither a report nor an error
// gets through.
void TaskTraceLoadTests::staleOutcomesChangeNothing() {
    TaskTraceLoad load;
    load.finish(report("a"), QUuid::createUuid());
    QCOMPARE(load, TaskTraceLoad{});
    load.begin();
    const TaskTraceLoad running = load;
    load.finish(thrown(APIError::http(404, "x")), QUuid::createUuid());
    QCOMPARE(load, running);
    // A reset abandons the request: its late outcome is stale.
    const QUuid abandoned = *load.request;
    load = {};
    load.finish(report("a"), abandoned);
    QCOMPARE(load, TaskTraceLoad{});
}

void TaskTraceLoadTests::failures_data() {
    QTest::addColumn<TaskTraceLoad::Outcome>("outcome");
    QTest::addColumn<bool>("withReport");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("keepsReport");

    // A timeout is the one failure here that keeps an earlier report, and its text then says that
    // older data is shown. A 404 or an unreadable reply drops the report.
    const auto timedOut = thrown(TransportError(QNetworkReply::TimeoutError, "timeout"));
    QTest::newRow("timed-out refresh keeps the report")
        << timedOut << true << "服务响应超时。下方为上次读取的 Trace。" << true;
    QTest::newRow("timed-out first load") << timedOut << false << "服务响应超时。" << false;
    QTest::newRow("404 during a refresh drops the report")
        << thrown(APIError::http(404, "nope")) << true << "未找到此任务的 Trace 或当前账号不可见。"
        << false;
    QTest::newRow("403") << thrown(APIError::http(403, "no")) << false
                         << "当前账号无权查看此任务的 Trace。" << false;
    // The three 503 rows differ only in the server's message, which selects the text; an
    // unrecognised message is appended to the general one.
    QTest::newRow("503 unconfigured")
        << thrown(APIError::http(503, "configure observability using the Controller API")) << false
        << "Trace 暂不可用（503），请管理员在 Controller 配置可观测性。" << false;
    QTest::newRow("503 unverified scope")
        << thrown(APIError::http(503, "cannot verify trace resource scope")) << false
        << "暂时无法核实 Trace 的访问范围（503），请稍后重试。" << false;
    QTest::newRow("503 otherwise") << thrown(APIError::http(503, "upstream down")) << false
                                   << "Trace 暂不可用（503）· upstream down" << false;
    QTest::newRow("rejected document")
        << thrown(APIError::invalidResponse()) << true << "服务返回了无法识别的响应。" << false;
}

void TaskTraceLoadTests::failures() {
    QFETCH(TaskTraceLoad::Outcome, outcome);
    QFETCH(bool, withReport);
    QFETCH(QString, error);
    QFETCH(bool, keepsReport);
    TaskTraceLoad load;
    // Completes a first load, so that the failure under test meets an existing report.
    if (withReport) {
        load.begin();
        load.finish(report("old"), *load.request);
    }
    load.begin();
    QVERIFY(!load.error);
    load.finish(outcome, *load.request);
    QVERIFY(!load.request);
    QCOMPARE(load.error, std::optional<QString>(error));
    QCOMPARE(load.report.has_value(), keepsReport);
}

void TaskTraceLoadTests::successAfterFailureClearsTheError() {
    TaskTraceLoad load;
    load.begin();
    load.finish(thrown(APIError::http(403, "no")), *load.request);
    QVERIFY(load.error);
    // The error goes when the retry begins, not only when it succeeds.
    load.begin();
    QVERIFY(!load.error);
    load.finish(report("new"), *load.request);
    QVERIFY(!load.error);
    QCOMPARE(load.report->entries.first().id, QString("new"));
}

QTEST_GUILESS_MAIN(TaskTraceLoadTests)
