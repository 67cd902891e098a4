/*
 * Checks the card that lets a user approve or reject a tool call. Approval messages are posted
 * into a room, a view model is bound to message "$m0", and its texts, confirmation dialog and
 * buttons are compared. A decision goes from choose through confirm to the store, which sends it
 * to a loopback server whose replies can fail or be held back, so that each stage can be seen. The
 * last test shows which card state outlives its view.
 */
#include "ApprovalActionsViewModelTests.h"

#include "Messages/ApprovalActionsViewModel.h"
#include "Support/CardSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace rooms;

namespace {

// Builds the JSON by joining text, so nothing is escaped: body and runtime must already be valid
// inside a JSON string, and extra must be empty or start with a comma, since it follows the tool
// name directly. The closing braces end the approval and the whole content.
QByteArray approvalContent(const QByteArray& extra, const QByteArray& body = "需要批准",
                           const QByteArray& runtime = "zudar") {
    return R"({"msgtype": "m.text", "body": ")" + body + R"(",
        "org.orvanta.approval": {"version": 1, "status": "pending", "runtime": ")" +
           runtime + R"(",
        "request_id": "req-1", "tool_name": "shell")" +
           extra + "}}";
}

// Carries the same runtime, request id and context id as the requests it follows, with the status
// changed to approved.
const QByteArray kApproved = R"({"msgtype": "m.notice", "body": "已批准",
    "org.orvanta.approval": {"version": 1, "status": "approved", "runtime": "zudar",
        "request_id": "req-1", "context_id": "ctx-1"}})";

// The fixture is declared first and so destroyed last, which keeps the store alive for as long as
// the card points to it. The card shows the first of the posted contents, "$m0".
struct Card {
    CardStore fixture;
    ApprovalActionsViewModel card;
    explicit Card(const QList<QByteArray>& contents) {
        fixture.post(contents);
        card.setStore(fixture.store.store.get());
        card.setRoomID(kRoom);
        card.setMessageID("$m0");
    }
};

} // namespace

