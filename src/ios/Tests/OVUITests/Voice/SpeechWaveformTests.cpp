/*
 * Pins down the numbers of a sound meter: how a buffer of samples becomes a level, how timed
 * levels gather into 40 bar heights between 2 and 22, and how the newest heights become rectangles
 * on a canvas. Tests either feed a new meter through receive() and read back its heights, or call
 * bars() and speechLevel() directly. The tables in the _data slots hold the inputs and their
 * worked results.
 */
#include "Voice/SpeechWaveformTests.h"

#include "Voice/SpeechWaveform.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

void SpeechWaveformTests::freshMeterIsFlat() {
    const SpeechWaveform wave;
    QCOMPARE(wave.heights(), QList<double>(40, 2.0));
    // Only 18 of the 40 heights are drawn. A 2 point bar centred in a height of 24 has its top at
    // (24 - 2) / 2 = 11.
    const QList<QRectF> bars = SpeechWaveform::bars(wave.heights(), 64, 24);
    QCOMPARE(bars.size(), 18);
    for (const QRectF& bar : bars) {
        QCOMPARE(bar.height(), 2.0);
        QCOMPARE(bar.top(), 11.0);
    }
}

void SpeechWaveformTests::barHeights_data() {
    QTest::addColumn<float>("level");
    QTest::addColumn<double>("height");

    QTest::newRow("silence") << 0.0F << 2.0;
    QTest::newRow("at the floor") << 0.004F << 2.0;
    // The range runs from 0.004 to 0.129, so this level is 0.0125 / 0.125 = 0.1 of it. The square
    // root raises quiet sound: 2 + 20 * 0.316 = 8.32, where a linear scale would give 4.
    QTest::newRow("a tenth of the range") << 0.0165F << 2.0 + 20.0 * std::sqrt(0.1);
    QTest::newRow("just full") << 0.129F << 22.0;
    QTest::newRow("full scale") << 1.0F << 22.0;
}

void SpeechWaveformTests::barHeights() {
    QFETCH(float, level);
    QFETCH(double, height);
    SpeechWaveform wave;
    // One reading of 0.064 seconds outlasts the 0.05 that a bar covers, so it adds a bar by
    // itself; the list stays at 40 because the oldest height drops out.
    wave.receive(level, 0.064);
    QCOMPARE(wave.heights().size(), 40);
    QVERIFY2(std::abs(wave.heights().last() - height) < 1e-4,
             qPrintable(QString::number(wave.heights().last())));
    QCOMPARE(wave.heights().mid(0, 39), QList<double>(39, 2.0));
}

void SpeechWaveformTests::readingsCoalesce_data() {
    QTest::addColumn<QList<double>>("durations");
    QTest::addColumn<int>("bars");
    QTest::addColumn<double>("interval");

    QTest::newRow("below one bar") << QList<double>{0.02, 0.02} << 0 << 0.04;
    // Whole bars of 0.05 are taken off the time but only one is drawn: 0.12 leaves 0.02 towards
    // the next bar.
    QTest::newRow("one long reading adds one bar") << QList<double>{0.12} << 1 << 0.02;
    QTest::newRow("exactly one bar") << QList<double>{0.05} << 1 << 0.0;
    // The time reaches 0.06 at the second reading, leaving 0.01, and 0.07 at the fourth, leaving
    // 0.02.
    QTest::newRow("two bars") << QList<double>{0.03, 0.03, 0.03, 0.03} << 2 << 0.02;
    QTest::newRow("empty buffers") << QList<double>{0.0, 0.0} << 0 << 0.0;
}

