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

void DialogChoiceTests::closingWithoutAButtonAnswersCancel() {
    DialogChoice choice;
    choice.setActions(deleteOrCancel());
    QSignalSpy answered(&choice, &DialogChoice::answered);
    choice.begin();
    choice.closed();
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.at(0).at(0).toInt(), 1);
}

void DialogChoiceTests::aButtonAnswersOnceThoughTheDialogThenCloses() {
    DialogChoice choice;
    choice.setActions(deleteOrCancel());
    QSignalSpy answered(&choice, &DialogChoice::answered);
    choice.begin();
    choice.choose(0);
    choice.closed();
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.at(0).at(0).toInt(), 0);
}

void DialogChoiceTests::eachPresentationAnswersOnce() {
    DialogChoice choice;
    choice.setActions(deleteOrCancel());
    QSignalSpy answered(&choice, &DialogChoice::answered);
    choice.begin();
    choice.closed();
    choice.closed();
    choice.begin();
    choice.choose(0);
    QCOMPARE(answered.count(), 2);
}

void DialogChoiceTests::anIndexOutsideTheActionsAnswersCancel() {
    DialogChoice choice;
    choice.setActions(deleteOrCancel());
    QSignalSpy answered(&choice, &DialogChoice::answered);
    choice.begin();
    choice.choose(7);
    QCOMPARE(answered.at(0).at(0).toInt(), 1);
}

QTEST_GUILESS_MAIN(DialogChoiceTests)
