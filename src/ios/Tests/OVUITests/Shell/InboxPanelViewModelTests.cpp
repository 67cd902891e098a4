/*
 * Drives an InboxPanelViewModel through setItems, toggle and open, then reads back its title, its
 * row model and the store's path. Except in fixtureItems, the input is built with item();
 * shownRows and shownIDs read the row model by role, as a view would. Only open() sets a store,
 * since opening an item ends in navigation. The last two tests hand the items over in other forms,
 * as a list of maps and through a QML binding.
 */
#include "InboxPanelViewModelTests.h"

#include "Shell/InboxPanelViewModel.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

namespace {

using Kind = InboxItem::Kind;

// The title is derived from the id, so "a" gives "标题 a" and expected rows can be written out by
// hand. The default room is the one open() puts in its store, so a case that must fail to open has
// to pass another room.
InboxItem item(QString id, Kind kind, qint64 count = 1, std::optional<QString> event = {},
               QString room = rooms::kRoom) {
    return {id, std::move(room), std::move(event), kind, QStringLiteral("标题 ") + id, count, {}};
}

struct RowView {
    QString id;
    QString title;
    QString symbol;
    QString identifier;
    friend bool operator==(const RowView&, const RowView&) = default;
};

// QCOMPARE finds this by argument-dependent lookup to print rows that differ, and releases the
// result with delete[]. It therefore has to be a qstrdup copy, as the temporary byte array dies
// with the statement.
char* toString(const RowView& row) {
    return qstrdup(QStringLiteral("{%1 | %2 | %3 | %4}")
                       .arg(row.id, row.title, row.symbol, row.identifier)
                       .toUtf8()
                       .constData());
}

QList<RowView> shownRows(const InboxRows& rows) {
    QList<RowView> result;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QModelIndex index = rows.index(i);
        result.append({index.data(InboxRows::IdRole).toString(),
                       index.data(InboxRows::TitleRole).toString(),
                       index.data(InboxRows::SymbolRole).toString(),
                       index.data(InboxRows::IdentifierRole).toString()});
    }
    return result;
}

QStringList shownIDs(const InboxRows& rows) {
    QStringList ids;
    for (const RowView& row : shownRows(rows))
        ids.append(row.id);
    return ids;
}

} // namespace

void InboxPanelViewModelTests::header_data() {
    QTest::addColumn<QList<InboxItem>>("items");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("title");

    // The title is still built for an empty list, with a count of 0; only shown() turns false.
    QTest::newRow("no items show nothing") << QList<InboxItem>{} << false << "待处理与提醒 · 0";
    // Three rows with counts 1, 1 and 4 give 6, so a title that counted rows would say 3.
    QTest::newRow("counts are summed, not rows")
        << QList<InboxItem>{item("a", Kind::Decision), item("b", Kind::Reminder),
                            item("c", Kind::Mention, 4)}
        << true << "待处理与提醒 · 6";
    QTest::newRow("one mention of five")
        << QList<InboxItem>{item("m", Kind::Mention, 5)} << true << "待处理与提醒 · 5";
}

void InboxPanelViewModelTests::header() {
    QFETCH(QList<InboxItem>, items);
    QFETCH(bool, shown);
    QFETCH(QString, title);
    InboxPanelViewModel model;
    model.setItems(items);
    QCOMPARE(model.shown(), shown);
    QCOMPARE(model.title(), title);
}

