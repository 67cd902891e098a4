#include "AppStoreSendingTests.h"

#include "Conversation/Execution.h"
#include "MatrixTestSession.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

namespace {

using namespace rooms;

const QString kDraftKey = kRoom + u'|';
const QString kTransaction = QStringLiteral("txn-1");
const char* kRefusal = R"({"errcode":"M_FORBIDDEN","error":"不许发言"})";
const char* kBroken = R"({"errcode":"M_UNKNOWN","error":"坏了"})";

enum class Outcome { Refused, Broken, Dropped };

//! How the homeserver answers the PUT of a message: the first two answer at once, the last
//! holds the request until the test drops the connection (and every retry of it).
CannedReply replyFor(Outcome outcome) {
    switch (outcome) {
    case Outcome::Refused:
        return {403, {}, kRefusal};
    case Outcome::Broken:
        return {500, {}, kBroken};
    case Outcome::Dropped:
        break;
    }
    return {200, {}, {}, true};
}

//! The echo of this account's message sent under `transaction`.
MatrixEvent echoOf(const QString& transaction) {
    MatrixEvent event = message(u'$' + transaction, 10 * 60'000, kMe);
    event.unsignedData = MatrixEvent::Unsigned{JSONValue(transaction), {}};
    return event;
}

Draft draftUnder(const QString& text, const QString& transaction) {
    Draft draft;
    draft.setText(text);
    draft.transaction = transaction;
    return draft;
}

//! A store around a loopback homeserver that answers sends with `send` (each send request is
//! also passed to `onSend`), and the room "!r:h".
struct SendingStore {
    CannedReply send{200, {}, R"({"event_id":"$sent"})"};
    std::function<void()> onSend;
    LoopbackServer server;
    TestStore store;
    explicit SendingStore(ChatRoom chat = room(messages(1, 2)))
        : server([this](const RecordedRequest& request) {
              if (!request.path().contains("/send/"))
                  return CannedReply{404, {}, "{}"};
              if (onSend)
                  onSend();
              return send;
          }),
          store(loopbackSession(server.address())) {
        put(*store.store, chat);
    }
    int sends() const { return requestsTo(server, "/send/"); }
    //! Ends the held request and every later one (the transport may resend it) without answer.
    void dropAll() {
        send = CannedReply{200, {}, {}, false, true};
        server.dropHeld();
    }
    //! Runs a send of "你好" under `transaction`; a held request is dropped once it arrived.
    bool sendHello(const QString& transaction = kTransaction) {
        auto task = store->send(kRoom, "你好", std::nullopt, transaction, {});
        if (send.hold) {
            if (!QTest::qWaitFor([this] { return sends() == 1; }))
                return false;
            dropAll();
        }
        return awaitTask(std::move(task));
    }
};

//! The private room of the person and the agent, whose latest run is `run` in `status`.
ChatRoom agentRoom(const QString& status, const QString& run = QStringLiteral("r1")) {
    MatrixEvent state = message("$run-" + run, 5 * 60'000, kAgent);
    state.content = {
        {"msgtype", "m.notice"},
        {"body", "执行状态"},
        {"com.orvanta.execution", JSONObject{{"run_id", run},
                                             {"status", status},
                                             {"capabilities", JSONArray{"stop", "steer"}}}}};
    ChatRoom chat = room({message("$1", 60'000, kMe), state});
    chat.members = {{kMe, kMe}, {kAgent, kAgent}};
    return chat;
}

QueuedMessage queued(const QString& id, const QString& text) {
    QueuedMessage message;
    message.id = id;
    message.waitingFor =
        Execution{kAgent, "r1", "running", false, true, true, false, {}, 5 * 60'000};
    message.text = text;
    return message;
}

//! A store whose agent room's run r1 has completed, with `queue` behind it.
struct QueueStore : SendingStore {
    explicit QueueStore(QList<QueuedMessage> queue, const QString& status = "completed")
        : SendingStore(agentRoom(status)) {
        store->setWorkers({agent()});
        store->setQueues({{kRoom, queue}});
    }
    QList<QueuedMessage> queue() const { return store->queues().value(kRoom); }
};

QStringList sentBodies(const LoopbackServer& server) {
    QStringList bodies;
    for (const RecordedRequest& request : server.requests())
        if (request.path().contains("/send/"))
            bodies.append(bodyOf(request).object()->value("body").string().value_or(QString()));
    return bodies;
}

//! A failure without a draft shows on the queued message of its transaction, else as an alert.
void failurePlaces() {
    QTest::addColumn<bool>("queued");
    QTest::newRow("on the queued message") << true;
    QTest::newRow("as an alert") << false;
}

bool shownWhere(const AppStore& store, bool queued, const QString& text) {
    const std::optional<QString> shown(text);
    return store.queues().value(kRoom).value(0).deliveryError == (queued ? shown : std::nullopt) &&
           store.error() == (queued ? std::nullopt : shown);
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

void AppStoreSendingTests::failedSendKeepsTheDraft_data() {
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("error");
    QTest::newRow("refused") << Outcome::Refused << "当前账号没有访问权限：不许发言";
    QTest::newRow("server failure") << Outcome::Broken << "请求失败（500）：坏了";
    QTest::newRow("held, then dropped") << Outcome::Dropped << "网络连接已中断。";
}

void AppStoreSendingTests::failedSendKeepsTheDraft() {
    QFETCH(Outcome, outcome);
    QFETCH(QString, error);
    SendingStore sending;
    sending.send = replyFor(outcome);
    sending.store->setDrafts({{kDraftKey, draftUnder("你好", kTransaction)},
                              {"!other:h|", draftUnder("别处", kTransaction)}});
    QVERIFY(!sending.sendHello());
    QCOMPARE(sending.sends() > 0, true);
    if (outcome != Outcome::Dropped)
        QCOMPARE(sending.sends(), 1);
    const Draft draft = sending.store->drafts().value(kDraftKey);
    QCOMPARE(draft.text(), QStringLiteral("你好"));
    QCOMPARE(draft.transaction, kTransaction);
    QCOMPARE(draft.deliveryError, std::optional<QString>(error));
    QVERIFY(!sending.store->drafts().value("!other:h|").deliveryError);
    QVERIFY(!sending.store->error());
    QVERIFY(!sending.store->sending(kRoom));
}

void AppStoreSendingTests::failureWithoutADraft_data() {
    failurePlaces();
}

void AppStoreSendingTests::failureWithoutADraft() {
    QFETCH(bool, queued);
    SendingStore sending;
    sending.send = replyFor(Outcome::Broken);
    // A draft of the room under another transaction is not the one that failed.
    sending.store->setDrafts({{kDraftKey, draftUnder("别的", "txn-other")}});
    if (queued)
        sending.store->setQueues({{kRoom, {::queued(kTransaction, "你好")}}});
    QVERIFY(!sending.sendHello());
    QVERIFY(shownWhere(*sending.store.store, queued, "请求失败（500）：坏了"));
    QVERIFY(!sending.store->drafts().value(kDraftKey).deliveryError);
}

void AppStoreSendingTests::echoBeforeTheFailureCountsAsDelivered() {
    SendingStore sending;
    sending.send = replyFor(Outcome::Broken);
    sending.onSend = [&sending] {
        sending.store->changeMatrix(
            [](MatrixState& m) { m.rooms.find(kRoom)->ingest({echoOf(kTransaction)}); });
    };
    sending.store->setDrafts({{kDraftKey, draftUnder("你好", kTransaction)}});
    QVERIFY(sending.sendHello());
    QVERIFY(!sending.store->drafts().value(kDraftKey).deliveryError);
    QVERIFY(!sending.store->error());
    QVERIFY(!sending.store->sending(kRoom));
}

void AppStoreSendingTests::echoWhileTheRequestWaitsCountsAsDelivered() {
    SendingStore sending;
    sending.send = CannedReply{200, {}, {}, true};
    sending.store->setDrafts({{kDraftKey, draftUnder("你好", kTransaction)}});
    auto task = sending.store->send(kRoom, "你好", std::nullopt, kTransaction, {});
    QTRY_COMPARE(sending.sends(), 1);
    QVERIFY(sending.store->sending(kRoom));
    // The sync loop sees the echo and cancels the request that still waits for its answer.
    sending.store->reconcileDeliveries(kRoom, {echoOf(kTransaction)});
    QVERIFY(awaitTask(std::move(task)));
    QVERIFY(!sending.store->drafts().value(kDraftKey).deliveryError);
    QVERIFY(!sending.store->error());
    QVERIFY(!sending.store->sending(kRoom));
}

void AppStoreSendingTests::refusedPosterSendsNothing_data() {
    failurePlaces();
}

void AppStoreSendingTests::refusedPosterSendsNothing() {
    QFETCH(bool, queued);
    ChatRoom chat = room(messages(1, 2));
    chat.powerLevels = {{"events_default", 50}, {"users_default", 0}};
    SendingStore sending(chat);
    if (queued)
        sending.store->setQueues({{kRoom, {::queued(kTransaction, "你好")}}});
    QVERIFY(!sending.sendHello());
    QCOMPARE(sending.sends(), 0);
    QVERIFY(shownWhere(*sending.store.store, queued, "当前账号没有发言权限。"));
    QVERIFY(!sending.store->sending(kRoom));
}

void AppStoreSendingTests::manualSendOfAQueuedMessage() {
    QueueStore queue({queued("Q1", "先发"), queued("Q2", "后发")});
    // The person sends the second one early; the head stays.
    awaitTask(queue.store->sendQueued(queue.queue().at(1), kRoom, false));
    QCOMPARE(sentBodies(queue.server), QStringList{"后发"});
    QCOMPARE(queue.queue().size(), 1);
    QCOMPARE(queue.queue().first().id, QStringLiteral("Q1"));
    QVERIFY(!queue.store->error());
    QVERIFY(!queue.store->sending(kRoom));
}

void AppStoreSendingTests::retryToAnotherTargetIsRefused() {
    // It failed as a plain message; meanwhile the agent runs again, so a retry would steer.
    QueuedMessage failed = queued("Q1", "重试");
    failed.failedRoute = SendRoute::message();
    QueueStore queue({failed}, "running");
    awaitTask(queue.store->sendQueued(failed, kRoom, false));
    QCOMPARE(queue.sends(), 0);
    QCOMPARE(queue.queue().size(), 1);
    QVERIFY(queue.queue().first().failed());
    QCOMPARE(queue.queue().first().deliveryError,
             std::optional<QString>("原执行目标已变化，未重发排队消息。"));
    QVERIFY(!queue.store->error());
}

void AppStoreSendingTests::removingTheHeadReleasesTheNext() {
    QueueStore queue({queued("Q1", "第一条"), queued("Q2", "第二条")});
    queue.store->removeQueued(queue.queue().first(), kRoom);
    // The completed run r1 releases the new head once, by itself.
    QTRY_COMPARE(sentBodies(queue.server), QStringList{"第二条"});
    QTRY_VERIFY(!queue.store->queues().contains(kRoom));
    QVERIFY(!queue.store->sending(kRoom));
}

// Removing the head releases the next on the event loop's next turn; the store goes before it.
void AppStoreSendingTests::aReleaseDueAfterItsStoreIsGoneSendsNothing() {
    QueueStore queue({queued("Q1", "第一条"), queued("Q2", "第二条")});
    queue.store->removeQueued(queue.queue().first(), kRoom);
    queue.store.store.reset();
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(queue.sends(), 0);
}

void AppStoreSendingTests::removingDuringASendDoesNothing() {
    QueueStore queue({queued("Q1", "第一条"), queued("Q2", "第二条")});
    queue.send = CannedReply{200, {}, {}, true};
    auto task = queue.store->sendQueued(queue.queue().at(1), kRoom, false);
    QTRY_COMPARE(queue.sends(), 1);
    QVERIFY(queue.store->sending(queue.queue().at(1), kRoom));
    queue.store->removeQueued(queue.queue().first(), kRoom);
    QCOMPARE(queue.queue().size(), 2);
    queue.dropAll();
    awaitTask(std::move(task));
    QCOMPARE(queue.queue().size(), 2);
    QVERIFY(queue.queue().at(1).failed());
    QCOMPARE(queue.queue().at(1).deliveryError, std::optional<QString>("网络连接已中断。"));
}

void AppStoreSendingTests::clearingAQueueLeavesOtherRooms() {
    QueueStore queue({queued("Q1", "一"), queued("Q2", "二")});
    // A manual send leaves the room's release state behind.
    awaitTask(queue.store->sendQueued(queue.queue().at(1), kRoom, false));
    QVERIFY(queue.store->releases().contains(kRoom));
    queue.store->changeQueues(
        [](auto& queues) { queues.insert("!other:h", {queued("Q3", "三")}); });
    queue.store->clearQueue(kRoom);
    QCOMPARE(queue.store->queues().keys(), QStringList{"!other:h"});
    QVERIFY(!queue.store->releases().contains(kRoom));
    queue.store->clearQueue("!nowhere:h");
    QCOMPARE(queue.store->queues().keys(), QStringList{"!other:h"});
}

QTEST_GUILESS_MAIN(AppStoreSendingTests)
