/*
 * Checks the two kinds of decision an agent can ask of a user: approving a tool call and answering
 * a block of questions. Both follow the same path: a request is parsed from an agent's message,
 * its status is worked out from later messages, a local submitted flag and the current time, and a
 * reply is produced. The helpers build requests, settlements and answers as messages whose ids
 * must match (req:1 with $req and c1, q1 with $q), and many table rows change a single one of
 * these to show that the match is needed.
 */
#include "DecisionTests.h"

#include "Conversation/Approval.h"
#include "Conversation/QuestionRequest.h"

#include <QTest>

Q_DECLARE_METATYPE(JSONObject)
Q_DECLARE_METATYPE(DecisionStatus)

namespace {

const QString kRoom = QStringLiteral("!r:x");
const QString kAgent = QStringLiteral("@agent:x");
const QString kMe = QStringLiteral("@me:x");
// Must stay below kAgent: globals in one source file are initialised from top to bottom, and this
// set copies the string.
const QSet<QString> kAgents{kAgent};

JSONObject object(const QByteArray& json) {
    return *JSONValue::decode(json).object();
}

// Builds a message that was never edited: latestID equals id and updatedAt equals the timestamp.
// The body is taken from the content and is empty when that has none. The default time of 1000
// enters the deadline checked in questionParsing().
ChatMessage message(const QString& id, const QString& sender, const QByteArray& content,
                    qint64 time = 1000) {
    ChatMessage m;
    m.id = m.latestID = id;
    m.sender = sender;
    m.timestamp = m.updatedAt = time;
    m.content = object(content);
    m.body = m.content.value("body").string().value_or(QString());
    return m;
}

// The members are spliced in after tool_name, so the fragment has to start with a comma. The
// status is pending, the one in which a message counts as a request.
QByteArray approvalJSON(const QByteArray& members) {
    return R"({"org.orvanta.approval": {"version": 1, "status": "pending", "request_id": "req:1",
               "tool_name": "shell")" +
           members + "}}";
}

// Dereferences the parse result unchecked, so it may be used just with members that
// approvalParsing() shows to be accepted.
Approval approval(const QByteArray& members) {
    return *Approval::from(message("$req", kAgent, approvalJSON(members)), kRoom, kAgents);
}

// A later message that reports the outcome of req:1. Its defaults, the asking agent and context
// c1, fit the request in approvalStatus(); passing another sender or context gives a settlement
// that must not count.
ChatMessage settling(const QByteArray& status, const QString& sender = kAgent,
                     const QByteArray& context = "c1") {
    return message(
        "$s", sender,
        R"({"org.orvanta.approval": {"version": 1, "request_id": "req:1", "runtime": "zudar",
                        "context_id": ")" +
            context + R"(", "status": ")" + status + R"("}})",
        2000);
}

// The user's reply to the request, sent between the request at 1000 and the settlement at 2000.
// Extra members start with a comma, while relation replaces the default reply to $req as a whole.
ChatMessage answer(const QByteArray& answerMembers, const QByteArray& relation = {}) {
    const QByteArray relates =
        relation.isEmpty() ? QByteArray(R"({"m.in_reply_to": {"event_id": "$req"}})") : relation;
    return message("$ans", kMe,
                   R"({"body": "好", "m.relates_to": )" + relates +
                       R"(, "com.orvanta.answer": {"confirmation_id": "req:1")" + answerMembers +
                       "}}",
                   1500);
}

// Covers several parsing rules at once: the confirmation is the second block, the first question
// has no id, and two options of that single-choice question are recommended.
const char* kQuestionBlock = R"({"org.orvanta.run": {"version": "1", "blocks": [
    {"type": "text", "text": "请选择"},
    {"type": "confirmation", "confirmation_id": "q1", "questions": [
        {"question": "颜色?", "options": [{"id": "r", "label": "红"}, {"id": "g", "label": "绿", "recommended": true},
                                          {"id": "b", "label": "蓝", "recommended": true}]},
        {"id": "many", "question": "多选?", "multi_select": true,
         "options": [{"id": "x", "label": "甲"}, {"id": "y", "label": "乙"}]}]}]}})";

