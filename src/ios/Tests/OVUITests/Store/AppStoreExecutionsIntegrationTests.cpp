#include "AppStoreExecutionsIntegrationTests.h"

#include "Conversation/Execution.h"
#include "Support/FixtureSupport.h"
#include "Support/StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("@zhangwei:orvanta.local");
const QString kManager = QStringLiteral("@manager-default:orvanta.local");
const QString kRoom = QStringLiteral("!manager-zhangwei:orvanta.local");
const QString kRequest = QStringLiteral("长任务：整理本周进展");
constexpr int kWait = 20000;

//! A Manager's notice of `run` in `status`.
JSONObject statusContent(const QString& status, const QString& run) {
    const JSONObject execution{
        {"run_id", run}, {"status", status}, {"capabilities", JSONArray{"stop", "steer"}}};
    return JSONObject{{"msgtype", "m.notice"},
                      {"body", "执行状态：" + status},
                      {"com.orvanta.execution", execution}};
}

JSONObject statusPost(const QString& status, int afterMs) {
    return JSONObject{{"after_ms", afterMs}, {"content", statusContent(status, "{{run_id}}")}};
}

//! Far beyond any test: a run of the fixture ends only when the test ends it.
constexpr int kNever = 600'000;

//! The demo with zhangwei managing and the Manager running a long run on "长任务": it does not
//! complete by itself (the test completes it through test control); a stop it answers with
//! "stopping", "stopped".
QString executionsFixture(const QTemporaryDir& folder) {
    return fixtures::demoVariant(folder, "executions.json", [](JSONObject& fixture) {
        fixtures::letManage(fixture, kUser);
        fixtures::prependAgentRule(
            fixture,
            JSONObject{
                {"agent", kManager},
                {"room", kRoom},
                {"from", kUser},
                {"match", "^长任务"},
                {"posts", JSONArray{statusPost("running", 200), statusPost("completed", kNever)}},
                {"on_stop", JSONArray{statusPost("stopping", 200), statusPost("stopped", 200)}}});
    });
}

const ChatRoom* managerRoom(const AppStore& store) {
    const auto found = store.matrix().rooms.constFind(kRoom);
    return found == store.matrix().rooms.constEnd() ? nullptr : &*found;
}

//! The event of the room that echoes the account's send under `transaction`.
std::optional<MatrixEvent> echoOf(const AppStore& store, const QString& transaction) {
    const ChatRoom* room = managerRoom(store);
    if (!room)
        return std::nullopt;
    for (const MatrixEvent& event : room->events())
        if (event.confirmsSend(transaction, kRoom, kUser, false))
            return event;
    return std::nullopt;
}

//! Position of a message in the room's time order; -1 when it is not there.
qsizetype positionOf(const AppStore& store, const std::function<bool(const ChatMessage&)>& test) {
    const QList<ChatMessage> messages = managerRoom(store)->messages();
    for (qsizetype index = 0; index < messages.size(); ++index)
        if (test(messages[index]))
            return index;
    return -1;
}

std::optional<Execution> managerRun(const AppStore& store) {
    for (const Execution& execution : store.latest(kRoom))
        if (execution.agent == kManager)
            return execution;
    return std::nullopt;
}

//! With the account signed in and syncing: the Managers loaded, "长任务" sent and its run seen
//! running.
std::optional<Execution> startRun(TestStore& store) {
    awaitTask(store->refresh());
    if (!QTest::qWaitFor([&] { return managerRoom(*store.store) != nullptr; }, kWait) ||
        !awaitTask(store->send(kRoom, kRequest, std::nullopt, newTransactionID(), {})) ||
        !QTest::qWaitFor([&] { return !store->active(kRoom).isEmpty(); }, kWait))
        return std::nullopt;
    return store->active(kRoom).first();
}

} // namespace

