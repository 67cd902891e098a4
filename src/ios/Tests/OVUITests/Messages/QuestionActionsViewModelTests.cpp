/*
 * Drives a question card's view model against a fixture store: a test posts a run message holding
 * a confirmation block, points the card at segment 0 of `$m0`, taps or types answers and checks
 * what the card reports. Sending takes two calls, submit() to open a confirmation dialog and
 * confirm() to send. The transaction string ties retries of one answer together and is renewed
 * when the answer changes. Tests share no state, except that the last one passes a single
 * CardStates to several cards on purpose.
 */
#include "QuestionActionsViewModelTests.h"

#include "Messages/QuestionActionsViewModel.h"
#include "Support/CardSupport.h"

#include <QTest>

using namespace rooms;

namespace {

//! A run message asking `questions` (a JSON array) with extra members of the block.
QByteArray questionContent(const QByteArray& questions, const QByteArray& extra = {}) {
    // The first literal stops inside the confirmation block, so `extra` must be empty or begin
    // with a comma; anything else breaks the JSON. The tail then closes the block, the list and
    // the message.
    return R"({"msgtype": "m.text", "body": "请回答",
    "org.orvanta.run": {"version": "1", "run_id": "run-q", "blocks": [
        {"type": "confirmation", "confirmation_id": "ask-1", "status": "pending")" +
           extra + R"(, "questions": )" + questions + "}]}}";
}

const QByteArray kSingle = R"([{"id": "q1", "question": "用哪个？",
    "options": [{"id": "a", "label": "甲"}, {"id": "b", "label": "乙"}]}])";
const QByteArray kMulti = R"([{"id": "q1", "question": "用哪些？", "multi_select": true,
    "options": [{"id": "a", "label": "甲"}, {"id": "b", "label": "乙"}]}])";
// q2 offers no options, so the tests answer it with typed text through setCustom().
const QByteArray kTwo = R"([{"id": "q1", "question": "用哪个？",
    "options": [{"id": "a", "label": "甲"}]}, {"id": "q2", "question": "还有呢？"}])";

// The fixture is declared before the card: members are destroyed in reverse order, so the card
// goes before the store whose raw pointer it was given.
struct Card {
    CardStore fixture;
    QuestionActionsViewModel card;
    explicit Card(const QByteArray& content) {
        fixture.post({content});
        card.setStore(fixture.store.store.get());
        card.setRoomID(kRoom);
        card.setEventID("$m0");
        card.setSegment(0);
    }
    // A question with nothing chosen reads as an empty list, since a missing value converts to
    // one.
    QStringList chosen(const QString& question) const {
        return card.selection().value(question).toStringList();
    }
};

} // namespace

void QuestionActionsViewModelTests::optionTaps_data() {
    QTest::addColumn<QByteArray>("questions");
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QStringList>("chosen");
    // A single-choice question replaces its choice: a, then b leaves b. Tapping the chosen option
    // again empties it, so a, b, b leaves nothing.
    QTest::newRow("single: the later tap wins")
        << kSingle << QStringList{"a", "b"} << QStringList{"b"};
    QTest::newRow("single: tapping again clears")
        << kSingle << QStringList{"a", "b", "b"} << QStringList{};
    QTest::newRow("multiple: both") << kMulti << QStringList{"a", "b"} << QStringList{"a", "b"};
    // With multi_select each tap flips its own option: a, b, a leaves b.
    QTest::newRow("multiple: one taken back")
        << kMulti << QStringList{"a", "b", "a"} << QStringList{"b"};
}

void QuestionActionsViewModelTests::optionTaps() {
    QFETCH(QByteArray, questions);
    QFETCH(QStringList, taps);
    QFETCH(QStringList, chosen);
    Card shown(questionContent(questions));
    QVERIFY(shown.card.canAnswer());
    // Seeded with the transaction from before the first tap. Taps a, b, b must therefore give four
    // distinct values: coming back to an empty answer does not bring back the transaction the
    // empty answer had at the start.
    QSet<QString> transactions{shown.card.transaction()};
    for (const QString& option : taps) {
        shown.card.toggle("q1", option);
        transactions.insert(shown.card.transaction());
    }
    QCOMPARE(shown.chosen("q1"), chosen);
    // Every change of the answer is a new transaction.
    QCOMPARE(transactions.size(), taps.size() + 1);
}

