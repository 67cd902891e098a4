#include "DecisionTextsTests.h"

#include "Messages/DecisionTexts.h"

#include <QTest>

Q_DECLARE_METATYPE(DecisionStatus)

void DecisionTextsTests::statusTexts_data() {
    QTest::addColumn<DecisionStatus>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("pending") << DecisionStatus::Pending << "等待处理";
    QTest::newRow("submitted") << DecisionStatus::Submitted << "已提交，等待运行时确认";
    QTest::newRow("approved") << DecisionStatus::Approved << "已批准";
    QTest::newRow("rejected") << DecisionStatus::Rejected << "已拒绝";
    QTest::newRow("answered") << DecisionStatus::Answered << "已答复";
    QTest::newRow("expired") << DecisionStatus::Expired << "已过期";
    QTest::newRow("cancelled") << DecisionStatus::Cancelled << "已取消";
}

void DecisionTextsTests::statusTexts() {
    QFETCH(DecisionStatus, status);
    QFETCH(QString, text);
    QCOMPARE(decisionStatusText(status), text);
}

namespace {

QString prefix(const QString& id) {
    return "Zudar needs human input (" + id + "): ";
}

QString suffix(const QString& id) {
    return "\nUse /approve " + id + ", /reject " + id + ", or /answer " + id + " text.";
}

} // namespace

void DecisionTextsTests::zudarPrompt_data() {
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("found");
    QTest::newRow("one line") << "zudar" << prefix("r1") + "要删除临时目录吗？" + suffix("r1")
                              << "要删除临时目录吗？" << true;
    QTest::newRow("lines and edge blanks kept")
        << "zudar" << prefix("r1") + " 第一行\n第二行 " + suffix("r1") << " 第一行\n第二行 "
        << true;
    QTest::newRow("other runtime")
        << "openclaw" << prefix("r1") + "问题" + suffix("r1") << "" << false;
    QTest::newRow("runtime compared exactly")
        << "Zudar" << prefix("r1") + "问题" + suffix("r1") << "" << false;
    QTest::newRow("other request in prefix")
        << "zudar" << prefix("r2") + "问题" + suffix("r1") << "" << false;
    QTest::newRow("other request in suffix")
        << "zudar" << prefix("r1") + "问题" + suffix("r2") << "" << false;
    QTest::newRow("empty middle") << "zudar" << prefix("r1") + suffix("r1") << "" << false;
    QTest::newRow("no suffix") << "zudar" << prefix("r1") + "问题"
                               << "" << false;
    // The mark joins the prefix's final blank: the text does not begin with the prefix.
    QTest::newRow("combining mark after prefix")
        << "zudar" << prefix("r1") + QString(QChar(0x0301)) + "问题" + suffix("r1") << "" << false;
}

void DecisionTextsTests::zudarPrompt() {
    QFETCH(QString, runtime);
    QFETCH(QString, text);
    QFETCH(QString, prompt);
    QFETCH(bool, found);
    Approval approval;
    approval.runtime = runtime;
    approval.requestID = "r1";
    const std::optional<QString> result = ::zudarPrompt(approval, text);
    QCOMPARE(result.has_value(), found);
    if (found)
        QCOMPARE(*result, prompt);
}

QTEST_GUILESS_MAIN(DecisionTextsTests)
