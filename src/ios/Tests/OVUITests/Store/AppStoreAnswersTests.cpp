/*
 * Checks how a store delivers the user's answer to an agent's approval request or question.
 * AnswerStore prepares a room with one pending request of each sort and a loopback server whose
 * sends can be counted. The tests answer through the store and cover a delivered or failed send, a
 * request that has changed or ended and is refused before sending, and an answer refused while
 * another is in flight. Answers of both sorts are recorded in submittedApprovals under the
 * request's ID.
 */
#include "AppStoreAnswersTests.h"

#include "MatrixTestSession.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QTest>

namespace {

using namespace rooms;

enum class Kind { Approve, Reject, Question };

//! A minute before the test clock's start, so neither request has expired.
constexpr qint64 kAsked = 1'700'000'000'000 - 60'000;

MatrixEvent agentMessage(const QString& id, const QByteArray& content, qint64 ts = kAsked) {
    MatrixEvent event = message(id, ts, kAgent);
    // The content replaces what message() filled in. The dereference requires `content` to be
    // valid JSON with an object at the top level.
    event.content = *JSONValue::decode(content).object();
    return event;
}

const char* kApproval = R"({"msgtype": "m.text", "body": "需要批准",
    "org.orvanta.approval": {"version": 1, "status": "pending", "runtime": "zudar",
        "request_id": "req-1", "context_id": "ctx-1", "tool_name": "shell"}})";

// Carries the request_id and context_id of kApproval, so ingesting it settles that request.
const char* kApproved = R"({"msgtype": "m.notice", "body": "已批准",
    "org.orvanta.approval": {"version": 1, "status": "approved", "runtime": "zudar",
        "request_id": "req-1", "context_id": "ctx-1"}})";

const char* kQuestion = R"({"msgtype": "m.text", "body": "请回答",
    "org.orvanta.run": {"version": "1", "run_id": "run-q", "blocks": [
        {"type": "confirmation", "confirmation_id": "ask-1", "status": "pending",
         "questions": [{"id": "q1", "question": "用哪个？",
                        "options": [{"id": "a", "label": "甲"}, {"id": "b", "label": "乙"}]}]}]}})";

// Selects option "a" of question "q1"; both IDs must match those in kQuestion.
const QHash<QString, QSet<QString>> kChoice{{"q1", {"a"}}};

//! A store whose room holds a pending approval and a pending question of its agent; the
//! loopback server answers sends with `send`.
struct AnswerStore {
    // The handler reads this on each request, so a test can change the reply after construction.
    // It is declared before the server, so it exists before the server does and outlives it.
    CannedReply send{200, {}, R"({"event_id":"$sent"})"};
    LoopbackServer server;
    TestStore store;
    // The handler captures `this`, so an AnswerStore must stay where it was built.
    AnswerStore()
        : server([this](const RecordedRequest& request) {
              return request.path().contains("/send/") ? send : CannedReply{404, {}, "{}"};
          }),
          store(loopbackSession(server.address())) {
        store->setWorkers({agent()});
        put(*store.store,
            room({message("$1", kAsked - 60'000), agentMessage("$approval", kApproval),
                  agentMessage("$question", kQuestion, kAsked + 1)}));
    }
    // Reads the store's current list on each call; value(0) gives a default-constructed approval
    // when the list is empty.
    Approval approval() const { return store->approvals().value(0); }
    QuestionRequest question() const { return store->questions().value(0); }
    QCoro::Task<bool> answer(Kind kind) {
        if (kind == Kind::Question)
            return store->answer(question(), kChoice, {}, QStringLiteral("txn-1"));
        return store->answer(approval(), kind == Kind::Approve, QStringLiteral("txn-1"));
    }
    QString requestID(Kind kind) const {
        return kind == Kind::Question ? question().id() : approval().id;
    }
    int sends() const { return requestsTo(server, "/send/"); }
};

JSONValue answerObject(const JSONObject& content) {
    return content.value("com.orvanta.answer");
}

} // namespace

// QTest columns carry their values through the metatype system, so Kind must be registered. The
// macro has to stand outside namespaces, hence its place after the anonymous one.
Q_DECLARE_METATYPE(Kind)

void AppStoreAnswersTests::answerDelivers_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("status");
    QTest::newRow("approve") << Kind::Approve << 200;
    QTest::newRow("reject") << Kind::Reject << 200;
    QTest::newRow("question") << Kind::Question << 200;
    QTest::newRow("approval send fails") << Kind::Approve << 500;
    QTest::newRow("question send fails") << Kind::Question << 500;
}

