/*
 * Checks that history writes are delayed and merged per room. Each test gives HistoryWrites a
 * callback that records its calls, schedules or cancels rooms, and then lets a QTRY_ macro run the
 * event loop until the writes have landed. Nothing is written while a test function runs straight
 * through, so the state between two schedule() calls is under the test's control.
 */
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
    // A write asked for afterwards lands after anything the burst could still have started.
    pending.schedule("!later:x");
    QTRY_VERIFY(writes.contains("!later:x"));
    QCOMPARE(writes, (QStringList{"!a:x", "!later:x"}));
}

void HistoryWritesTests::eachRoomHasItsOwnWrite() {
    QStringList writes;
    HistoryWrites pending([&](const QString& room) { writes.append(room); }, kDelay);
    pending.schedule("!a:x");
    pending.schedule("!b:x");
    pending.schedule("!a:x");
    QTRY_COMPARE(writes.size(), 2);
    // The order in which two rooms are written is not part of the rule, so the list is sorted
    // before the comparison.
    writes.sort();
    QCOMPARE(writes, (QStringList{"!a:x", "!b:x"}));
}

void HistoryWritesTests::writeSeesTheRoomAsItIsWhenItRuns() {
    int version = 1;
    QList<int> written;
    // The callback reads version by reference when it runs: two schedules at versions 1 and 2 must
    // give a single write that sees 3.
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
    QVERIFY(!pending.isPending("!a:x") && !pending.isPending("!b:x"));
    // A write asked for after the cancellation lands after the cancelled ones would have.
    pending.schedule("!later:x");
    QTRY_VERIFY(writes.contains("!later:x"));
    // The three writes are !b:x and !c:x from the first round and !later:x; cancelAll() stopped
    // the second round, so !b:x counts once and !a:x not at all.
    QCOMPARE(writes.size(), 3);
    QCOMPARE(writes.count("!a:x") + writes.count("!b:x"), 1);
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
