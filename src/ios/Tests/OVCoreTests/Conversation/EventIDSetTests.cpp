/*
 * Exercises EventIDSet at sizes where it holds a plain list and sizes where it holds a hash set.
 * Data slots describe inputs as generated id ranges, setOf() turns them into sets by single
 * inserts, and the test slots compare the outcome with a result worked out on plain string lists.
 * Contents are sorted on both sides first, so the tests do not rely on the order values() returns.
 */
#include "EventIDSetTests.h"

#include "Conversation/EventIDSet.h"

#include <QTest>

namespace {

//! `count` ids from "$<first>" on.
QStringList ids(int first, int count) {
    QStringList list;
    for (int n = first; n < first + count; ++n)
        list.append(QStringLiteral("$%1").arg(n));
    return list;
}

EventIDSet setOf(const QStringList& list) {
    EventIDSet set;
    for (const QString& id : list)
        set.insert(id);
    return set;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

// Sizes on both sides of the point where the listed ids move into a hash set.
void EventIDSetTests::holdsEachIDOnce_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("a full list") << 8;
    QTest::newRow("one past the list") << 9;
    QTest::newRow("a long turn") << 300;
}

void EventIDSetTests::holdsEachIDOnce() {
    QFETCH(int, count);
    EventIDSet set;
    for (const QString& id : ids(0, count)) {
        set.insert(id);
        // The repeated insert must change nothing, otherwise size() would exceed count.
        set.insert(id);
    }
    QCOMPARE(set.size(), count);
    QCOMPARE(sorted(set.values()), sorted(ids(0, count)));
    for (const QString& id : ids(0, count))
        QVERIFY2(set.contains(id), qPrintable(id));
    // The ids run from $0 to $count-1, so $count is the nearest id that was not inserted.
    QVERIFY(!set.contains(QStringLiteral("$%1").arg(count)));
    QVERIFY(!set.contains(QString()));
}

void EventIDSetTests::unites_data() {
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    // {$0, $1} with {$1, $2, $3} overlaps in $1, giving four ids.
    QTest::newRow("two lists") << ids(0, 2) << ids(1, 3);
    // Neither side exceeds eight ids, but the disjoint union has sixteen, so the change of form
    // has to happen during unite().
    QTest::newRow("two lists past the list's length") << ids(0, 8) << ids(8, 8);
    // $15 to $17 are already among $0 to $19, so the size must stay 20.
    QTest::newRow("a hash set and a list") << ids(0, 20) << ids(15, 3);
    QTest::newRow("a list and a hash set") << ids(0, 3) << ids(2, 20);
    QTest::newRow("two hash sets") << ids(0, 20) << ids(10, 20);
    QTest::newRow("into nothing") << QStringList() << ids(0, 12);
    QTest::newRow("nothing") << ids(0, 12) << QStringList();
}

void EventIDSetTests::unites() {
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    EventIDSet set = setOf(left);
    set.unite(setOf(right));
    QStringList both = left + right;
    both.removeDuplicates();
    QCOMPARE(sorted(set.values()), sorted(both));
    QCOMPARE(set.size(), both.size());
    for (const QString& id : std::as_const(both))
        QVERIFY2(set.contains(id), qPrintable(id));
    // The set keeps taking ids after a union, in whichever form it took.
    set.insert(QStringLiteral("$new"));
    // Inserts an id that is already held. With an empty union the fallback is $new itself, so in
    // both cases the size grows by exactly one.
    set.insert(both.value(0, QStringLiteral("$new")));
    QCOMPARE(set.size(), both.size() + 1);
    QVERIFY(set.contains(QStringLiteral("$new")));
}

void EventIDSetTests::intersects_data() {
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<bool>("shared");
    QTest::newRow("a list sharing its last") << ids(0, 3) << ids(2, 5) << true;
    QTest::newRow("a list sharing none") << ids(0, 3) << ids(3, 5) << false;
    QTest::newRow("a hash set sharing one") << ids(0, 30) << QStringList{"$29", "$x"} << true;
    // The second argument is a count, so this asks for $30 to $69, starting right after the held
    // $29.
    QTest::newRow("a hash set sharing none") << ids(0, 30) << ids(30, 40) << false;
    QTest::newRow("nothing held") << QStringList() << ids(0, 3) << false;
    QTest::newRow("nothing asked") << ids(0, 3) << QStringList() << false;
}

void EventIDSetTests::intersects() {
    QFETCH(QStringList, held);
    QFETCH(QStringList, others);
    QFETCH(bool, shared);
    QCOMPARE(setOf(held).intersects(QSet<QString>(others.cbegin(), others.cend())), shared);
}

QTEST_GUILESS_MAIN(EventIDSetTests)
