#include "ClockTests.h"

#include "Store/Clock.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QtTest>

void ClockTests::sleepLastsItsDuration() {
    SystemClock clock;
    QElapsedTimer elapsed;
    elapsed.start();
    const bool completed = awaitTask(clock.sleep(std::chrono::milliseconds(300), {}));
    QVERIFY(completed);
    QVERIFY2(elapsed.elapsed() >= 300, qPrintable(QString::number(elapsed.elapsed())));
}

void ClockTests::stopEndsASleepAtOnce() {
    SystemClock clock;
    std::stop_source stop;
    QTimer::singleShot(50, [&stop] { stop.request_stop(); });
    QElapsedTimer elapsed;
    elapsed.start();
    const bool completed = awaitTask(clock.sleep(std::chrono::minutes(10), stop.get_token()));
    QVERIFY(!completed);
    QVERIFY(elapsed.elapsed() < 60'000);
}

QTEST_GUILESS_MAIN(ClockTests)