void InboxPanelViewModelTests::rows() {
    InboxPanelViewModel model;
    // The tester checks the model's signals and indexes on each change and fails the test on a
    // breach. It must be attached before setItems to see the rows arrive.
    QAbstractItemModelTester tester(model.rows());
    model.setItems(QList<InboxItem>{
        item("mention/!r:h", Kind::Mention, 3), item("work/dev/P/T/$e", Kind::Work),
        item("question/!r:h/@a:h/q", Kind::Decision), item("reminder/$m", Kind::Reminder)});
    // Rows keep the order of the items given. Only the mention has the "at" symbol, the other
    // three kinds share "bell", and the identifier is "inbox." plus the unaltered id.
    QCOMPARE(shownRows(*model.rows()),
             (QList<RowView>{
                 {"mention/!r:h", "标题 mention/!r:h", "at", "inbox.mention/!r:h"},
                 {"work/dev/P/T/$e", "标题 work/dev/P/T/$e", "bell", "inbox.work/dev/P/T/$e"},
                 {"question/!r:h/@a:h/q", "标题 question/!r:h/@a:h/q", "bell",
                  "inbox.question/!r:h/@a:h/q"},
                 {"reminder/$m", "标题 reminder/$m", "bell", "inbox.reminder/$m"},
             }));
}

void InboxPanelViewModelTests::rowsFollowByID() {
    InboxPanelViewModel model;
    InboxRows& rows = *model.rows();
    QAbstractItemModelTester tester(&rows);
    model.setItems(
        QList<InboxItem>{item("a", Kind::Work), item("b", Kind::Work), item("c", Kind::Work)});
    // The spies start after the first setItems, so the counts below cover later updates only.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy announced(&model, &InboxPanelViewModel::itemsChanged);

    // Going from a, b, c to c, a, d with a new title for a costs one removal (b), one insertion
    // (d) and one data change (a). The swapped order of a and c must not show up as a reset or as
    // a further removal and insertion, which would make a view rebuild delegates it could keep.
    InboxItem retitled = item("a", Kind::Work);
    retitled.title = QStringLiteral("已超时 · 标题 a");
    model.setItems(QList<InboxItem>{item("c", Kind::Work), retitled, item("d", Kind::Mention)});
    QCOMPARE(shownIDs(rows), (QStringList{"c", "a", "d"}));
    QCOMPARE(rows.index(1).data(InboxRows::TitleRole).toString(), retitled.title);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserts.count(), 1);
    QCOMPARE(removes.count(), 1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(announced.count(), 1);

    // An equal list is recognised as such: the totals stay at 1, so nothing was announced a second
    // time.
    model.setItems(QList<InboxItem>{item("c", Kind::Work), retitled, item("d", Kind::Mention)});
    QCOMPARE(announced.count(), 1);
    QCOMPARE(changes.count(), 1);
}

void InboxPanelViewModelTests::expandedLastsAcrossItems() {
    InboxPanelViewModel model;
    QVERIFY(!model.expanded());
    model.setItems(QList<InboxItem>{item("a", Kind::Work)});
    QVERIFY(!model.expanded());
    model.toggle();
    QVERIFY(model.expanded());
    // Item a is gone and b takes its place, yet the panel stays expanded, because the state
    // belongs to the panel and only toggle() changes it here.
    model.setItems(QList<InboxItem>{item("b", Kind::Work)});
    QVERIFY(model.expanded());
    model.toggle();
    QVERIFY(!model.expanded());
}

void InboxPanelViewModelTests::open_data() {
    QTest::addColumn<InboxItem>("tapped");
    QTest::addColumn<std::optional<QString>>("event");
    QTest::addColumn<bool>("mention");
    QTest::addColumn<QString>("error");

    QTest::newRow("mention opens with the mention flag")
        << item("mention/!r:h", Kind::Mention, 2, "$at") << std::optional<QString>("$at") << true
        << QString();
    QTest::newRow("decision opens at its event")
        << item("question/q", Kind::Decision, 1, "$q") << std::optional<QString>("$q") << false
        << QString();
    QTest::newRow("work without an event opens the room")
        << item("work/w/0", Kind::Work) << std::optional<QString>() << false << QString();
    // This room is not the one put in the store, so the test returns once it has checked the error
    // and the empty path; the event and mention columns go unused.
    QTest::newRow("a room not joined is the store's error")
        << item("reminder/$m", Kind::Reminder, 1, "$m", "!gone:h") << std::optional<QString>()
        << false << "尚未加入此房间。";
}

