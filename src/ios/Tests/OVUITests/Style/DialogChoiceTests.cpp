#include "DialogChoiceTests.h"

#include "Style/DialogChoice.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QVariantMap action(const QString& text, const QString& role = {}) {
    QVariantMap result{{QStringLiteral("text"), text}};
    if (!role.isEmpty())
        result.insert(QStringLiteral("role"), role);
    return result;
}

QVariantList deleteOrCancel() {
    return {action(QStringLiteral("永久删除"), QStringLiteral("destructive")),
            action(QStringLiteral("取消"), QStringLiteral("cancel"))};
}

} // namespace

void DialogChoiceTests::cancelIndexIsTheFirstCancelAction_data() {
    QTest::addColumn<QVariantList>("actions");
    QTest::addColumn<int>("cancel");
    QTest::newRow("none") << QVariantList{action("归档")} << -1;
    QTest::newRow("last") << deleteOrCancel() << 1;
    QTest::newRow("first of two") << QVariantList{action("知道了", "cancel"),
                                                  action("取消", "cancel")}
                                  << 0;
    QTest::newRow("empty") << QVariantList{} << -1;
}

void DialogChoiceTests::cancelIndexIsTheFirstCancelAction() {
    QFETCH(QVariantList, actions);
    DialogChoice choice;
    choice.setActions(actions);
    QTEST(choice.cancelIndex(), "cancel");
}

void DialogChoiceTests::answers_data() {
    // Steps: "begin" presents the dialog, "close" closes it, a number presses that action.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("answers");
    QTest::newRow("closing without a button answers cancel")
        << QStringList{"begin", "close"} << QList<int>{1};
    QTest::newRow("a button answers once though the dialog then closes")
        << QStringList{"begin", "0", "close"} << QList<int>{0};
    QTest::newRow("each presentation answers once")
        << QStringList{"begin", "close", "close", "begin", "0"} << QList<int>{1, 0};
    QTest::newRow("an index outside the actions answers cancel")
        << QStringList{"begin", "7"} << QList<int>{1};
}

void DialogChoiceTests::answers() {
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, answers);
    DialogChoice choice;
    choice.setActions(deleteOrCancel());
    QSignalSpy answered(&choice, &DialogChoice::answered);
    for (const QString& step : steps) {
        if (step == QLatin1String("begin"))
            choice.begin();
        else if (step == QLatin1String("close"))
            choice.closed();
        else
            choice.choose(step.toInt());
    }
    QList<int> actual;
    for (const QList<QVariant>& arguments : answered)
        actual.append(arguments.at(0).toInt());
    QCOMPARE(actual, answers);
}

QTEST_GUILESS_MAIN(DialogChoiceTests)