void QuestionActionsViewModelTests::submitEnablement_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<qint64>("later");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("nothing answered") << questionContent(kTwo) << ""
                                      << "" << qint64(0) << false;
    QTest::newRow("only the first") << questionContent(kTwo) << "a"
                                    << "" << qint64(0) << false;
    // Typed text made of white space counts as no answer.
    QTest::newRow("second blank") << questionContent(kTwo) << "a"
                                  << " \n " << qint64(0) << false;
    QTest::newRow("both") << questionContent(kTwo) << "a"
                          << "明天" << qint64(0) << true;
    // Answers are the same as in the row above; expires_at and the minute added to the clock are
    // what turn submit off.
    QTest::newRow("expired") << questionContent(kTwo, R"(, "expires_at": 1700000030000)") << "a"
                             << "明天" << qint64(60'000) << false;
}

void QuestionActionsViewModelTests::submitEnablement() {
    QFETCH(QByteArray, content);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(qint64, later);
    QFETCH(bool, enabled);
    Card shown(content);
    // An empty `first` stands for no tap at all, not for a tap on an option with an empty id.
    if (!first.isEmpty())
        shown.card.toggle("q1", first);
    shown.card.setCustom("q2", second);
    // Time moves after the answers are in, so the last row covers a card that expires while
    // already filled in.
    shown.fixture.store.clock->current += later;
    QCOMPARE(shown.card.submitEnabled(), enabled);
    // Also called when submit is disabled, where it must not open the dialog.
    shown.card.submit();
    QCOMPARE(shown.card.confirming(), enabled);
    // The dialog shows the text to be sent: the mention, a heading, then one line per question in
    // order, using the option's label (甲) and not its id (a).
    if (enabled)
        QCOMPARE(shown.card.dialogMessage(), kAgent + QStringLiteral("\n【干预答复】\n甲\n明天"));
}

void QuestionActionsViewModelTests::questionRows() {
    Card shown(questionContent(R"([{"id": "q1", "question": "模型？", "options": [
        {"id": "qwen", "label": "通义千问", "description": "适合中文", "recommended": true},
        {"id": "other", "label": "其他"}]}, {"id": "q2", "question": "备注？"},
        {"id": "q3", "question": "哪些？", "multi_select": true, "options": [{"id": "x", "label": "X"}]}])",
                               R"(, "requested_of": "@me:h")"));
    const QList<AskedQuestion> rows = shown.card.questions();
    QCOMPARE(rows.size(), 3);
    const AskedQuestion& first = rows[0];
    QCOMPARE(first.text, "模型？");
    // The hint follows the kind of question: single choice, multiple choice, or empty when there
    // are no options to choose from.
    QCOMPARE(first.hint, "单选，也可填写回答");
    const QList<QuestionOption>& options = first.options;
    // The recommended mark becomes part of the label text; an option without it keeps its plain
    // label.
    QCOMPARE(options[0].label, "通义千问 · 推荐");
    QCOMPARE(options[0].detail, "适合中文");
    QCOMPARE(options[1].label, "其他");
    QCOMPARE(rows[1].hint, "");
    QCOMPARE(rows[2].hint, "可多选，也可填写回答");
    QCOMPARE(shown.card.requestedOfText(), "指定答复人 · @me:h");
    // The recommended option starts chosen; tapping it clears it and renews the transaction.
    QCOMPARE(shown.chosen("q1"), QStringList{"qwen"});
    const QString before = shown.card.transaction();
    shown.card.toggle("q1", "qwen");
    QCOMPARE(shown.chosen("q1"), QStringList{});
    QVERIFY(shown.card.transaction() != before);
}