void InboxPanelViewModelTests::open() {
    QFETCH(InboxItem, tapped);
    QFETCH(std::optional<QString>, event);
    QFETCH(bool, mention);
    QFETCH(QString, error);

    TestStore store(sessionFor(rooms::kMe));
    ChatRoom chat = rooms::room(rooms::messages(1, 2));
    chat.name = QStringLiteral("研发");
    rooms::put(*store.store, chat);
    InboxPanelViewModel model;
    model.setStore(store.store.get());
    // Another item stands first, so open() has to find the tapped one by its id.
    const QList<InboxItem> items{item("other", Kind::Work), tapped};
    model.setItems(items);

    model.open(tapped.id);
    // Opening an item does not take it off the list.
    QCOMPARE(model.items(), items);
    QCOMPARE(store->errorText(), error);
    if (!error.isEmpty()) {
        QVERIFY(store->path().isEmpty());
        return;
    }
    QCOMPARE(store->path().size(), 1);
    const RoomDestination* destination = store->path().constFirst().destination();
    QVERIFY(destination);
    QCOMPARE(destination->id, rooms::kRoom);
    QCOMPARE(destination->name, QStringLiteral("研发"));
    QCOMPARE(destination->event, event);
    QCOMPARE(destination->mention, mention);

    // An unknown id is ignored: the path keeps the single entry pushed above.
    model.open(QStringLiteral("no such item"));
    QCOMPARE(store->path().size(), 1);
}

void InboxPanelViewModelTests::fixtureItems() {
    InboxPanelViewModel model;
    // Maps are converted item by item. The one of unknown kind is dropped, a null event becomes an
    // empty optional, and a missing count becomes 1, so the title adds up to 5 + 1 = 6.
    model.setItems(QVariant(QVariantList{
        QVariantMap{{"id", "mention/!r:h"},
                    {"room", "!r:h"},
                    {"event", QVariant::fromValue(nullptr)},
                    {"kind", "mention"},
                    {"title", "@我 · 研发 · 5 条"},
                    {"count", 5}},
        QVariantMap{{"id", "x"}, {"kind", "unknown"}},
        QVariantMap{{"id", "work/w"},
                    {"room", "!r:h"},
                    {"event", "$e"},
                    {"kind", "work"},
                    {"title", "请审阅"}},
    }));
    InboxItem mention{"mention/!r:h",      "!r:h", std::nullopt, Kind::Mention,
                      "@我 · 研发 · 5 条", 5,      std::nullopt};
    InboxItem work{"work/w", "!r:h", "$e", Kind::Work, "请审阅", 1, std::nullopt};
    QCOMPARE(model.items(), (QList<InboxItem>{mention, work}));
    QCOMPARE(model.title(), QStringLiteral("待处理与提醒 · 6"));
}

void InboxPanelViewModelTests::itemsPassThroughQml() {
    // The home pages hand their C++ list through a QML property of the panel to its model.
    qmlRegisterType<InboxPanelViewModel>("InboxPassThrough", 1, 0, "InboxPanelViewModel");
    // The type has to be registered by now, since the import is resolved when the component
    // compiles. The engine is declared before the object created from it and so is destroyed after
    // it.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The binding must say root.items: a bare items inside the model would name the model's own
    // property and bind it to itself.
    component.setData("import QtQml\nimport InboxPassThrough\n"
                      "QtObject { id: root; property var items: []\n"
                      "  property var model: InboxPanelViewModel { items: root.items } }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* model = object->property("model").value<InboxPanelViewModel*>();
    QVERIFY(model);
    const QList<InboxItem> items{item("mention/!r:h", Kind::Mention, 5), item("w", Kind::Work)};
    // The list is set on the outer object, not on the model, so it reaches the model only when the
    // binding is evaluated again. The comparison below then shows that each item came through
    // unchanged.
    object->setProperty("items", QVariant::fromValue(items));
    QCOMPARE(model->items(), items);
    QCOMPARE(model->title(), QStringLiteral("待处理与提醒 · 6"));
}

// A core application is enough here, as the QML above creates no visual item.
QTEST_GUILESS_MAIN(InboxPanelViewModelTests)
