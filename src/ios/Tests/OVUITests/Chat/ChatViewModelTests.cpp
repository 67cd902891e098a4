#include "ChatViewModelTests.h"

#include "Chat/ChatViewModel.h"
#include "LoopbackServer.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

//! A store holding the room "!r:h" on its path, with a server that never answers.
struct Screen {
    LoopbackServer server;
    TestStore store;
    ChatViewModel model;

    explicit Screen(const ChatRoom& room)
        : store([this] {
              server.reply({200, {}, {}, true});
              return sessionFor(rooms::kMe, server.address());
          }()) {
        rooms::put(*store.store, room);
        store->setPath({Route::room({rooms::kRoom, QStringLiteral("讨论"), {}, {}, {}, false})});
        model.setStore(store.store.get());
        model.setPathIndex(0);
    }
    QStringList ids() {
        QStringList shown;
        for (const TimelineRow& row : model.timeline()->rows())
            shown << row.id;
        return shown;
    }
    void change(const std::function<void(ChatRoom&)>& edit) {
        store->changeMatrix([&](MatrixState& state) { edit(*state.rooms.find(rooms::kRoom)); });
    }
};

} // namespace

void ChatViewModelTests::timelineIsNewestFirstAndChangesByRow() {
    Screen screen(rooms::room(rooms::messages(1, 3)));
    TimelineModel* timeline = screen.model.timeline();
    QAbstractItemModelTester tester(timeline,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(screen.ids(), (QStringList{"$3", "$2", "$1"}));
    QVERIFY(!timeline->rows().first().daySeparator.isEmpty() ||
            !timeline->rows().last().daySeparator.isEmpty());

    QSignalSpy inserted(timeline, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(timeline, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(timeline, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(timeline, &QAbstractItemModel::dataChanged);
    // An identical state changes nothing.
    screen.store->setMatrix(screen.store->matrix());
    QCOMPARE(inserted.count() + removed.count() + moved.count() + changed.count(), 0);

    // One incoming message is one insert at row 0.
    screen.change([](ChatRoom& room) { room.ingest({rooms::message("$4", 4 * 60'000)}); });
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 0);
    QCOMPARE(inserted.first().at(2).toInt(), 0);
    QCOMPARE(removed.count() + moved.count(), 0);
    QCOMPARE(screen.ids().first(), QStringLiteral("$4"));
}

void ChatViewModelTests::aPageOfHistoryIsOneInsertAtTheFarEnd() {
    Screen screen(rooms::room(rooms::messages(11, 20), {}, 0, QStringLiteral("t1")));
    TimelineModel* timeline = screen.model.timeline();
    QAbstractItemModelTester tester(timeline,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(timeline, &QAbstractItemModel::rowsInserted);
    QList<MatrixEvent> older = rooms::messages(1, 10);
    std::reverse(older.begin(), older.end());
    screen.change([&](ChatRoom& room) { room.prepend(older, QStringLiteral("t0"), "t1"); });
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 10);
    QCOMPARE(inserted.first().at(2).toInt(), 19);
    QCOMPARE(screen.ids().first(), QStringLiteral("$20"));
    QCOMPARE(screen.ids().last(), QStringLiteral("$1"));
}

void ChatViewModelTests::onlyThePersonsEditsRenewTheTransaction() {
    Screen screen(rooms::room(rooms::messages(1, 1)));
    Draft draft = screen.model.draft();
    draft.setText(QStringLiteral("你好"));
    screen.model.setDraft(draft);
    const QString transaction = screen.model.draft().transaction;
    QVERIFY(!transaction.isEmpty());
    // A failed send marks the stored draft itself: the retry goes out under the same id.
    screen.store->changeDrafts([&](auto& drafts) {
        Draft& stored = drafts[screen.model.key()];
        stored.failed = true;
        stored.deliveryError = QStringLiteral("发送失败");
    });
    QCOMPARE(screen.model.draft().transaction, transaction);
    QVERIFY(screen.model.draft().failed);
    // Writing back even the very draft read is an edit: a new message without its failure.
    screen.model.setDraft(screen.model.draft());
    const Draft written = screen.store->drafts().value(rooms::kRoom + u'|');
    QVERIFY(written.transaction != transaction);
    QVERIFY(!written.failed);
    QVERIFY(!written.deliveryError);
    QCOMPARE(written.text(), QStringLiteral("你好"));
}

void ChatViewModelTests::locateOutcomes_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("highlighted");
    QTest::addColumn<QString>("error");
    QTest::newRow("loaded message") << "$2"
                                    << "$2"
                                    << "";
    QTest::newRow("an edit shows the edited row") << "$e"
                                                  << "$1"
                                                  << "";
    QTest::newRow("retracted") << "$3"
                               << ""
                               << "原消息已撤回或暂不可读。";
    QTest::newRow("unknown, nothing older") << "$zz"
                                            << ""
                                            << "原消息已撤回或暂不可读。";
}

void ChatViewModelTests::locateOutcomes() {
    QFETCH(QString, event);
    MatrixEvent redaction = rooms::message("$r", 10 * 60'000);
    redaction.type = QStringLiteral("m.room.redaction");
    redaction.redacts = QStringLiteral("$3");
    redaction.content = {{"redacts", "$3"}};
    QList<MatrixEvent> events = rooms::messages(1, 3);
    events << rooms::edit("$e", "$1", 5 * 60'000) << redaction;
    Screen screen(rooms::room(events));
    screen.model.locate(event);
    QTRY_VERIFY(!screen.model.scrollTarget());
    QTEST(screen.model.highlighted().value_or(QString()), "highlighted");
    QTEST(screen.model.roomError().value_or(QString()), "error");
    QVERIFY(!screen.model.locating());
}

void ChatViewModelTests::aReplacedJumpShowsOnlyTheNewerOutcome() {
    Screen screen(rooms::room(rooms::messages(5, 8), {}, 0, QStringLiteral("t0")));
    // The first jump pages back towards an event the server never delivers.
    screen.model.locate(QStringLiteral("$1"));
    QVERIFY(screen.model.loadingHistory());
    QTRY_COMPARE(screen.server.requests().size(), 1);
    screen.model.locate(QStringLiteral("$6"));
    QTRY_VERIFY(!screen.model.loadingHistory());
    QTRY_VERIFY(!screen.model.scrollTarget());
    QCOMPARE(screen.model.highlighted(), std::optional<QString>("$6"));
    QVERIFY(!screen.model.roomError());
    QVERIFY(!screen.model.locating());
}

void ChatViewModelTests::edges_data() {
    QTest::addColumn<double>("gap");
    QTest::addColumn<bool>("bottom");
    QTest::addColumn<bool>("top");
    QTest::addColumn<bool>("repin");
    QTest::newRow("0.5") << 0.5 << true << true << false;
    QTest::newRow("1.4") << 1.4 << true << true << false;
    QTest::newRow("1.5 rounds to 2") << 1.5 << true << true << true;
    QTest::newRow("12") << 12.0 << true << true << true;
    QTest::newRow("13") << 13.0 << true << false << true;
    QTest::newRow("28") << 28.0 << true << false << true;
    QTest::newRow("28.5") << 28.5 << false << false << true;
}

void ChatViewModelTests::edges() {
    QFETCH(double, gap);
    QTEST(ChatViewModel::atBottom(gap), "bottom");
    QTEST(ChatViewModel::atTop(gap), "top");
    QTEST(ChatViewModel::needsRepin(gap), "repin");
}

void ChatViewModelTests::menuOfAnotherPersonsMessage() {
    Screen screen(rooms::room(rooms::messages(1, 2)));
    QStringList entries;
    for (const QVariant& entry : screen.model.menu(QStringLiteral("$2")))
        entries << entry.toMap().value(QStringLiteral("title")).toString();
    QCOMPARE(entries, (QStringList{"复制", "引用回复", "打开话题"}));
    screen.model.choose(QStringLiteral("$2"), QStringLiteral("thread"));
    QCOMPARE(screen.model.thread(), std::optional<QString>("$2"));
    entries.clear();
    for (const QVariant& entry : screen.model.menu(QStringLiteral("$2")))
        entries << entry.toMap().value(QStringLiteral("title")).toString();
    QVERIFY(!entries.contains(QStringLiteral("打开话题")));
}

QTEST_MAIN(ChatViewModelTests)
