#include "HistoryWritesTests.h"

#include "Store/HistoryWrites.h"

#include <QStringList>
#include <QTest>

using namespace std::chrono_literals;

namespace {

//! Short enough that the tests do not wait, long enough for a burst to land inside it.
constexpr auto kDelay = 50ms;

} // namespace

void HistoryWritesTests::burstOfChangesGivesOneWrite() {
    QStringList writes;
    HistoryWrites pending([&](const QString& room) { writes.append(room); }, kDelay);
    for (int i = 0; i < 5; ++i)
        pending.schedule("!a:x");
    QVERIFY(pending.isPending("!a:x"));
    QTRY_COMPARE(writes, QStringList{"!a:x"});
    QVERIFY(!pending.isPending("!a:x"));
    QTest::qWait(3 * kDelay.count());
    QCOMPARE(writes, QStringList{"!a:x"});
}

void HistoryWritesTests::eachRoomHasItsOwnWrite() {
    QStringList writes;
    HistoryWrites pending([&](const QString& room) { writes.append(room); }, kDelay);
    pending.schedule("!a:x");
    pending.schedule("!b:x");
    pending.schedule("!a:x");
    QTRY_COMPARE(writes.size(), 2);
    writes.sort();
    QCOMPARE(writes, (QStringList{"!a:x", "!b:x"}));
}

void HistoryWritesTests::writeSeesTheRoomAsItIsWhenItRuns() {
    int version = 1;
    QList<int> written;
    HistoryWrites pending([&](const QString&) { written.append(version); }, kDelay);
    pending.schedule("!a:x");
    version = 2;
    pending.schedule("!a:x");
    version = 3;
    QTRY_COMPARE(written, QList<int>{3});
}

void HistoryWritesTests::cancelledWritesNeverRun() {
    QStringList writes;
    HistoryWrites pending([&](const QString& room) { writes.append(room); }, kDelay);
    pending.schedule("!a:x");
    pending.schedule("!b:x");
    pending.schedule("!c:x");
    pending.cancel("!a:x");
    QVERIFY(!pending.isPending("!a:x"));
    QTRY_COMPARE(writes.size(), 2);
    QVERIFY(!writes.contains("!a:x"));

    pending.schedule("!a:x");
    pending.schedule("!b:x");
    pending.cancelAll();
    QTest::qWait(3 * kDelay.count());
    QCOMPARE(writes.size(), 2);
}

void HistoryWritesTests::aChangeAfterTheWriteSchedulesAnother() {
    QStringList writes;
    HistoryWrites pending([&](const QString& room) { writes.append(room); }, kDelay);
    pending.schedule("!a:x");
    QTRY_COMPARE(writes.size(), 1);
    pending.schedule("!a:x");
    QTRY_COMPARE(writes.size(), 2);
}

QTEST_GUILESS_MAIN(HistoryWritesTests)