// value(0) returns a default-constructed request when parsing yields none, so a refused block
// leads to failed comparisons and not to an out-of-range access.
QuestionRequest question(const QByteArray& content = kQuestionBlock) {
    return QuestionRequest::parse(message("$q", kAgent, content), kRoom, kAgents).value(0);
}

} // namespace

void DecisionTests::approvalParsing_data() {
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<bool>("parsed");
    QTest::newRow("openclaw without context") << QByteArray(R"(, "runtime": "openclaw")") << true;
    // A colon in the context is accepted for zudar and refused for hermes in the next row, so the
    // check depends on the runtime.
    QTest::newRow("zudar with colon context")
        << QByteArray(R"(, "runtime": "zudar", "context_id": "a:b")") << true;
    QTest::newRow("hermes rejects colon context")
        << QByteArray(R"(, "runtime": "hermes", "context_id": "a:b")") << false;
    QTest::newRow("hermes without context") << QByteArray(R"(, "runtime": "hermes")") << false;
    QTest::newRow("unknown runtime") << QByteArray(R"(, "runtime": "other")") << false;
    // With this reply_format the runtime name no longer has to be a known one, and the colon
    // passes too. A context is still required, as the next row shows.
    QTest::newRow("structured unknown runtime")
        << QByteArray(
               R"(, "runtime": "other", "reply_format": "com.orvanta.answer", "context_id": "a:b")")
        << true;
    QTest::newRow("structured without context")
        << QByteArray(R"(, "runtime": "other", "reply_format": "com.orvanta.answer")") << false;
    QTest::newRow("runtime case matters") << QByteArray(R"(, "runtime": "OpenClaw")") << false;
    // In the raw literal \n is two characters that JSON decodes to a newline. A pattern ending in
    // $ can match just before a final newline, so this row pins down that such a context is
    // refused.
    QTest::newRow("context with trailing newline")
        << QByteArray(R"(, "runtime": "hermes", "context_id": "abc\n")") << false;
}

void DecisionTests::approvalParsing() {
    QFETCH(QByteArray, members);
    QFETCH(bool, parsed);
    const auto request =
        Approval::from(message("$req", kAgent, approvalJSON(members)), kRoom, kAgents);
    QCOMPARE(request.has_value(), parsed);
    // The id starts with room and agent, so equal request ids from two rooms or two agents stay
    // apart.
    if (request)
        QVERIFY(request->id.startsWith(kRoom + "/" + kAgent + "/"));

    // The refusals below do not depend on the table row. Each uses the openclaw runtime, which
    // needs no context, so the missing context cannot be the cause.
    const auto refused = [](const QByteArray& json) {
        return !Approval::from(message("$req", kAgent, json), kRoom, kAgents);
    };
    // The version has to be the number 1; the string is refused.
    QVERIFY(refused(
        R"({"org.orvanta.approval": {"version": "1", "status": "pending", "request_id": "r", "tool_name": "t", "runtime": "openclaw"}})"));
    // An approval that already has an outcome is no request.
    QVERIFY(refused(
        R"({"org.orvanta.approval": {"version": 1, "status": "approved", "request_id": "r", "tool_name": "t", "runtime": "openclaw"}})"));
    // A request id with a space is refused, and so is the empty one below.
    QVERIFY(refused(
        R"({"org.orvanta.approval": {"version": 1, "status": "pending", "request_id": "a b", "tool_name": "t", "runtime": "openclaw"}})"));
    QVERIFY(refused(
        R"({"org.orvanta.approval": {"version": 1, "status": "pending", "request_id": "", "tool_name": "t", "runtime": "openclaw"}})"));
}