void ApprovalActionsViewModelTests::cardTexts_data() {
    QTest::addColumn<QList<QByteArray>>("contents");
    QTest::addColumn<qint64>("later");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("decide");
    QTest::addColumn<QString>("severity");
    QTest::addColumn<QString>("risk");
    QTest::addColumn<QString>("prompt");
    const QByteArray full = approvalContent(
        R"(, "context_id": "ctx-1", "severity": "high", "risk_details": "将删除文件")");
    QTest::newRow("pending with risk") << QList<QByteArray>{full} << qint64(0) << "等待处理"
                                       << "waiting" << true << "风险级别 · high"
                                       << "将删除文件"
                                       << "";
    // The card stays on the request "$m0" but takes its status from the later message, while
    // severity and risk still come from the request.
    QTest::newRow("approved by the runtime")
        << QList<QByteArray>{full, kApproved} << qint64(0) << "已批准"
        << "muted" << false << "风险级别 · high"
        << "将删除文件"
        << "";
    // The expiry is an absolute time in milliseconds. With the clock moved on by 60 seconds the
    // pending request counts as expired and can no longer be decided.
    QTest::newRow("expired") << QList<QByteArray>{approvalContent(
                                    R"(, "context_id": "ctx-1", "expires_at": 1700000030000)")}
                             << qint64(60'000) << "已过期"
                             << "muted" << false << ""
                             << ""
                             << "";
    // In the raw string \n stays a JSON escape and becomes a line break only when parsed. The
    // prompt is the question alone, without the lead-in holding the request id and without the
    // line of commands.
    const QByteArray zudar = approvalContent(
        R"(, "context_id": "ctx-1")",
        R"(Zudar needs human input (req-1): 继续部署吗？\nUse /approve req-1, /reject req-1, or /answer req-1 text.)");
    QTest::newRow("zudar prompt") << QList<QByteArray>{zudar} << qint64(0) << "等待处理"
                                  << "waiting" << true << ""
                                  << ""
                                  << "继续部署吗？";
}

void ApprovalActionsViewModelTests::cardTexts() {
    QFETCH(QList<QByteArray>, contents);
    QFETCH(qint64, later);
    QFETCH(QString, status);
    QFETCH(QString, colour);
    QFETCH(bool, decide);
    QFETCH(QString, severity);
    QFETCH(QString, risk);
    QFETCH(QString, prompt);
    CardStore fixture;
    // The clock moves before the card exists, so the first status it works out already uses the
    // later time.
    fixture.store.clock->current += later;
    fixture.post(contents);
    ApprovalActionsViewModel card;
    card.setStore(fixture.store.store.get());
    card.setRoomID(kRoom);
    card.setMessageID("$m0");
    QVERIFY(card.found());
    QCOMPARE(card.title(), "工具审批 · shell");
    QCOMPARE(card.statusText(), status);
    QCOMPARE(card.statusColor(), colour);
    QCOMPARE(card.waiting(), colour == "waiting");
    QCOMPARE(card.mayDecide(), decide);
    // No answer is being sent in these cases, so the buttons are enabled exactly when a decision
    // is allowed.
    QCOMPARE(card.actionsEnabled(), decide);
    QCOMPARE(card.severityText(), severity);
    QCOMPARE(card.riskDetails(), risk);
    QCOMPARE(card.prompt(), prompt);
}

void ApprovalActionsViewModelTests::expandedDetails_data() {
    QTest::addColumn<QByteArray>("runtime");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("parameters");
    QTest::newRow("context and parameters")
        << QByteArray("zudar")
        << QByteArray(R"(, "context_id": "ctx-1", "parameters": "{\"path\":\"/tmp\"}")")
        << "执行上下文 · ctx-1"
        << R"({"path":"/tmp"})";
    // A runtime that works without a context.
    QTest::newRow("neither") << QByteArray("openclaw") << QByteArray() << ""
                             << "";
}

// Expanding changes the title and the symbol together. Without a context id or parameters their
// texts are empty, but the request can still be shown and expanded.
void ApprovalActionsViewModelTests::expandedDetails() {
    QFETCH(QByteArray, runtime);
    QFETCH(QByteArray, extra);
    QFETCH(QString, context);
    QFETCH(QString, parameters);
    Card shown({approvalContent(extra, "需要批准", runtime)});
    QVERIFY(shown.card.found());
    QCOMPARE(shown.card.expanded(), false);
    QCOMPARE(shown.card.detailsTitle(), "查看工具参数");
    QCOMPARE(shown.card.detailsSymbol(), "chevron.right");
    shown.card.toggleExpanded();
    QCOMPARE(shown.card.expanded(), true);
    QCOMPARE(shown.card.detailsTitle(), "收起工具参数");
    QCOMPARE(shown.card.detailsSymbol(), "chevron.down");
    QCOMPARE(shown.card.senderLine(), kAgent + " · " + QString::fromUtf8(runtime));
    QCOMPARE(shown.card.requestLine(), "请求 · req-1");
    QCOMPARE(shown.card.contextLine(), context);
    QCOMPARE(shown.card.parameters(), parameters);
    shown.card.toggleExpanded();
    QCOMPARE(shown.card.expanded(), false);
}

void ApprovalActionsViewModelTests::confirmationDialog_data() {
    QTest::addColumn<bool>("approve");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("action");
    QTest::newRow("allow, confirmed") << true << true << "批准这次工具调用？"
                                      << "批准本次";
    QTest::newRow("reject, confirmed") << false << true << "拒绝这次工具调用？"
                                       << "拒绝本次";
    QTest::newRow("reject, cancelled") << false << false << "拒绝这次工具调用？"
                                       << "拒绝本次";
}

// choose only opens the dialog; confirm or dismiss closes it, and confirm alone leads to a request
// to the server.
void ApprovalActionsViewModelTests::confirmationDialog() {
    QFETCH(bool, approve);
    QFETCH(bool, confirmed);
    QFETCH(QString, title);
    QFETCH(QString, action);
    Card shown({approvalContent(R"(, "context_id": "ctx-1")")});
    QVERIFY(!shown.card.confirming());
    shown.card.choose(approve);
    QVERIFY(shown.card.confirming());
    QCOMPARE(shown.card.dialogTitle(), title);
    QCOMPARE(shown.card.dialogAction(), action);
    // Only the rejection is marked as destructive.
    QCOMPARE(shown.card.dialogDestructive(), !approve);
    QCOMPARE(shown.card.dialogMessage(),
             kAgent + " · shell\n仅处理请求 req-1，结果将发送到当前协作房间。");
    if (!confirmed) {
        shown.card.dismiss();
        QVERIFY(!shown.card.confirming());
        // Nothing was handed on: no answer is on its way and the card still offers both.
        QVERIFY(shown.fixture.store->sendingDecisions().isEmpty());
        QVERIFY(shown.card.actionsEnabled());
        QCOMPARE(shown.fixture.sends(), 0);
        return;
    }
    shown.card.confirm();
    // The dialog closes at once, before the answer is out.
    QVERIFY(!shown.card.confirming());
    // Sending needs the event loop, so the count is polled. The submitted text follows once the
    // server's reply has been handled.
    QTRY_COMPARE(shown.fixture.sends(), 1);
    QTRY_COMPARE(shown.card.statusText(), "已提交，等待运行时确认");
    // The id in the request must be the one the card holds for this choice, as approving and
    // rejecting have separate ids.
    QCOMPARE(shown.fixture.sentTransaction(0), shown.card.transaction(approve));
    const JSONObject sent = *bodyOf(shown.fixture.server.requests().last()).object();
    // Only the end of the body is compared: the command with the request id first and the context
    // id second.
    QVERIFY(sent.value("body").string()->endsWith(approve ? "/approve req-1 ctx-1"
                                                          : "/reject req-1 ctx-1"));
}

// A Matrix server recognises a repeated request by its transaction id. A retry after a failure
// must therefore reuse the id, or one decision could be posted twice, while the opposite decision
// needs an id of its own.
void ApprovalActionsViewModelTests::repeatedDecisionKeepsItsTransaction() {
    Card shown({approvalContent(R"(, "context_id": "ctx-1")")});
    // Each send fails with this reply, which releases the decision and lets the card be used
    // again.
    shown.fixture.send = {500, {}, R"({"errcode":"M_UNKNOWN","error":"boom"})"};
    const QString allow = shown.card.transaction(true);
    const QString reject = shown.card.transaction(false);
    QCOMPARE(allow.size(), 36);
    QVERIFY(allow != reject);
    for (int attempt = 0; attempt < 2; ++attempt) {
        shown.card.choose(true);
        shown.card.confirm();
        QTRY_COMPARE(shown.fixture.sends(), attempt + 1);
        // The next attempt must wait for the store to let go of the failed one, because a card
        // whose answer is still being sent ignores choose.
        QTRY_VERIFY(shown.fixture.store->sendingDecisions().isEmpty());
        QTRY_VERIFY(shown.card.actionsEnabled());
    }
    // The third answer is held: the server has the request, the client not yet its reply.
    const CannedReply failure = shown.fixture.send;
    shown.fixture.send.hold = true;
    shown.card.choose(false);
    shown.card.confirm();
    QTRY_COMPARE(shown.fixture.sends(), 3);
    QCOMPARE(shown.fixture.sentTransaction(0), allow);
    QCOMPARE(shown.fixture.sentTransaction(1), allow);
    QCOMPARE(shown.fixture.sentTransaction(2), reject);
    // Holding the reply keeps this stage in place; otherwise the failure could arrive while the
    // request count is being polled.
    QCOMPARE(shown.card.statusText(), "提交中…");
    shown.fixture.server.answerHeld(failure);
    // After the failure the card returns to waiting and offers both choices again, without any
    // submitted mark.
    QTRY_COMPARE(shown.card.statusText(), "等待处理");
    QVERIFY(shown.card.actionsEnabled());
}

void ApprovalActionsViewModelTests::sendingShowsProgressThenSubmitted() {
    Card shown({approvalContent(R"(, "context_id": "ctx-1")")});
    shown.card.choose(true);
    shown.card.confirm();
    // The store holds the decision from the moment it starts sending.
    QCOMPARE(shown.card.statusText(), "提交中…");
    QCOMPARE(shown.card.statusColor(), "waiting");
    QVERIFY(!shown.card.actionsEnabled());
    // A second choice during sending must not open the dialog, or two opposing answers could go
    // out for one request.
    shown.card.choose(false);
    QVERIFY(!shown.card.confirming());
    QTRY_COMPARE(shown.card.statusText(), "已提交，等待运行时确认");
    // Success also ends the right to decide, although the runtime has not confirmed anything yet.
    QCOMPARE(shown.card.mayDecide(), false);
    QCOMPARE(shown.fixture.sends(), 1);
}

void ApprovalActionsViewModelTests::stateOutlivesTheViewButNotTheVersion() {
    CardStore fixture;
    fixture.post({approvalContent(R"(, "context_id": "ctx-1")")});
    // Declared outside the inner block and before the second card, so it outlives both view models
    // that use it.
    CardStates states;
    QString allow;
    {
        // The first card is destroyed at the end of this block, as when a list drops a row
        // scrolled out of sight. Whatever the second card knows has to come from the shared
        // states.
        ApprovalActionsViewModel first;
        first.setStates(&states);
        first.setStore(fixture.store.store.get());
        first.setRoomID(kRoom);
        first.setMessageID("$m0");
        first.toggleExpanded();
        first.choose(false);
        QVERIFY(first.confirming());
        allow = first.transaction(true);
    }
    ApprovalActionsViewModel again;
    again.setStates(&states);
    again.setStore(fixture.store.store.get());
    again.setRoomID(kRoom);
    again.setMessageID("$m0");
    QVERIFY(again.expanded());
    QCOMPARE(again.transaction(true), allow);
    // The rebuilt card is still asking about the rejection it was asked for.
    QVERIFY(again.confirming());
    QVERIFY(again.dialogDestructive());

    // An edit is a new version of the request: fresh state, fresh ids.
    ChatRoom room = *fixture.store->matrix().rooms.constFind(kRoom);
    MatrixEvent edited = CardStore::agentMessage(
        "$edit", approvalContent(R"(, "context_id": "ctx-1")"), CardStore::kAsked + 5000);
    // The new content goes in before the relation, so it holds the approval alone and not the link
    // to "$m0".
    edited.content.insert("m.new_content", edited.content);
    edited.content.insert("m.relates_to",
                          JSONObject{{"rel_type", "m.replace"}, {"event_id", "$m0"}});
    room.ingest({edited});
    put(*fixture.store.store, room);
    // The card is still bound to "$m0", so the message id alone cannot be what its state is kept
    // by: the edit has to close the details and the dialog and give new transaction ids.
    QTRY_VERIFY(!again.expanded());
    QVERIFY(!again.confirming());
    QVERIFY(again.transaction(true) != allow);
}

// Runs with a core application only: the event loop is needed for the server and the polling, a
// display is not.
QTEST_GUILESS_MAIN(ApprovalActionsViewModelTests)