void AppStoreAnswersTests::answerDelivers() {
    QFETCH(Kind, kind);
    QFETCH(int, status);
    AnswerStore answers;
    QCOMPARE(answers.store->approvals().size(), 1);
    QCOMPARE(answers.store->questions().size(), 1);
    if (status != 200)
        answers.send = {status, {}, R"({"errcode":"M_UNKNOWN","error":"boom"})"};
    const QString id = answers.requestID(kind);
    // Both requests are copied before answering, because the getters read the store's current
    // lists, which the answer may change.
    const Approval approval = answers.approval();
    const QuestionRequest question = answers.question();
    const bool delivered = awaitTask(answers.answer(kind));
    QCOMPARE(delivered, status == 200);
    // A failed send must not mark the request as submitted, and either way the sending set is
    // empty again afterwards.
    QCOMPARE(answers.store->submittedApprovals(), delivered ? QSet<QString>{id} : QSet<QString>());
    QVERIFY(answers.store->sendingDecisions().isEmpty());
    QCOMPARE(answers.sends(), 1);
    if (!delivered)
        return;
    const JSONObject sent = *bodyOf(answers.server.requests().last()).object();
    const QString body = sent.value("body").string().value_or(QString());
    // The agent is addressed twice, as text at the start of the body and by ID in m.mentions, so
    // both are checked.
    QVERIFY2(body.startsWith(QStringLiteral("@agent ")), qPrintable(body));
    QCOMPARE(sent.value("m.mentions"), JSONValue(JSONObject{{"user_ids", JSONArray{kAgent}}}));
    if (kind == Kind::Question) {
        const auto response = question.response(kChoice, {}, kMe, answers.store.clock->now());
        // The expected text is rebuilt from the copied request; endsWith allows for the mention in
        // front of it.
        QVERIFY(body.endsWith(response->body));
        QCOMPARE(answerObject(sent), answerObject(response->content));
    } else {
        const bool approve = kind == Kind::Approve;
        QVERIFY(body.endsWith(approval.command(approve)));
        QCOMPARE(answerObject(sent), answerObject(approval.answerContent(approve, kMe)));
    }
}

void AppStoreAnswersTests::staleRequestsAreRefused_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<QString>("error");
    const QString approvalText = QStringLiteral("审批已更新或结束，请重新核对请求。");
    const QString questionText = QStringLiteral("提问已更新或结束，请查看最新内容。");
    QTest::newRow("approval changed since drawn") << Kind::Approve << false << approvalText;
    QTest::newRow("approval settled through sync") << Kind::Reject << true << approvalText;
    QTest::newRow("question changed since drawn") << Kind::Question << false << questionText;
    QTest::newRow("question expired") << Kind::Question << true << questionText;
}

void AppStoreAnswersTests::staleRequestsAreRefused() {
    QFETCH(Kind, kind);
    QFETCH(bool, settled);
    QFETCH(QString, error);
    AnswerStore answers;
    Approval approval = answers.approval();
    QuestionRequest question = answers.question();
    if (!settled) {
        // Only the copies are altered, so they no longer match the requests the store holds.
        approval.tool = QStringLiteral("rm");
        question.requestedOf = kPeer;
    } else if (kind == Kind::Question) {
        // The question was asked 59,999 ms before the clock's start, so adding 31 minutes makes it
        // almost 32 minutes old and expired.
        answers.store.clock->current += 31 * 60'000;
    } else {
        answers.store->changeMatrix([](MatrixState& m) {
            // The store's approval is now settled, while the copy taken above still describes it
            // as pending.
            m.rooms.find(kRoom)->ingest({agentMessage("$approved", kApproved, kAsked + 2)});
        });
    }
    const bool delivered =
        kind == Kind::Question
            ? awaitTask(answers.store->answer(question, kChoice, {}, "txn-1"))
            : awaitTask(answers.store->answer(approval, kind == Kind::Approve, "txn-1"));
    QVERIFY(!delivered);
    QCOMPARE(answers.store->errorText(), error);
    QCOMPARE(answers.sends(), 0);
    QVERIFY(answers.store->sendingDecisions().isEmpty());
    QVERIFY(answers.store->submittedApprovals().isEmpty());
}

void AppStoreAnswersTests::busySlotRefusesAnAnswer() {
    AnswerStore answers;
    answers.send = {200, {}, {}, true};
    const Approval approval = answers.approval();
    // The task is kept but not awaited, so the approval is still being sent while the question is
    // answered.
    auto first = answers.answer(Kind::Approve);
    // Once the request has reached the server, the slot is certainly taken before the second
    // answer is tried.
    QTRY_COMPARE(answers.sends(), 1);
    QCOMPARE(answers.store->sendingDecisions(), QSet<QString>{approval.id});
    QVERIFY(!awaitTask(answers.answer(Kind::Question)));
    QCOMPARE(answers.sends(), 1);
    QCOMPARE(answers.store->sendingDecisions(), QSet<QString>{approval.id});
    QVERIFY(answers.store->submittedApprovals().isEmpty());
    // Unlike a stale request, a refusal because of a busy slot sets no error.
    QVERIFY(!answers.store->error());
}

QTEST_GUILESS_MAIN(AppStoreAnswersTests)