// Both contents are accepted when the agent sends them, so the sender alone explains the refusal
// here: neither user is in kAgents.
void DecisionTests::approvalFromOthersIsPlainText() {
    const auto copy = message("$copy", kMe, approvalJSON(R"(, "runtime": "openclaw")"));
    QVERIFY(!Approval::from(copy, kRoom, kAgents));
    const auto block = message("$copyq", QStringLiteral("@member:x"), kQuestionBlock);
    QVERIFY(QuestionRequest::parse(block, kRoom, kAgents).isEmpty());
}

void DecisionTests::approvalStatus_data() {
    QTest::addColumn<QList<ChatMessage>>("later");
    QTest::addColumn<bool>("submitted");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<bool>("structured");
    QTest::addColumn<DecisionStatus>("expect");
    const QList<ChatMessage> none;
    QTest::newRow("pending") << none << false << qint64(0) << false << DecisionStatus::Pending;
    // The request expires at 5000 and that moment already counts as expired; 4999 in the next row
    // is still pending.
    QTest::newRow("expires at now")
        << none << false << qint64(5000) << false << DecisionStatus::Expired;
    QTest::newRow("just before expiry")
        << none << false << qint64(4999) << false << DecisionStatus::Pending;
    QTest::newRow("local flag") << none << true << qint64(0) << false << DecisionStatus::Submitted;
    // The outcome sent by the agent is final: it beats both the local flag and a clock at 9999,
    // well past the deadline.
    QTest::newRow("cancelled overrides flag and deadline")
        << QList<ChatMessage>{settling("cancelled")} << true << qint64(9999) << false
        << DecisionStatus::Cancelled;
    QTest::newRow("pending copy changes nothing")
        << QList<ChatMessage>{settling("pending")} << false << qint64(0) << false
        << DecisionStatus::Pending;
    QTest::newRow("approval of another agent")
        << QList<ChatMessage>{settling("approved", "@other:x")} << false << qint64(0) << false
        << DecisionStatus::Pending;
    QTest::newRow("approval of another context")
        << QList<ChatMessage>{settling("approved", kAgent, "c2")} << false << qint64(0) << false
        << DecisionStatus::Pending;
    // Both settlements carry the same time, 2000, so their order in the list decides and the later
    // entry wins.
    QTest::newRow("newest settling wins")
        << QList<ChatMessage>{settling("approved"), settling("rejected")} << false << qint64(0)
        << false << DecisionStatus::Rejected;
    // A plain request accepts an answer that names no kind. The next row sends the same answer to
    // a structured request, where it does not count.
    QTest::newRow("answer without kind, plain request")
        << QList<ChatMessage>{answer(R"(, "answer": "approved")")} << false << qint64(0) << false
        << DecisionStatus::Submitted;
    QTest::newRow("answer without kind, structured request")
        << QList<ChatMessage>{answer(R"(, "answer": "approved")")} << false << qint64(0) << true
        << DecisionStatus::Pending;
    // Here kind, context and agent are all given and fit the request. The status is Submitted
    // although the answer says rejected, because it tells that the user has replied and not what
    // the agent made of it.
    QTest::newRow("structured answer")
        << QList<ChatMessage>{answer(
               R"(, "answer": "rejected", "kind": "tool_approval", "context_id": "c1", "agent_id": "@agent:x")")}
        << false << qint64(0) << true << DecisionStatus::Submitted;
    // The actor named in the answer differs from the user who sent it, so the answer is ignored.
    QTest::newRow("answer of another actor")
        << QList<ChatMessage>{answer(R"(, "answer": "approved", "actor": "@x:x")")} << false
        << qint64(0) << false << DecisionStatus::Pending;
    QTest::newRow("answer to another agent")
        << QList<ChatMessage>{answer(R"(, "answer": "approved", "agent_id": "@x:x")")} << false
        << qint64(0) << false << DecisionStatus::Pending;
    QTest::newRow("reference relation counts")
        << QList<ChatMessage>{answer(R"(, "answer": "approved")",
                                     R"({"rel_type": "m.reference", "event_id": "$req"})")}
        << false << qint64(0) << false << DecisionStatus::Submitted;
    // When a reply target is present it decides: the message replies to $x, and the reference to
    // $req is not used as a substitute.
    QTest::newRow("reply elsewhere with a reference does not")
        << QList<ChatMessage>{answer(
               R"(, "answer": "approved")",
               R"({"m.in_reply_to": {"event_id": "$x"}, "rel_type": "m.reference", "event_id": "$req"})")}
        << false << qint64(0) << false << DecisionStatus::Pending;
}

