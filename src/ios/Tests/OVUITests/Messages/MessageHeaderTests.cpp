#include "MessageHeaderTests.h"

#include "Messages/MessageHeader.h"

#include <QTest>

Q_DECLARE_METATYPE(JSONObject)

namespace {

ChatMessage messageWith(JSONObject content, bool stopped = false) {
    ChatMessage message;
    message.id = QStringLiteral("$m");
    message.sender = QStringLiteral("@agent:h");
    message.content = std::move(content);
    message.body = message.content.value("body").string().value_or(QString());
    message.stopped = stopped;
    return message;
}

const JSONObject kReply{{"m.in_reply_to", JSONObject{{"event_id", "$q"}}}};

} // namespace

void MessageHeaderTests::status_data() {
    QTest::addColumn<JSONObject>("content");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("process");
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<QString>("status");
    const JSONObject text{{"msgtype", "m.text"}, {"body", "x"}};
    const JSONObject streaming{{"msgtype", "m.text"}, {"org.orvanta.streaming", true}};
    QTest::newRow("streaming") << streaming << false << false << ""
                               << "正在输出…";
    QTest::newRow("streaming in a process row") << streaming << false << true << ""
                                                << "";
    QTest::newRow("stopped text") << text << true << false << ""
                                  << "已停止";
    QTest::newRow("stopped with an execution")
        << JSONObject{{"msgtype", "m.text"}, {"com.orvanta.execution", JSONObject{{"run_id", "r"}}}}
        << true << false << ""
        << "";
    QTest::newRow("stopped preview")
        << JSONObject{{"msgtype", "m.notice"}, {"org.orvanta.answer_preview", true}} << true
        << false << ""
        << "已停止";
    QTest::newRow("stopped notice") << JSONObject{{"msgtype", "m.notice"}} << true << false << ""
                                    << "";
    QTest::newRow("receipt wins") << streaming << false << true << "已读 2"
                                  << "已读 2";
    QTest::newRow("plain") << text << false << false << ""
                           << "";
}

void MessageHeaderTests::status() {
    QFETCH(JSONObject, content);
    QFETCH(bool, stopped);
    QFETCH(bool, process);
    QFETCH(QString, receipt);
    QTEST(messageHeaderStatus(messageWith(content, stopped), process,
                              receipt.isEmpty() ? std::nullopt : std::optional(receipt))
              .value_or(QString()),
          "status");
}

void MessageHeaderTests::quote_data() {
    QTest::addColumn<JSONObject>("content");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("quoted");
    const auto with = [](JSONObject extra) {
        JSONObject content{{"msgtype", "m.text"}, {"body", "答"}, {"m.relates_to", kReply}};
        for (auto member = extra.cbegin(); member != extra.cend(); ++member)
            content.insert(member.key(), member.value());
        return content;
    };
    QTest::newRow("a person's reply") << with({}) << false << "$q";
    QTest::newRow("an agent's plain reply") << with({}) << true << "$q";
    QTest::newRow("an agent's run reply") << with({{"org.orvanta.run_id", "r1"}}) << true << "";
    QTest::newRow("a person's run reply") << with({{"org.orvanta.run_id", "r1"}}) << false << "$q";
    QTest::newRow("automatic reply transaction")
        << with({{"org.orvanta.reply_txn", "matrix-reply:$q"}}) << true << "";
    QTest::newRow("automatic, but quoting")
        << with({{"org.orvanta.reply_txn", "matrix-reply:$q"}, {"body", "> <@a:h> 问\n\n答"}})
        << true << "$q";
    QTest::newRow("another transaction prefix")
        << with({{"org.orvanta.reply_txn", "ui:1"}}) << true << "$q";
    QTest::newRow("no reply") << JSONObject{{"msgtype", "m.text"}} << false << "";
}

void MessageHeaderTests::quote() {
    QFETCH(JSONObject, content);
    QFETCH(bool, agent);
    QTEST(visibleQuoteID(messageWith(content), agent).value_or(QString()), "quoted");
}

void MessageHeaderTests::spokenJoinsItsParts() {
    QCOMPARE(messageHeaderSpoken(QStringLiteral("你"), QStringLiteral("2026/12/26 10:00"),
                                 QStringLiteral("已读 2"), std::nullopt),
             QStringLiteral("你、2026/12/26 10:00、已读 2"));
    QCOMPARE(messageHeaderSpoken(QStringLiteral("助手"), QStringLiteral("t"), std::nullopt,
                                 QStringLiteral("用时 5 秒")),
             QStringLiteral("助手、t、用时 5 秒"));
}

QTEST_GUILESS_MAIN(MessageHeaderTests)
