#include "ActionStyleTests.h"

#include "Style/ActionStyle.h"

#include <QSignalSpy>
#include <QTest>

void ActionStyleTests::looksFollowTheState_data() {
    QTest::addColumn<bool>("primary");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("outlined");
    QTest::newRow("primary") << true << true << false << "actionPrimary"
                             << "actionPrimaryInk" << false;
    QTest::newRow("primary pressed") << true << true << true << "actionPrimaryPressed"
                                     << "actionPrimaryInk" << false;
    QTest::newRow("primary disabled") << true << false << false << "selected"
                                      << "muted" << false;
    QTest::newRow("primary disabled pressed") << true << false << true << "selected"
                                              << "muted" << false;
    QTest::newRow("secondary") << false << true << false << "surface"
                               << "ink" << true;
    QTest::newRow("secondary pressed") << false << true << true << "surface"
                                       << "ink" << true;
    QTest::newRow("secondary disabled") << false << false << false << "surface"
                                        << "muted" << true;
}

void ActionStyleTests::looksFollowTheState() {
    QFETCH(bool, primary);
    QFETCH(bool, enabled);
    QFETCH(bool, pressed);
    ActionStyle style;
    style.setPrimary(primary);
    style.setEnabled(enabled);
    style.setPressed(pressed);
    QTEST(style.fill(), "fill");
    QTEST(style.label(), "label");
    QTEST(style.outlined(), "outlined");
    QCOMPARE(style.mediumWeight(), primary);
}

void ActionStyleTests::equalWritesAnnounceNothing() {
    ActionStyle style;
    QSignalSpy changed(&style, &ActionStyle::changed);
    style.setEnabled(true);
    style.setPressed(false);
    QCOMPARE(changed.count(), 0);
    style.setPressed(true);
    QCOMPARE(changed.count(), 1);
}

QTEST_GUILESS_MAIN(ActionStyleTests)