void DecisionTests::approvalStatus() {
    QFETCH(QList<ChatMessage>, later);
    QFETCH(bool, submitted);
    QFETCH(qint64, now);
    QFETCH(bool, structured);
    QFETCH(DecisionStatus, expect);
    const Approval request = approval(
        structured
            ? QByteArray(
                  R"(, "runtime": "zudar", "context_id": "c1", "expires_at": 5000, "reply_format": "com.orvanta.answer")")
            : QByteArray(R"(, "runtime": "zudar", "context_id": "c1", "expires_at": 5000)"));
    // The request's own message comes first, with empty content, so the status can only come from
    // the later messages, the flag or the time.
    QList<ChatMessage> messages{message("$req", kAgent, "{}")};
    messages.append(later);
    QCOMPARE(request.status(messages, kMe, submitted, now), expect);
}

void DecisionTests::commands_data() {
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QString>("approve");
    QTest::addColumn<QString>("reject");
    // The structured form has a readable sentence as its text and leaves the context out of it;
    // answerContent() carries the context.
    QTest::newRow("structured")
        << QByteArray(
               R"(, "runtime": "x", "reply_format": "com.orvanta.answer", "context_id": "c")")
        << "批准请求 req:1"
        << "拒绝请求 req:1";
    // For openclaw and qwenpaw the command has the request id but no context. The runtimes below
    // that need a context put it last.
    QTest::newRow("openclaw") << QByteArray(R"(, "runtime": "openclaw")")
                              << "/approve req:1 allow-once"
                              << "/approve req:1 deny";
    QTest::newRow("qwenpaw") << QByteArray(R"(, "runtime": "qwenpaw")") << "/approval approve req:1"
                             << "/approval deny req:1";
    // The colon in c:1 goes into the command unchanged.
    QTest::newRow("zudar") << QByteArray(R"(, "runtime": "zudar", "context_id": "c:1")")
                           << "/approve req:1 c:1"
                           << "/reject req:1 c:1";
    QTest::newRow("hermes") << QByteArray(R"(, "runtime": "hermes", "context_id": "c")")
                            << "/orvanta-approval approve req:1 c"
                            << "/orvanta-approval deny req:1 c";
    QTest::newRow("deepseek-tarnwick")
        << QByteArray(R"(, "runtime": "deepseek-tarnwick", "context_id": "c")")
        << "/orvanta-approval approve req:1 c"
        << "/orvanta-approval deny req:1 c";
    QTest::newRow("openhuman") << QByteArray(R"(, "runtime": "openhuman", "context_id": "c")")
                               << "/orvanta-approval approve req:1 c"
                               << "/orvanta-approval deny req:1 c";
}

void DecisionTests::commands() {
    QFETCH(QByteArray, members);
    QFETCH(QString, approve);
    QFETCH(QString, reject);
    const Approval request = approval(members);
    QCOMPARE(request.command(true), approve);
    QCOMPARE(request.command(false), reject);
}

