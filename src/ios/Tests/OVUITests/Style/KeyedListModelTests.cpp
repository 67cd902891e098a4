#include "Style/KeyedListModelTests.h"

#include "Style/KeyedListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Row {
    QString id;
    QString text;
    bool operator==(const Row&) const = default;
};

class Rows : public KeyedListModel<Row, &Row::id> {
public:
    using KeyedListModel::applyRows;

    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(m_rows.at(index.row()).text) : QVariant();
    }
    //! "id=text" for each row.
    QStringList shown() const {
        QStringList list;
        for (const Row& row : m_rows)
            list.append(row.id + u'=' + row.text);
        return list;
    }
};

//! "a=1" → {"a", "1"}; a bare "a" reads as "a=a".
QList<Row> rowsOf(const QStringList& specs) {
    QList<Row> rows;
    for (const QString& spec : specs) {
        const QStringList parts = spec.split(u'=');
        rows.append({parts.first(), parts.value(1, parts.first())});
    }
    return rows;
}

//! Bare ids as `Rows::shown` lists them.
QStringList shownOf(const QStringList& ids) {
    QStringList list;
    for (const QString& id : ids)
        list.append(id + u'=' + id);
    return list;
}

} // namespace

void KeyedListModelTests::firstFill_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("inserts");
    const QStringList repeats{"a=1", "b=2", "a=3", "c=4", "b=5", "c=6"};
    QTest::newRow("as one insert, repeats dropped")
        << repeats << true << QStringList{"a=1", "b=2", "c=4"} << 1;
    QTest::newRow("row by row, repeats dropped")
        << repeats << false << QStringList{"a=1", "b=2", "c=4"} << 3;
    QTest::newRow("a repeat first")
        << QStringList{"a=1", "a=2", "b=3"} << true << QStringList{"a=1", "b=3"} << 1;
    QStringList many;
    for (int n = 0; n < 2000; ++n)
        many.append(QString::number(n));
    QTest::newRow("many rows") << many << true << shownOf(many) << 1;
    QTest::newRow("nothing") << QStringList() << true << QStringList() << 0;
}

void KeyedListModelTests::firstFill() {
    QFETCH(QStringList, rows);
    QFETCH(bool, runs);
    QFETCH(QStringList, shown);
    Rows model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.applyRows(rowsOf(rows), runs);
    QCOMPARE(model.shown(), shown);
    QTEST(int(inserted.size()), "inserts");
    if (runs && !shown.isEmpty()) {
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(inserted.first().at(2).toInt(), shown.size() - 1);
    }
}

void KeyedListModelTests::appliesByKey_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("changed");
    QTest::newRow("a changed text")
        << QStringList{"a", "b", "c"} << QStringList{"a", "b=x", "c"} << 1;
    QTest::newRow("removes and inserts")
        << QStringList{"a", "b", "c"} << QStringList{"x", "a", "c", "y"} << 0;
    QTest::newRow("moves") << QStringList{"a", "b", "c"} << QStringList{"c", "a", "b"} << 0;
    QTest::newRow("growing past its storage")
        << QStringList{"a", "b"} << QStringList{"a", "n1", "n2", "n3", "n4", "b"} << 0;
    QTest::newRow("repeats in the new list")
        << QStringList{"a", "b"} << QStringList{"b=2", "a", "b=3", "c"} << 1;
    QTest::newRow("emptied") << QStringList{"a", "b"} << QStringList() << 0;
}

void KeyedListModelTests::appliesByKey() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    Rows model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.applyRows(rowsOf(before), true);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.applyRows(rowsOf(after), true);
    QList<Row> expected;
    QSet<QString> keys;
    for (const Row& row : rowsOf(after))
        if (!keys.contains(row.id)) {
            keys.insert(row.id);
            expected.append(row);
        }
    QStringList shown;
    for (const Row& row : expected)
        shown.append(row.id + u'=' + row.text);
    QCOMPARE(model.shown(), shown);
    QTEST(int(changed.size()), "changed");
    QCOMPARE(reset.size(), 0);
}

QTEST_GUILESS_MAIN(KeyedListModelTests)
