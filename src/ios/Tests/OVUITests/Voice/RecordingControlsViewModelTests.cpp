/*
 * Checks the elapsed time text and what the recording controls show, with a manual clock in place
 * of real time so that the expected times are exact.
 */
#include "Voice/RecordingControlsViewModelTests.h"

#include "Support/ManualClock.h"
#include "Voice/RecordingControlsViewModel.h"

#include <QTest>

void RecordingControlsViewModelTests::elapsedText_data() {
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("start") << qint64(0) << "0:00";
    // Part seconds are dropped, not rounded: 999 ms is still 0:00 and 5400 ms is 0:05.
    QTest::newRow("under a second") << qint64(999) << "0:00";
    QTest::newRow("seconds") << qint64(5'400) << "0:05";
    QTest::newRow("the limit") << qint64(60'000) << "1:00";
    QTest::newRow("minutes") << qint64(754'000) << "12:34";
    // 3725 s is 3600 + 2 * 60 + 5; with an hour in front, the minutes take two digits.
    QTest::newRow("an hour") << qint64(3'725'000) << "1:02:05";
    // A negative time shows as zero, without a minus sign.
    QTest::newRow("clock went back") << qint64(-3'000) << "0:00";
}

void RecordingControlsViewModelTests::elapsedText() {
    QFETCH(qint64, milliseconds);
    QTEST(RecordingControlsViewModel::elapsedText(milliseconds), "text");
}

void RecordingControlsViewModelTests::appearance_data() {
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("awaiting");
    QTest::addColumn<QString>("label");

    QTest::newRow("recording on the device") << true << true << false << "本地录音中";
    QTest::newRow("recording") << true << false << false << "录音中";
    QTest::newRow("transcript awaited") << false << true << true << "本地录音中";
}

void RecordingControlsViewModelTests::appearance() {
    QFETCH(bool, recording);
    QFETCH(bool, local);
    const auto clock = std::make_shared<ManualClock>();
    RecordingControlsViewModel model;
    model.setClock(clock);
    model.setProperty("local", local);
    // An invalid start time means that nothing is being recorded; the model then awaits a
    // transcript and has no time to show.
    model.setStarted(recording ? QDateTime::fromMSecsSinceEpoch(clock->now() - 5'000)
                               : QDateTime());
    QTEST(model.awaiting(), "awaiting");
    QTEST(model.timerAccessibleName(), "label");
    QCOMPARE(model.elapsed(), recording ? QStringLiteral("0:05") : QString());
    // The clock counts on from when the recording began.
    clock->advance(61'000);
    // The 5 s before the clock's first reading and the 61 s advanced make 66 s, shown as 1:06.
    QCOMPARE(model.elapsed(), recording ? QStringLiteral("1:06") : QString());
}

QTEST_GUILESS_MAIN(RecordingControlsViewModelTests)