// A plain request is answered with id, verdict, actor and tool name. A structured one adds kind,
// context_id and agent_id, the three members that the structured answer in approvalStatus_data()
// carries in order to count.
void DecisionTests::answerContent() {
    QCOMPARE(JSONValue(approval(R"(, "runtime": "openclaw")").answerContent(true, kMe)),
             JSONValue(
                 object(R"({"com.orvanta.answer": {"confirmation_id": "req:1", "answer": "approved",
                 "actor": "@me:x", "tool_name": "shell"},
                 "m.relates_to": {"m.in_reply_to": {"event_id": "$req"}}})")));
    const auto structured =
        approval(R"(, "runtime": "x", "reply_format": "com.orvanta.answer", "context_id": "c")")
            .answerContent(false, kMe);
    QCOMPARE(
        structured.value("com.orvanta.answer"),
        JSONValue(object(R"({"confirmation_id": "req:1", "answer": "rejected", "actor": "@me:x",
                 "tool_name": "shell", "kind": "tool_approval", "context_id": "c", "agent_id": "@agent:x"})")));
}

void DecisionTests::questionParsing_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("questions"); // 0: no request
    // The block has no questions list, so its own question and options are read as a single
    // question.
    QTest::newRow("block as its own question")
        << QByteArray(
               R"({"type": "confirmation", "confirmation_id": "q", "question": "好吗?", "options": [{"id": "y", "label": "是"}]})")
        << 1;
    // One empty question refuses the whole request, not just that question.
    QTest::newRow("second question empty")
        << QByteArray(
               R"({"type": "confirmation", "confirmation_id": "q", "questions": [{"question": "a"}, {"question": ""}]})")
        << 0;
    QTest::newRow("duplicate option ids")
        << QByteArray(
               R"({"type": "confirmation", "confirmation_id": "q", "question": "a", "options": [{"id": "y", "label": "1"}, {"id": "y", "label": "2"}]})")
        << 0;
    // The second question has no id and takes its index, 1, which collides with the explicit id of
    // the first.
    QTest::newRow("duplicate question ids")
        << QByteArray(
               R"({"type": "confirmation", "confirmation_id": "q", "questions": [{"id": "1", "question": "a"}, {"question": "b"}]})")
        << 0;
    QTest::newRow("answered block is no request")
        << QByteArray(
               R"({"type": "confirmation", "confirmation_id": "q", "status": "answered", "question": "a"})")
        << 0;
    // An option without a label and an entry that is no object are skipped, and the request
    // survives. Duplicate ids, by contrast, refuse it.
    QTest::newRow("bad options dropped")
        << QByteArray(
               R"({"type": "confirmation", "confirmation_id": "q", "question": "a", "options": [{"id": "y"}, 3, {"id": "n", "label": "否"}]})")
        << 1;
}

void DecisionTests::questionParsing() {
    QFETCH(QByteArray, block);
    QFETCH(int, questions);
    const auto requests = QuestionRequest::parse(
        message("$q", kAgent,
                R"({"org.orvanta.run": {"version": "1", "blocks": [)" + block + "]}}"),
        kRoom, kAgents);
    // No request and a request without questions both read as 0 here, which suits the table's
    // convention.
    QCOMPARE(requests.isEmpty() ? 0 : int(requests[0].questions.size()), questions);
    if (!requests.isEmpty()) {
        // The accepted rows give their question no id, so it gets its index as text.
        QCOMPARE(requests[0].questions[0].id, QStringLiteral("0"));
        QCOMPARE(requests[0].id(), kRoom + "/" + kAgent + "/q");
        // Without expires_at a response deadline is still set, counted from the message time: 1000
        // + 1800000 = 1801000.
        QCOMPARE(requests[0].responseDeadline, 1000.0 + 1800000);
    }

    const QuestionRequest full = question();
    // The index counts blocks of any type: the text block is 0, the confirmation 1.
    QCOMPARE(full.blockIndex, 1);
    // Options g and b are both recommended, but a single-choice question can start with one, and
    // the first wins. The question many recommends nothing and gets no entry.
    QCOMPARE(full.initialChoices, (QMap<QString, QSet<QString>>{{"0", {"g"}}}));
    // For this tool name the recommended option is not preselected, so the user has to choose. An
    // expires_at of 0 reads as no expiry.
    const auto admin = question(R"({"org.orvanta.run": {"version": "1", "blocks": [
        {"type": "confirmation", "confirmation_id": "q", "tool_name": "select_team_admin", "expires_at": 0,
         "question": "谁?", "options": [{"id": "a", "label": "甲", "recommended": true}]}]}})");
    QVERIFY(admin.initialChoices.isEmpty());
    QVERIFY(!admin.expiresAt);
}