void SpeechWaveformTests::readingsCoalesce() {
    QFETCH(QList<double>, durations);
    SpeechWaveform wave;
    QSignalSpy changed(&wave, &SpeechWaveform::heightsChanged);
    for (const double seconds : durations)
        wave.receive(1.0F, seconds);
    // The signal counts bars, not readings: time that does not yet fill a bar changes nothing on
    // screen.
    QTEST(int(changed.count()), "bars");
    QFETCH(double, interval);
    QVERIFY2(std::abs(wave.interval() - interval) < 1e-9,
             qPrintable(QString::number(wave.interval())));
    QFETCH(int, bars);
    QCOMPARE(wave.heights().count(22.0), bars);
}

void SpeechWaveformTests::peakResetsAfterEachBar() {
    SpeechWaveform wave;
    // The first three readings add up to 0.05 and share one bar at the peak of 0.5, which is full
    // height. The silent 0.05 after them gives a flat bar only if that peak was cleared.
    wave.receive(0.02F, 0.03);
    wave.receive(0.5F, 0.01);
    wave.receive(0.0F, 0.01); // the loudest of the three counts
    wave.receive(0.0F, 0.05);
    QCOMPARE(wave.heights().at(38), 22.0);
    QCOMPARE(wave.heights().at(39), 2.0);
    QCOMPARE(wave.peak(), 0.0F);
}

void SpeechWaveformTests::canvasBars_data() {
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("barWidth");
    QTest::addColumn<double>("firstLeft");

    const QList<double> flat(40, 2.0);
    // A step is 64 / 18 = 3.56 wide and its bar takes 0.55 of that, 1.96. The bar sits in the
    // middle of its step, so the first left edge is 1.78 - 0.98 = 0.8.
    QTest::newRow("64 points") << flat << 64.0 << 18 << 0.55 * 64.0 / 18
                               << 64.0 / 36 - 0.55 * 64.0 / 36;
    // The step is 10 here, and 0.55 of it would be 5.5, so the limit of 2 applies.
    QTest::newRow("wide steps stay 2 points") << flat << 180.0 << 18 << 2.0 << 5.0 - 1.0;
    QTest::newRow("fewer heights") << QList<double>{4, 6} << 10.0 << 2 << 2.0 << 2.5 - 1.0;
    QTest::newRow("none") << QList<double>{} << 64.0 << 0 << 0.0 << 0.0;
}

void SpeechWaveformTests::canvasBars() {
    QFETCH(QList<double>, heights);
    QFETCH(double, width);
    const QList<QRectF> bars = SpeechWaveform::bars(heights, width, 24);
    QTEST(int(bars.size()), "count");
    // first() and last() below need at least one bar.
    if (bars.isEmpty())
        return;
    QFETCH(double, barWidth);
    QFETCH(double, firstLeft);
    QVERIFY(std::abs(bars.first().width() - barWidth) < 1e-9);
    QVERIFY(std::abs(bars.first().left() - firstLeft) < 1e-9);
    // The newest heights, oldest on the left, vertically centred.
    QCOMPARE(bars.last().height(), heights.last());
    QCOMPARE(bars.last().top(), (24 - heights.last()) / 2);
    QVERIFY(bars.last().right() <= width);
}

void SpeechWaveformTests::level_data() {
    QTest::addColumn<QList<qint16>>("samples");
    QTest::addColumn<float>("level");

    QTest::newRow("no frames") << QList<qint16>{} << 0.0F;
    QTest::newRow("silence") << QList<qint16>{0, 0, 0} << 0.0F;
    QTest::newRow("half scale square") << QList<qint16>{16384, -16384} << 0.5F;
    // The level is a root mean square: sqrt(1 / 4) = 0.5, where a plain mean of magnitudes would
    // give 0.25.
    QTest::newRow("one loud of four") << QList<qint16>{-32768, 0, 0, 0} << 0.5F;
}

void SpeechWaveformTests::level() {
    QFETCH(QList<qint16>, samples);
    QFETCH(float, level);
    QCOMPARE(speechLevel(std::vector<qint16>(samples.begin(), samples.end())), level);
}

QTEST_GUILESS_MAIN(SpeechWaveformTests)
