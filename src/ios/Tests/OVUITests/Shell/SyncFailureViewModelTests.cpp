/*
 * Checks how a sync-failure view model chooses between a rate-limit countdown and a reconnecting
 * notice, how the countdown text rounds, and that retry presses are passed on as signals. Each
 * test builds its own model, so no state carries over between them. The text is tested through a
 * static call with a fixed clock, while the visibility tests set deadlines relative to the real
 * time.
 */
#include "SyncFailureViewModelTests.h"

#include "Shell/SyncFailureViewModel.h"

#include <QSignalSpy>
#include <QTest>

void SyncFailureViewModelTests::countdownRoundsUpAndStopsAtZero_data() {
    QTest::addColumn<qint64>("leftMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("ten seconds") << qint64(10000) << "同步请求过于频繁，10 秒后自动重试。";
    // Seconds round up, so 2300 ms reads as 3 and even 1 ms reads as 1; the text says 0 only once
    // the deadline is reached.
    QTest::newRow("2.3 seconds") << qint64(2300) << "同步请求过于频繁，3 秒后自动重试。";
    QTest::newRow("a millisecond") << qint64(1) << "同步请求过于频繁，1 秒后自动重试。";
    QTest::newRow("over") << qint64(0) << "同步请求过于频繁，0 秒后自动重试。";
    QTest::newRow("long past") << qint64(-4500) << "同步请求过于频繁，0 秒后自动重试。";
    QTest::newRow("no grouping") << qint64(1234000) << "同步请求过于频繁，1234 秒后自动重试。";
}

void SyncFailureViewModelTests::countdownRoundsUpAndStopsAtZero() {
    QFETCH(qint64, leftMs);
    // Both instants derive from one fixed time, so their difference is exactly leftMs.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    QTEST(SyncFailureViewModel::countdownText(now.addMSecs(leftMs), now), "text");
}

void SyncFailureViewModelTests::countdownWinsOverReconnecting() {
    SyncFailureViewModel model;
    model.setFailing(true);
    QVERIFY(model.reconnectingVisible());
    model.setLimitedUntil(QDateTime::currentDateTimeUtc().addSecs(10));
    QVERIFY(model.countdownVisible());
    QVERIFY(!model.reconnectingVisible());
    QVERIFY(model.countdownText().startsWith(QStringLiteral("同步请求过于频繁，")));
}

void SyncFailureViewModelTests::nothingSetShowsNothing() {
    SyncFailureViewModel model;
    QVERIFY(!model.countdownVisible());
    QVERIFY(!model.reconnectingVisible());
    QVERIFY(model.countdownText().isEmpty());
}

void SyncFailureViewModelTests::clearingTheWaitHandsOverToReconnecting() {
    SyncFailureViewModel model;
    model.setFailing(true);
    model.setLimitedUntil(QDateTime::currentDateTimeUtc().addSecs(5));
    QSignalSpy shown(&model, &SyncFailureViewModel::shownChanged);
    // An empty value ends the wait. Failing is still set, so a single shownChanged must cover the
    // swap of notices.
    model.setLimitedUntil({});
    QCOMPARE(shown.count(), 1);
    QVERIFY(!model.countdownVisible());
    QVERIFY(model.reconnectingVisible());
    QVERIFY(model.countdownText().isEmpty());
}

void SyncFailureViewModelTests::retryIsPassedOn() {
    SyncFailureViewModel model;
    QSignalSpy retries(&model, &SyncFailureViewModel::retryRequested);
    model.retry();
    model.retry();
    QCOMPARE(retries.count(), 2);
}

QTEST_GUILESS_MAIN(SyncFailureViewModelTests)