void DecisionTests::questionStatus_data() {
    QTest::addColumn<QList<ChatMessage>>("later");
    QTest::addColumn<bool>("submitted");
    QTest::addColumn<DecisionStatus>("expect");
    // Builds the agent's later copy of the block with a status. It matches by confirmation id and
    // sender, not by a relation to $q.
    const auto settle = [](const QString& sender, const QByteArray& status) {
        return message(
            "$s", sender,
            R"({"org.orvanta.run": {"version": "1", "blocks": [{"type": "confirmation", "confirmation_id": "q1", "status": ")" +
                status + R"("}]}})",
            3000);
    };
    const auto reply = [](const QByteArray& members) {
        return message(
            "$a", kMe,
            R"({"m.relates_to": {"m.in_reply_to": {"event_id": "$q"}}, "com.orvanta.answer": {"confirmation_id": "q1")" +
                members + "}}");
    };
    QTest::newRow("pending") << QList<ChatMessage>{} << false << DecisionStatus::Pending;
    // The flag is set as well, so this also shows that a settled answer ranks above a local
    // submission.
    QTest::newRow("settled answered")
        << QList<ChatMessage>{settle(kAgent, "answered")} << true << DecisionStatus::Answered;
    QTest::newRow("settled by another sender")
        << QList<ChatMessage>{settle("@x:x", "answered")} << false << DecisionStatus::Pending;
    // The kind ask_user is enough without an answer text; the next row shows the reverse, a text
    // without a kind.
    QTest::newRow("ask_user answer") << QList<ChatMessage>{reply(R"(, "kind": "ask_user")")}
                                     << false << DecisionStatus::Submitted;
    QTest::newRow("kindless answer text")
        << QList<ChatMessage>{reply(R"(, "answer": "x")")} << false << DecisionStatus::Submitted;
    // Confirmation id and reply target fit, but the kind belongs to tool approvals, so the
    // question stays open.
    QTest::newRow("tool_approval answer")
        << QList<ChatMessage>{reply(R"(, "kind": "tool_approval", "answer": "approved")")} << false
        << DecisionStatus::Pending;
    QTest::newRow("local flag") << QList<ChatMessage>{} << true << DecisionStatus::Submitted;
}

void DecisionTests::questionStatus() {
    QFETCH(QList<ChatMessage>, later);
    QFETCH(bool, submitted);
    QFETCH(DecisionStatus, expect);
    QCOMPARE(question().status(later, kMe, submitted, 0), expect);
    // resolved() looks for the agent's settlement: a sent answer or the local flag gives Submitted
    // but leaves it false.
    QCOMPARE(question().resolved(later), expect == DecisionStatus::Answered);
    const auto timed = question(R"({"org.orvanta.run": {"version": "1", "blocks": [
        {"type": "confirmation", "confirmation_id": "q1", "expires_at": 7000, "question": "a"}]}})");
    // The deadline ranks above the local flag: at 7000 the request is expired although submitted
    // is set, at 6999 it is still Submitted.
    QCOMPARE(timed.status({}, kMe, true, 7000), DecisionStatus::Expired);
    QCOMPARE(timed.status({}, kMe, true, 6999), DecisionStatus::Submitted);
}

// Without requestedOf any named user but the asking agent may answer. Once it is set, others need
// the second argument to be true; that argument helps neither an empty user nor the agent.
void DecisionTests::canAnswer() {
    QuestionRequest request = question();
    QVERIFY(request.canAnswer(kMe, false));
    QVERIFY(!request.canAnswer(QString(), true));
    QVERIFY(!request.canAnswer(kAgent, true));
    request.requestedOf = QStringLiteral("@boss:x");
    QVERIFY(!request.canAnswer(kMe, false));
    QVERIFY(request.canAnswer(kMe, true));
    QVERIFY(request.canAnswer(QStringLiteral("@boss:x"), false));
}