// A question requested of somebody else is still found and shown with its status, but it cannot be
// answered.
void QuestionActionsViewModelTests::readOnlyForOthers() {
    Card shown(questionContent(kSingle, R"(, "requested_of": "@someone:h")"));
    QVERIFY(shown.card.found());
    QVERIFY(!shown.card.canAnswer());
    QCOMPARE(shown.card.statusText(), "等待处理");
    QVERIFY(!shown.card.submitEnabled());
    // A refused tap must leave the transaction alone as well as the selection, because a new
    // transaction would signal a changed answer.
    const QString before = shown.card.transaction();
    shown.card.toggle("q1", "a");
    QCOMPARE(shown.chosen("q1"), QStringList{});
    QCOMPARE(shown.card.transaction(), before);
}

void QuestionActionsViewModelTests::submitSendsTheAnswerUnderItsTransaction() {
    Card shown(questionContent(kSingle));
    // The server refuses the first two sends, which leaves the answer in place to be sent again.
    shown.fixture.send = {500, {}, R"({"errcode":"M_UNKNOWN","error":"boom"})"};
    shown.card.toggle("q1", "b");
    // Read after the tap, since the tap itself renews it.
    const QString transaction = shown.card.transaction();
    for (int attempt = 0; attempt < 2; ++attempt) {
        shown.card.submit();
        shown.card.confirm();
        QVERIFY(!shown.card.confirming());
        // These checks come before the event loop runs again: the card is busy as soon as
        // confirm() returns, and the reply can only end that later.
        QCOMPARE(shown.card.busy(), true);
        QCOMPARE(shown.card.submitTitle(), "提交中…");
        QTRY_VERIFY(!shown.card.busy());
        QCOMPARE(shown.fixture.sends(), attempt + 1);
    }
    shown.fixture.send = {200, {}, R"({"event_id":"$sent"})"};
    // Moving from b to a changes the answer, so the third send must carry a new transaction
    // although the first two failed.
    shown.card.toggle("q1", "a");
    shown.card.submit();
    shown.card.confirm();
    QTRY_COMPARE(shown.card.statusText(), "已提交，等待运行时确认");
    QVERIFY(!shown.card.canAnswer());
    // Sends are counted from 0: 0 and 1 are the refused attempts under one transaction, 2 is the
    // accepted one.
    QCOMPARE(shown.fixture.sentTransaction(0), transaction);
    QCOMPARE(shown.fixture.sentTransaction(1), transaction);
    QVERIFY(shown.fixture.sentTransaction(2) != transaction);
    const JSONObject sent = *bodyOf(shown.fixture.server.requests().last()).object();
    QVERIFY(sent.value("body").string()->endsWith("【干预答复】\n甲"));
}

void QuestionActionsViewModelTests::askingOutlivesTheView() {
    CardStore fixture;
    fixture.post({questionContent(kSingle)});
    CardStates states;
    // Gives a card the shared states and then the same message as the others, so that the cards
    // agree on whose state they read.
    const auto show = [&](QuestionActionsViewModel& card) {
        card.setStates(&states);
        card.setStore(fixture.store.store.get());
        card.setRoomID(kRoom);
        card.setEventID("$m0");
        card.setSegment(0);
    };
    {
        // The inner scope destroys this card with its dialog still open; what it chose and asked
        // can survive only outside it, in `states`.
        QuestionActionsViewModel first;
        show(first);
        first.toggle("q1", "b");
        first.submit();
        QVERIFY(first.confirming());
    }
    // The row was rebuilt while its dialog asked: the new card asks again.
    QuestionActionsViewModel again;
    show(again);
    QVERIFY(again.confirming());
    // Dismissing ends the asking for later cards too, but keeps the chosen option: the third card
    // opens without a dialog and with b selected.
    again.dismiss();
    QuestionActionsViewModel later;
    show(later);
    QVERIFY(!later.confirming());
    QCOMPARE(later.selection().value("q1").toStringList(), QStringList{"b"});
}

// Runs under a core application without a GUI; the QTRY checks still get the event loop they need.
QTEST_GUILESS_MAIN(QuestionActionsViewModelTests)