void AppStoreExecutionsIntegrationTests::queuedMessageWaitsForTheRunAndGoesWhenItCompletes() {
    QTemporaryDir folder;
    TestDeployment deployment(executionsFixture(folder), {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signInAs(*store.store, deployment, "zhangwei"));
    SyncRun run(*store.store);
    const auto started = startRun(store);
    QVERIFY(started);
    const Execution execution = *started;
    QCOMPARE(execution.agent, kManager);
    QCOMPARE(execution.status, QStringLiteral("running"));
    QVERIFY(store->canQueue(execution, kRoom));

    const QueuedMessage queued{
        newTransactionID(), execution, "顺便列出本周的风险", std::nullopt, {}, {}, {}};
    store->setQueues({{kRoom, {queued}}});
    // The Manager reports progress: a sync pass while the run executes. Its release attempt
    // (which creates the room's release record) must keep the message.
    testControl(deployment, "inject",
                {{"room_id", kRoom},
                 {"sender", kManager},
                 {"content", JSONObject{{"msgtype", "m.text"}, {"body", "仍在整理…"}}}});
    QTRY_VERIFY_WITH_TIMEOUT(store->releases().contains(kRoom), kWait);
    QVERIFY2(store->active(kRoom).contains(execution), "the run ended before the check");
    QCOMPARE(store->queues().value(kRoom), QList<QueuedMessage>{queued});
    QVERIFY(!store->sending(kRoom));
    QVERIFY(!store->releases().value(kRoom).last);
    QVERIFY(!echoOf(*store.store, queued.id));

    // The run completes: the message goes out as a plain message, after the completion.
    testControl(deployment, "inject",
                {{"room_id", kRoom},
                 {"sender", kManager},
                 {"content", statusContent("completed", execution.run)}});
    QTRY_VERIFY_WITH_TIMEOUT(echoOf(*store.store, queued.id), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!store->queues().contains(kRoom), kWait);
    QCOMPARE(store->releases().value(kRoom).last, std::optional<QString>(execution.id()));
    const MatrixEvent echo = *echoOf(*store.store, queued.id);
    QCOMPARE(echo.content.value("body").string(), std::optional<QString>(queued.text));
    QVERIFY(!echo.content.contains("com.orvanta.control"));
    const qsizetype completion = positionOf(*store.store, [&](const ChatMessage& message) {
        const auto state = message.execution();
        return message.sender == kManager && state &&
               state->value("run_id").string() == execution.run &&
               state->value("status").string() == QStringLiteral("completed");
    });
    const qsizetype released = positionOf(
        *store.store, [&](const ChatMessage& message) { return message.id == echo.id(); });
    QVERIFY(completion >= 0);
    QVERIFY(released > completion);
}

void AppStoreExecutionsIntegrationTests::stopEndsTheRunAndTheRoomShowsItStopped() {
    QTemporaryDir folder;
    TestDeployment deployment(executionsFixture(folder), {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signInAs(*store.store, deployment, "zhangwei"));
    SyncRun run(*store.store);
    const auto started = startRun(store);
    QVERIFY(started);
    const Execution execution = *started;
    QVERIFY(execution.stop);
    QCOMPARE(store->stopRequest(execution, kRoom), StopRequest::None);

    const QString transaction = newTransactionID();
    QVERIFY(awaitTask(store->control(execution, kRoom, true, "停止当前执行", transaction, {}, {})));
    // Until the Manager answers, the stop waits (recorded, or through its echo).
    QCOMPARE(store->stopRequest(execution, kRoom), StopRequest::Waiting);

    QTRY_COMPARE_WITH_TIMEOUT(managerRun(*store.store).value_or(Execution()).status,
                              QStringLiteral("stopped"), kWait);
    const Execution stopped = *managerRun(*store.store);
    QCOMPARE(stopped.run, execution.run);
    QVERIFY(store->active(kRoom).isEmpty());
    QCOMPARE(store->stopRequest(stopped, kRoom), StopRequest::None);
    QVERIFY(!store->pendingStops().contains(kRoom));
    QVERIFY(!store->sending(kRoom));

    // The stop went out as a control message of that run, without a read audience.
    const auto echo = echoOf(*store.store, transaction);
    QVERIFY(echo);
    QCOMPARE(echo->content.value("body").string(), std::optional<QString>("停止当前执行"));
    const JSONValue controlValue = echo->content.value("com.orvanta.control");
    const JSONObject* control = controlValue.object();
    QVERIFY(control);
    QCOMPARE(*control,
             (JSONObject{{"agent_id", kManager}, {"run_id", execution.run}, {"action", "stop"}}));
    QVERIFY(!echo->content.contains("com.orvanta.read_audience"));

    // Nothing is left to stop.
    QVERIFY(!awaitTask(
        store->control(execution, kRoom, true, "停止当前执行", newTransactionID(), {}, {})));
    QCOMPARE(store->error(), std::optional<QString>("执行状态已更新，请重新确认目标。"));
}

QTEST_GUILESS_MAIN(AppStoreExecutionsIntegrationTests)