using Choices = QHash<QString, QSet<QString>>;
using Texts = QHash<QString, QString>;

void DecisionTests::responses_data() {
    QTest::addColumn<Choices>("selected");
    QTest::addColumn<Texts>("custom");
    QTest::addColumn<QString>("body");     // empty: refused
    QTest::addColumn<QStringList>("many"); // the options the second answer sends, in order
    // Question 0 is single choice, so two selected options refuse the whole response even though
    // many is answered correctly.
    QTest::newRow("two options on single choice")
        << Choices{{"0", {"r", "g"}}, {"many", {"x"}}} << Texts{} << "" << QStringList();
    QTest::newRow("unknown option")
        << Choices{{"0", {"z"}}, {"many", {"x"}}} << Texts{} << "" << QStringList();
    // Text made of spaces is treated as no answer, and one unanswered question refuses the
    // response.
    QTest::newRow("unanswered question")
        << Choices{{"0", {"r"}}} << Texts{{"many", "  "}} << "" << QStringList();
    // The text is trimmed, so the padded 紫色 comes out bare. The selection is an unordered set;
    // labels and ids follow the option order of the question, giving 甲；乙 and x, y.
    QTest::newRow("free text alone, options in their order")
        << Choices{{"many", {"y", "x"}}} << Texts{{"0", " 紫色\n"}} << "【干预答复】\n紫色\n甲；乙"
        << QStringList{"x", "y"};
    // A typed text may accompany an option. It follows the label in the body but does not appear
    // among the selected ids.
    QTest::newRow("option and text")
        << Choices{{"0", {"b"}}, {"many", {"y"}}} << Texts{{"many", "补充"}}
        << "【干预答复】\n蓝\n乙；补充" << QStringList{"y"};
}

void DecisionTests::responses() {
    // The aliases keep the commas of the hash types out of the macro argument, where the
    // preprocessor would split them.
    QFETCH(Choices, selected);
    QFETCH(Texts, custom);
    QFETCH(QString, body);
    QFETCH(QStringList, many);
    const auto response = question().response(selected, custom, kMe, 0);
    QCOMPARE(response ? response->body : QString(), body);
    // Refused rows end here, so the checks below, including the deadline at the end, run for
    // accepted rows.
    if (!response)
        return;
    const auto answer = response->content.value("com.orvanta.answer");
    QCOMPARE(answer.object()->value("answer"), JSONValue(body));
    QCOMPARE(answer.object()->value("kind"), JSONValue("ask_user"));
    // Compared as encoded text, so an additional relation key would fail the test.
    QCOMPARE(response->content.value("m.relates_to").encode(),
             QByteArray(R"({"m.in_reply_to":{"event_id":"$q"}})"));
    const JSONValue responses = answer.object()->value("responses");
    // There is one response per question in the order of the block, which puts many at index 1.
    QCOMPARE(responses.array()->size(), 2);
    const JSONValue second = responses.array()->at(1);
    QCOMPARE(second.object()->value("id"), JSONValue("many"));
    QCOMPARE(second.object()->value("selected").strings(), many);
    // This question offers no options, so typed text under its default id 0 is enough. The time
    // decides alone: 7000 is refused, 6999 accepted.
    const auto timed = question(R"({"org.orvanta.run": {"version": "1", "blocks": [
        {"type": "confirmation", "confirmation_id": "q1", "expires_at": 7000, "question": "a"}]}})");
    QVERIFY(!timed.response({}, {{"0", "x"}}, kMe, 7000));
    QVERIFY(timed.response({}, {{"0", "x"}}, kMe, 6999));
}

QTEST_GUILESS_MAIN(DecisionTests)
