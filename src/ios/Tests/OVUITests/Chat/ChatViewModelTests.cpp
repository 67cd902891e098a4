/*
 * Drives a chat model over an in-memory room and checks its timeline rows, scroll requests, read
 * receipts, drafts, jumps and context lists. Most cases build a Screen, which puts a room in a
 * store, points the path at it and only then attaches the model. They then edit the room through
 * the store or report scroll positions as a view would, and inspect the row model's signals and
 * the model's state. Requests stay unanswered unless a case installs its own handler, and effects
 * that come through the event loop are awaited with QTRY macros.
 */
#include "ChatViewModelTests.h"

#include "Chat/ChatViewModel.h"
#include "Files/BrowserFile.h"
#include "LoopbackServer.h"
#include "Runs/TaskCardViewModel.h"
#include "Support/RoomSupport.h"
#include "Support/RunSupport.h"
#include "Support/StoreSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

//! A store holding the room "!r:h" on its path, with a server that never answers.
struct Screen {
    // The server must come first: the store's initialiser below asks it for its address.
    // Destruction runs the other way, so the model goes before the store and the store before the
    // server.
    LoopbackServer server;
    TestStore store;
    ChatViewModel model;

    explicit Screen(const ChatRoom& room, std::optional<QString> event = std::nullopt)
        : store([this] {
              server.reply({200, {}, {}, true});
              return sessionFor(rooms::kMe, server.address());
          }()) {
        // The room and the path are in place before the model sees the store, so the model opens
        // the room from complete state, as the cases about opening positions need.
        rooms::put(*store.store, room);
        store->setPath(
            {Route::room({rooms::kRoom, QStringLiteral("讨论"), {}, {}, std::move(event), false})});
        model.setStore(store.store.get());
        model.setPathIndex(0);
    }
    // Lists the rows the timeline knows of, including those held back from the view, so the result
    // can be longer than rowCount().
    QStringList ids() {
        QStringList shown;
        for (const TimelineRow& row : model.timeline()->rows())
            shown << row.id;
        return shown;
    }
    // Edits go through the store, which is what lets the attached model follow them. The room must
    // still be in the state, because the lookup is dereferenced unchecked.
    void change(const std::function<void(ChatRoom&)>& edit) {
        store->changeMatrix([&](MatrixState& state) { edit(*state.rooms.find(rooms::kRoom)); });
    }
};

// Works on its own copy of the event, so the caller's stays as it was. Only top-level keys are
// merged; an extra key that exists already replaces the old value whole.
MatrixEvent withContent(MatrixEvent event, const JSONObject& extra) {
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        event.content.insert(it.key(), it.value());
    return event;
}

//! The peer's "m.read" position, as a sync reply carries it.
MatrixEvent readPosition(const QString& event) {
    MatrixEvent receipt;
    receipt.type = QStringLiteral("m.receipt");
    receipt.room_id = rooms::kRoom;
    receipt.content = {
        {event, JSONObject{{"m.read", JSONObject{{rooms::kPeer, JSONObject{{"ts", 1}}}}}}}};
    return receipt;
}

//! The rows of a screen that derives everything afresh from the same store and thread.
QList<TimelineRow> freshRows(AppStore* store, const std::optional<QString>& thread) {
    ChatViewModel fresh;
    fresh.setStore(store);
    fresh.setPathIndex(0);
    if (thread)
        fresh.choose(*thread, QStringLiteral("thread"));
    return fresh.timeline()->rows();
}

} // namespace

void ChatViewModelTests::timelineIsNewestFirstAndChangesByRow() {
    Screen screen(rooms::room(rooms::messages(1, 3)));
    TimelineModel* timeline = screen.model.timeline();
    QAbstractItemModelTester tester(timeline,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(screen.ids(), (QStringList{"$3", "$2", "$1"}));
    // One day: its separator stands above its oldest message, the far end of the list.
    QVERIFY(timeline->rows().at(0).daySeparator.isEmpty());
    QVERIFY(timeline->rows().at(1).daySeparator.isEmpty());
    QVERIFY(!timeline->rows().at(2).daySeparator.isEmpty());

    // The spies start after the first filling, so they count later changes only.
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
    // The arguments of rowsInserted are parent, first and last, so 0 and 0 mean one row at the
    // newest end.
    QCOMPARE(inserted.first().at(1).toInt(), 0);
    QCOMPARE(inserted.first().at(2).toInt(), 0);
    QCOMPARE(removed.count() + moved.count(), 0);
    QCOMPARE(screen.ids().first(), QStringLiteral("$4"));
}

void ChatViewModelTests::aPageOfHistoryIsOneInsertAtTheFarEnd() {
    // The room starts with the history token "t1". The page prepended below is given that same
    // token together with "t0", the token that takes its place.
    Screen screen(rooms::room(rooms::messages(11, 20), {}, 0, QStringLiteral("t1")));
    TimelineModel* timeline = screen.model.timeline();
    QAbstractItemModelTester tester(timeline,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(timeline, &QAbstractItemModel::rowsInserted);
    QList<MatrixEvent> older = rooms::messages(1, 10);
    // A homeserver delivers a page of older history newest first, so the page is turned round
    // before it is prepended.
    std::reverse(older.begin(), older.end());
    screen.change([&](ChatRoom& room) { room.prepend(older, QStringLiteral("t0"), "t1"); });
    QCOMPARE(inserted.count(), 1);
    // Ten rows occupy 0 to 9, so ten older ones must land at 10 to 19 without moving any of them.
    QCOMPARE(inserted.first().at(1).toInt(), 10);
    QCOMPARE(inserted.first().at(2).toInt(), 19);
    QCOMPARE(screen.ids().first(), QStringLiteral("$20"));
    QCOMPARE(screen.ids().last(), QStringLiteral("$1"));
}

void ChatViewModelTests::aRoomOpensWhereItWasRead_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("opening");
    QTest::newRow("read to its end") << "$40" << 0 << "";
    QTest::newRow("a divider near the end") << "$33" << 0 << "$34";
    // With 40 messages newest first, "$11" has index 40 - 11 = 29. Twelve newer rows are shown
    // below it, which leaves 29 - 12 = 17 held. "$34" has index 6, fewer than twelve from the end,
    // so nothing is held there.
    QTest::newRow("a divider far from the end") << "$10" << 17 << "$11";
}

//! A list that opens far from its newest row shows twelve rows below the row it opens at and
//! every older one, and places that row before the room has loaded; the newer rows wait.
void ChatViewModelTests::aRoomOpensWhereItWasRead() {
    QFETCH(QString, marker);
    QFETCH(int, held);
    QFETCH(QString, opening);
    // The unread count follows from the marker's number: "$10" leaves 40 - 10 = 30 messages
    // unread, and "$40" leaves none.
    Screen screen(rooms::room(rooms::messages(1, 40), marker, 40 - marker.mid(1).toInt()));
    QSignalSpy placed(&screen.model, &ChatViewModel::scrollRequested);
    TimelineModel* timeline = screen.model.timeline();
    QAbstractItemModelTester tester(timeline,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(timeline->count(), 40);
    // The row count that a view sees leaves out the held rows, while count() above includes them.
    QCOMPARE(timeline->rowCount(), 40 - held);
    QCOMPARE(screen.ids(), [] {
        QStringList all;
        for (int n = 40; n >= 1; --n)
            all << u'$' + QString::number(n);
        return all;
    }());
    // At most one row carries the divider. In the first case the opening id is empty, so no row
    // may have one.
    for (const TimelineRow& row : timeline->rows())
        QCOMPARE(row.unreadDivider, row.id == opening);
    // Positions are those of the shown rows, so a held row has none and gives -1.
    QCOMPARE(timeline->indexOf(QStringLiteral("$40")), held > 0 ? -1 : 0);
    if (held == 0) {
        // Gives a queued request the chance to run, so that finding none means none was made.
        QCoreApplication::processEvents();
        QCOMPARE(placed.count(), 0);
        return;
    }
    // Its index among all rows is 29; without the 17 held ones it is 12.
    QCOMPARE(timeline->indexOf(opening), 12);
    QTRY_COMPARE(placed.count(), 1);
    // The first argument of the request is a row of the shown list and the second says where in
    // the view it goes.
    QCOMPARE(placed.first().at(0).toInt(), 12);
    QCOMPARE(placed.first().at(1).value<ChatViewModel::Placement>(),
             ChatViewModel::Placement::Centre);
}

void ChatViewModelTests::heldRowsJoinAsOneInsert_data() {
    QTest::addColumn<QString>("by");
    QTest::newRow("the list stands still") << "settled";
    QTest::newRow("the person touches the list") << "touch";
    QTest::newRow("back to the latest") << "latest";
    QTest::newRow("a jump to a held row") << "jump";
}

//! The rows held back, with a message that came meanwhile, join the list as one insert at row 0
//! below the rows it shows, which keep their places.
void ChatViewModelTests::heldRowsJoinAsOneInsert() {
    QFETCH(QString, by);
    Screen screen(rooms::room(rooms::messages(1, 40), QStringLiteral("$10"), 30));
    TimelineModel* timeline = screen.model.timeline();
    QAbstractItemModelTester tester(timeline,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(timeline, &QAbstractItemModel::rowsInserted);
    QSignalSpy placed(&screen.model, &ChatViewModel::scrollRequested);
    // Arrives while 17 rows are held. It has to queue behind them: shown on its own it would stand
    // next to rows that are not its neighbours.
    screen.change([](ChatRoom& room) { room.ingest({rooms::message("$41", 41 * 60'000)}); });
    QCOMPARE(inserted.count(), 0);
    // The new message is counted at once although the view has not been told of it.
    QCOMPARE(timeline->count(), 41);
    QCOMPARE(timeline->rows().first().id, QStringLiteral("$41"));
    QCOMPARE(timeline->indexOf(QStringLiteral("$11")), 12);

    if (by == u"settled")
        screen.model.showHeldRows();
    else if (by == u"touch")
        screen.model.scrollPhase(true, 600, 600);
    else if (by == u"latest")
        screen.model.returnToLatest();
    else
        screen.model.jumpTo(QStringLiteral("$35"));
    // The four triggers may act at once or through the event loop, so the insert is awaited
    // instead of being expected immediately.
    QTRY_COMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 0);
    // Rows 0 to 17 are 18 rows: the 17 held ones and "$41".
    QCOMPARE(inserted.first().at(2).toInt(), 17);
    QCOMPARE(timeline->rowCount(), 41);
    QCOMPARE(timeline->indexOf(QStringLiteral("$41")), 0);
    // The rows already shown move by the size of the insert, from 12 to 12 + 18 = 30.
    QCOMPARE(timeline->indexOf(QStringLiteral("$11")), 30);
    if (by == u"jump") {
        // The opening placement may be recorded as well, so the last request is the one that
        // counts. Among 41 rows "$35" has index 41 - 35 = 6.
        QTRY_VERIFY(!placed.isEmpty() && placed.last().at(0).toInt() == 6);
        QCOMPARE(timeline->indexOf(QStringLiteral("$35")), 6);
    }
}

// Applies a chain of changes to one room and, after each, compares the rows kept by the running
// model with rows derived from nothing. A row that was wrongly left untouched shows up at the step
// that caused it, whose name goes into the failure text.
void ChatViewModelTests::rowsKeptAcrossChangesMatchAFullDerivation() {
    using rooms::message;
    // My question is read by the agent, so it awaits a reply; my message before it has the peer
    // in its audience.
    const JSONObject audience{
        {"com.orvanta.read_audience",
         JSONObject{
             {"version", 1},
             {"members", JSONArray{JSONObject{{"user_id", rooms::kPeer}, {"kind", "human"}},
                                   JSONObject{{"user_id", rooms::kAgent}, {"kind", "agent"}}}}}}};
    // The agent's receipt for "$mine". It is added in a step of its own, after the question, so an
    // older row has to change without a new message.
    MatrixEvent seen;
    seen.event_id = QStringLiteral("$seen");
    seen.sender = rooms::kAgent;
    seen.room_id = rooms::kRoom;
    seen.type = QStringLiteral("com.orvanta.session_receipt");
    seen.content = {{"version", 1},
                    {"status", "read"},
                    {"m.relates_to", JSONObject{{"rel_type", "com.orvanta.session_receipt"},
                                                {"event_id", "$mine"}}}};
    // Points at "$later", which only arrives two steps after the reply, so the quoting row has to
    // be updated when its target turns up.
    const JSONObject quoting{
        {"m.relates_to", JSONObject{{"m.in_reply_to", JSONObject{{"event_id", "$later"}}}}}};
    // Ties a reply to "$1", the root of the thread opened in the second pass. It touches the
    // thread's rows and its root in the main list.
    const JSONObject inThread{
        {"m.relates_to", JSONObject{{"rel_type", "m.thread"}, {"event_id", "$1"}}}};
    // The retracted id is given at the top level and in the content, the two places where Matrix
    // room versions keep it.
    MatrixEvent redaction = message("$gone", 30 * 60'000);
    redaction.type = QStringLiteral("m.room.redaction");
    redaction.redacts = QStringLiteral("$2");
    redaction.content = {{"redacts", "$2"}};
    const qint64 nextDay = 24 * 3600'000;
    // Each step builds on the room left by those before it, so their order matters: "$mine2" has
    // to follow "$mine", and the edit needs "$3" to exist.
    const QList<std::pair<const char*, std::function<void(ChatRoom&)>>> steps{
        {"a peer's message", [&](ChatRoom& room) { room.ingest({message("$3", 3 * 60'000)}); }},
        {"my message to the peer",
         [&](ChatRoom& room) {
             room.ingest({withContent(message("$own", 3 * 60'000 + 30'000, rooms::kMe), audience)});
         }},
        {"my question",
         [&](ChatRoom& room) { room.ingest({message("$mine", 4 * 60'000, rooms::kMe)}); }},
        {"the agent reads it", [&](ChatRoom& room) { room.ingest({seen}); }},
        {"the peer writes meanwhile",
         [&](ChatRoom& room) { room.ingest({message("$5", 5 * 60'000)}); }},
        {"a reply to a message not yet here",
         [&](ChatRoom& room) { room.ingest({withContent(message("$6", 6 * 60'000), quoting)}); }},
        {"the peer writes on",
         [&](ChatRoom& room) { room.ingest({message("$6b", 6 * 60'000 + 30'000)}); }},
        {"the quoted message arrives",
         [&](ChatRoom& room) { room.ingest({message("$later", 7 * 60'000)}); }},
        {"the peer's read position names the next message",
         [&](ChatRoom& room) { room.ingest({readPosition(QStringLiteral("$next"))}); }},
        {"the named message arrives",
         [&](ChatRoom& room) { room.ingest({message("$next", 8 * 60'000)}); }},
        {"my second message leaves the first unawaited",
         [&](ChatRoom& room) { room.ingest({message("$mine2", 9 * 60'000, rooms::kMe)}); }},
        {"a message the next day",
         [&](ChatRoom& room) { room.ingest({message("$day", nextDay)}); }},
        {"the peer is renamed",
         [&](ChatRoom& room) { room.members.insert(rooms::kPeer, QStringLiteral("小王")); }},
        {"an agent's reply",
         [&](ChatRoom& room) {
             room.ingest({message("$agent", nextDay + 60'000, rooms::kAgent)});
         }},
        {"an edit",
         [&](ChatRoom& room) { room.ingest({rooms::edit("$e", "$3", nextDay + 120'000)}); }},
        {"a retraction", [&](ChatRoom& room) { room.ingest({redaction}); }},
        {"two at once",
         [&](ChatRoom& room) {
             room.ingest({message("$t1", nextDay + 180'000), message("$t2", nextDay + 240'000)});
         }},
        {"a reply in a thread",
         [&](ChatRoom& room) {
             room.ingest({withContent(message("$r1", nextDay + 300'000), inThread)});
         }},
    };
    // The whole chain runs once for the main list and once inside a thread, each time with a new
    // screen.
    for (const std::optional<QString>& thread :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("$1"))}) {
        Screen screen(rooms::room(rooms::messages(1, 2)));
        screen.store->setWorkers({rooms::agent()});
        // Within the half minute after my message, while it awaits the agent's reply.
        screen.store.clock->current = 4 * 60'000 + 10'000;
        // Opened before the steps, so that the thread's rows are kept across all the changes too.
        if (thread)
            screen.model.choose(*thread, QStringLiteral("thread"));
        QAbstractItemModelTester tester(screen.model.timeline(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        bool awaited = false;
        for (const auto& [name, change] : steps) {
            screen.change(change);
            // A reference to the model's live rows, taken again after each step, whereas the fresh
            // rows are a copy.
            const QList<TimelineRow>& kept = screen.model.timeline()->rows();
            const QList<TimelineRow> fresh = freshRows(screen.store.store.get(), thread);
            // A failed comparison leaves the function, so the indexed access below stays within
            // both lists.
            QCOMPARE(screen.ids().size(), fresh.size());
            for (qsizetype at = 0; at < fresh.size(); ++at) {
                awaited = awaited || fresh.at(at).awaiting;
                QVERIFY2(kept.at(at) == fresh.at(at),
                         qPrintable(QStringLiteral("%1: row %2").arg(name, fresh.at(at).id)));
            }
        }
        // The sequence passed through a state with an awaited message.
        QCOMPARE(awaited, !thread);
    }
}

void ChatViewModelTests::aRevealedReplyStopsRevealingWhenAMessageFollows() {
    Screen screen(rooms::room(rooms::messages(1, 2)));
    screen.store->setWorkers({rooms::agent()});
    // A read-only room opens without asking the homeserver.
    screen.store->setReadOnly({rooms::kRoom});
    screen.model.setVisible(true);
    // The reply is added only once the model is ready and follows the end, so it comes in as a new
    // message on an open screen and not as part of what was loaded.
    QTRY_VERIFY(screen.model.ready());
    QVERIFY(screen.model.following());
    MatrixEvent reply = rooms::message("$reply", 3 * 60'000, rooms::kAgent);
    // Ties the agent's message to a run.
    reply.content.insert("org.orvanta.run_id", "run-1");
    screen.change([&](ChatRoom& room) { room.ingest({reply}); });
    QCOMPARE(screen.ids().first(), QStringLiteral("$reply"));
    QVERIFY(screen.model.timeline()->rows().first().progressive);

    // The newer message pushes the reply to row 1. That older row has to change as well, or it
    // would go on revealing its text behind the newest one.
    screen.change([](ChatRoom& room) { room.ingest({rooms::message("$3", 4 * 60'000)}); });
    const QList<TimelineRow>& kept = screen.model.timeline()->rows();
    QCOMPARE(kept.at(1).id, QStringLiteral("$reply"));
    QVERIFY(!kept.at(1).progressive);
    // A newly opened screen has no reveal under way, so equality shows that none of it is left in
    // the kept rows.
    QVERIFY(kept == freshRows(screen.store.store.get(), std::nullopt));
}

// The first row leaves everything in place and each other row changes one thing, so a failure
// points at a single condition.
void ChatViewModelTests::acknowledgeConditions_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("marks");
    QTest::newRow("every condition holds") << "" << true;
    QTest::newRow("not shown") << "hidden" << false;
    QTest::newRow("scrolled away from the end") << "scrolled" << false;
    QTest::newRow("a sheet covers the timeline") << "sheet" << false;
    QTest::newRow("a scroll is pending") << "scroll" << false;
    QTest::newRow("a jump is under way") << "jump" << false;
    QTest::newRow("in the background") << "background" << false;
    QTest::newRow("a thread is open") << "thread" << false;
    QTest::newRow("another screen on top") << "covered" << false;
    QTest::newRow("read-only room") << "readOnly" << false;
    QTest::newRow("already read to the latest") << "read" << false;
    QTest::newRow("a receipt is in flight") << "marking" << false;
    QTest::newRow("the room left the store") << "left" << false;
}

void ChatViewModelTests::acknowledgeConditions() {
    QFETCH(QString, change);
    // Read up to "$2" of three messages, with older history still on the server.
    Screen screen(
        rooms::room(rooms::messages(1, 3), QStringLiteral("$2"), 1, QStringLiteral("t0")));
    // The room's state loads and receipts fail until `holdReceipts`; every other request,
    // history included, stays open.
    bool holdReceipts = false;
    // Replaces the screen's handler. The flag is captured by reference, so setting it later
    // changes how receipts are answered without installing another handler.
    screen.server.setHandler([&](const RecordedRequest& request) -> CannedReply {
        if (request.path().endsWith("/state"))
            return {200, {}, "[]"};
        if (request.path().endsWith("/read_markers") && !holdReceipts)
            return {500, {}, "{}"};
        return {200, {}, {}, true};
    });
    screen.store->setSceneActive(true);
    screen.model.setVisible(true);
    QTRY_VERIFY(screen.model.ready());
    // It opened at the unread divider; the person goes to the end, which sends a receipt. That
    // one fails, so the room is still unread up to its latest message.
    screen.model.returnToLatest();
    // The scroll to the end has to finish first, since a pending scroll is itself one of the
    // conditions that block a receipt.
    QTRY_VERIFY(!screen.model.scrollTarget());
    QVERIFY(screen.model.following());
    QTRY_COMPARE(rooms::requestsTo(screen.server, "read_markers"), 1);
    // The retry is enabled only when the failed receipt has settled. Going on sooner would leave
    // that first request in flight and spoil every row.
    QTRY_VERIFY(screen.model.readRetryEnabled());
    // From here a receipt stays unanswered, so the state of one in flight lasts as long as the
    // checks need.
    holdReceipts = true;
    QCOMPARE(screen.model.failedRead(), std::optional<QString>("$3"));
    // One failed request is already counted, so the later check looks at the difference.
    const int before = rooms::requestsTo(screen.server, "read_markers");

    // The checks below follow without running the event loop, so a scroll or jump started here is
    // still pending when they look. The jump's target "$older" is not among the loaded messages,
    // and the history request for it is never answered.
    if (change == u"hidden")
        screen.model.setVisible(false);
    else if (change == u"scrolled")
        screen.model.scrollPhase(true, 100, 500);
    else if (change == u"sheet")
        screen.model.openContext();
    else if (change == u"scroll")
        screen.model.returnToLatest();
    else if (change == u"jump")
        screen.model.jumpTo(QStringLiteral("$older"));
    else if (change == u"background")
        screen.store->setSceneActive(false);
    else if (change == u"thread")
        screen.model.choose(QStringLiteral("$3"), QStringLiteral("thread"));
    else if (change == u"covered")
        screen.store->setPath(QList<Route>(screen.store->path())
                              << Route::task(QStringLiteral("t")));
    else if (change == u"readOnly")
        screen.store->setReadOnly({rooms::kRoom});
    else if (change == u"read")
        screen.change([](ChatRoom& room) { room.fullyRead = QStringLiteral("$3"); });
    else if (change == u"marking")
        screen.model.acknowledge();
    else if (change == u"left")
        screen.store->changeMatrix([](MatrixState& state) { state.rooms.remove(rooms::kRoom); });

    QFETCH(bool, marks);
    // The question and the action are tested apart: acknowledge() is called in every case and must
    // do nothing where the answer is no.
    QCOMPARE(screen.model.canAcknowledge(), marks);
    screen.model.acknowledge();
    // A receipt under way holds the read banner's retry.
    QCOMPARE(!screen.model.readRetryEnabled(), marks || change == u"marking");
    // The request reaches the server through the event loop, so the count is awaited.
    if (marks)
        QTRY_COMPARE(rooms::requestsTo(screen.server, "read_markers") - before, 1);
}

// A transaction id identifies one message to the homeserver, which takes a second send under the
// same id as a repeat. It must therefore survive a failed send and change as soon as the draft is
// edited.
void ChatViewModelTests::onlyThePersonsEditsRenewTheTransaction() {
    Screen screen(rooms::room(rooms::messages(1, 1)));
    Draft draft = screen.model.draft();
    draft.setText(QStringLiteral("你好"));
    screen.model.setDraft(draft);
    const QString transaction = screen.model.draft().transaction;
    QVERIFY(!transaction.isEmpty());
    // A failed send marks the stored draft itself: the retry goes out under the same id.
    screen.store->changeDrafts([&](auto& drafts) {
        // Changes the stored draft directly, past setDraft(), so it does not count as an edit.
        Draft& stored = drafts[screen.model.key()];
        stored.failed = true;
        stored.deliveryError = QStringLiteral("发送失败");
    });
    QCOMPARE(screen.model.draft().transaction, transaction);
    QVERIFY(screen.model.draft().failed);
    // Writing back even the very draft read is an edit: a new message without its failure.
    screen.model.setDraft(screen.model.draft());
    // The key is spelled out here: the room id and a bar, with nothing after it because no thread
    // is open.
    const Draft written = screen.store->drafts().value(rooms::kRoom + u'|');
    QVERIFY(written.transaction != transaction);
    QVERIFY(!written.failed);
    // The error text has to go along with the flag, or the new message would carry the old one's
    // failure.
    QVERIFY(!written.deliveryError);
    QCOMPARE(written.text(), QStringLiteral("你好"));
}

// An empty string in the last two columns stands for an unset value, which the checks get by means
// of value_or().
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
    // The edit and the retraction follow the three messages they refer to, so the room has "$1"
    // edited and "$3" retracted when the model opens it.
    events << rooms::edit("$e", "$1", 5 * 60'000) << redaction;
    Screen screen(rooms::room(events));
    screen.model.locate(event);
    // The target is cleared on success and on failure alike, so its absence marks the end of the
    // jump in every row.
    QTRY_VERIFY(!screen.model.scrollTarget());
    QTEST(screen.model.highlighted().value_or(QString()), "highlighted");
    QTEST(screen.model.roomError().value_or(QString()), "error");
    QVERIFY(!screen.model.locating());
}

void ChatViewModelTests::aReplacedJumpShowsOnlyTheNewerOutcome() {
    // The token "t0" says that older history exists. Without it the jump to a message that is not
    // loaded would fail at once instead of starting to page back.
    Screen screen(rooms::room(rooms::messages(5, 8), {}, 0, QStringLiteral("t0")));
    // The first jump pages back towards an event the server never delivers.
    screen.model.locate(QStringLiteral("$1"));
    QVERIFY(screen.model.loadingHistory());
    // Waits until the history request has reached the server, so the second jump interrupts one
    // that is truly under way.
    QTRY_COMPARE(screen.server.requests().size(), 1);
    screen.model.locate(QStringLiteral("$6"));
    // The first request is never answered, so loading can end only because the newer jump gives it
    // up.
    QTRY_VERIFY(!screen.model.loadingHistory());
    QTRY_VERIFY(!screen.model.scrollTarget());
    QCOMPARE(screen.model.highlighted(), std::optional<QString>("$6"));
    // The abandoned jump found nothing, but its outcome must not appear over the newer one.
    QVERIFY(!screen.model.roomError());
    QVERIFY(!screen.model.locating());
}

void ChatViewModelTests::aFailedSearchJumpIsRetriedFromTheBanner() {
    Screen screen(rooms::room(rooms::messages(1, 3)));
    // The room has neither the event nor older history to look in, so the jump fails without a
    // request.
    screen.model.showSearchHit(QStringLiteral("$9"), std::nullopt, false);
    QTRY_VERIFY(screen.model.roomError());
    QVERIFY(!screen.model.searchTarget());
    // The hit has arrived meanwhile; the banner's retry jumps to it, not back into the room.
    screen.change([](ChatRoom& room) { room.ingest({rooms::message("$9", 9 * 60'000)}); });
    // The search target is already cleared by now, so the retry has to remember by itself which
    // message was wanted.
    screen.model.retryError();
    QTRY_COMPARE(screen.model.highlighted(), std::optional<QString>("$9"));
    QVERIFY(!screen.model.roomError());
    QVERIFY(!screen.model.searchTarget());
}

// The change column names what differs from the plain case of a reply that is on screen, in focus
// and away from the end. It takes effect before the keyboard rises or between the two keyboard
// calls.
void ChatViewModelTests::replyAboveTheKeyboard_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("onScreen");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<double>("inset");
    QTest::newRow("a reply on screen goes to the top") << "" << true << true << true << 0.0;
    QTest::newRow("at an accessibility size: 5 points below the top")
        << "accessibility" << true << true << true << 5.0;
    QTest::newRow("not on screen as the keyboard rose") << "" << false << true << false << 0.0;
    QTest::newRow("the composer lost its focus") << "" << true << false << false << 0.0;
    QTest::newRow("while following the end") << "following" << true << true << false << 0.0;
    QTest::newRow("no reply") << "noReply" << true << true << false << 0.0;
    QTest::newRow("the reply changed meanwhile") << "otherReply" << true << true << false << 0.0;
    QTest::newRow("another screen on top") << "covered" << true << true << false << 0.0;
}

void ChatViewModelTests::replyAboveTheKeyboard() {
    QFETCH(QString, change);
    QFETCH(bool, onScreen);
    Screen screen(rooms::room(rooms::messages(1, 5)));
    screen.model.setProperty("accessibilitySize", change == u"accessibility");
    Draft draft = screen.model.draft();
    draft.reply = change == u"noReply" ? std::nullopt : std::optional<QString>("$2");
    screen.model.setDraft(draft);
    // One report with the scroll active and one with it idle, as a finished drag gives. A gap of
    // 300 leaves the model away from the end, while a gap of 0 keeps it following.
    screen.model.scrollPhase(true, change == u"following" ? 0 : 300, 500);
    screen.model.scrollPhase(false, change == u"following" ? 0 : 300, 500);
    QSignalSpy scrolled(&screen.model, &ChatViewModel::scrollRequested);
    // Whether the reply is on screen has to be asked now, before the keyboard takes its part of
    // the view. The scroll itself waits for keyboardDidShow().
    screen.model.keyboardWillShow(onScreen);
    // These changes fall between the two calls, so the target noted in the first must be checked
    // again in the second.
    if (change == u"otherReply") {
        draft.reply = QStringLiteral("$3");
        screen.model.setDraft(draft);
    } else if (change == u"covered") {
        screen.store->setPath(QList<Route>(screen.store->path()) << Route::task("t"));
    }
    QFETCH(bool, focused);
    screen.model.keyboardDidShow(focused);
    QFETCH(bool, scrolls);
    QCOMPARE(scrolled.count(), scrolls ? 1 : 0);
    if (scrolls) {
        // Newest first, "$2" is row 3 of the five messages.
        QCOMPARE(scrolled.first().at(0).toInt(), screen.model.timeline()->indexOf("$2"));
        QCOMPARE(scrolled.first().at(1).value<ChatViewModel::Placement>(),
                 ChatViewModel::Placement::Top);
        QFETCH(double, inset);
        QCOMPARE(scrolled.first().at(3).toDouble(), inset);
    }
    // The target is used once: a second rise without it on screen moves nothing.
    screen.model.keyboardDidShow(focused);
    QCOMPARE(scrolled.count(), scrolls ? 1 : 0);
}

void ChatViewModelTests::jumpPlacement_data() {
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<QString>("target");
    QTest::addColumn<ChatViewModel::Placement>("placement");
    QTest::addColumn<double>("inset");
    QTest::newRow("the opened event at the default size: centred")
        << false << "$3" << ChatViewModel::Placement::Centre << 0.0;
    QTest::newRow("the opened event at an accessibility size: 5 points below the top")
        << true << "$3" << ChatViewModel::Placement::Top << 5.0;
    QTest::newRow("another event at an accessibility size: centred")
        << true << "$2" << ChatViewModel::Placement::Centre << 0.0;
}

void ChatViewModelTests::jumpPlacement() {
    QFETCH(bool, accessibility);
    QFETCH(QString, target);
    // The route opens the room at "$3". The data rows rely on that: only this event gets the top
    // placement at an accessibility size, while "$2" is centred.
    Screen screen(rooms::room(rooms::messages(1, 5)), QStringLiteral("$3"));
    screen.model.setProperty("accessibilitySize", accessibility);
    // Leaves the end of the list first, so that the jump starts from a screen that is not
    // following.
    screen.model.scrollPhase(true, 300, 500);
    screen.model.scrollPhase(false, 300, 500);
    QSignalSpy scrolled(&screen.model, &ChatViewModel::scrollRequested);
    screen.model.setScrollTarget(target);
    // The request comes through the event loop, and there must be exactly one.
    QTRY_COMPARE(scrolled.count(), 1);
    QCOMPARE(scrolled.first().at(0).toInt(), screen.model.timeline()->indexOf(target));
    QFETCH(ChatViewModel::Placement, placement);
    QCOMPARE(scrolled.first().at(1).value<ChatViewModel::Placement>(), placement);
    QFETCH(double, inset);
    QCOMPARE(scrolled.first().at(3).toDouble(), inset);
}

void ChatViewModelTests::floatingPlacement_data() {
    QTest::addColumn<double>("itemTop");
    QTest::addColumn<double>("itemBottom");
    QTest::addColumn<double>("top");
    // An 844-point screen and a 40-point tip, 6 points from its row.
    QTest::newRow("upper half: below the row") << 100.0 << 130.0 << 136.0;
    // The middle is (407 + 437) / 2 = 422, exactly half of 844, and still counts as the upper
    // half. The tip goes to 437 + 6 = 443.
    QTest::newRow("middle exactly at half: below") << 407.0 << 437.0 << 443.0;
    // Above the row the tip needs its own height and the gap: 600 - 40 - 6 = 554.
    QTest::newRow("lower half: above the row") << 600.0 << 630.0 << 554.0;
    // Below this row would be -20 + 6 = -14, which is held at 0.
    QTest::newRow("a row above the screen: from its top") << -50.0 << -20.0 << 0.0;
    // Above this row would be 900 - 40 - 6 = 854, but a 40-point tip has to start at 844 - 40 =
    // 804 to end on the screen.
    QTest::newRow("a row below the screen: at its bottom") << 900.0 << 930.0 << 804.0;
}

void ChatViewModelTests::floatingPlacement() {
    QFETCH(double, itemTop);
    QFETCH(double, itemBottom);
    // The arguments after the row's edges are the tip's height, the screen's height and the gap,
    // as in the data above.
    QTEST(ChatViewModel::floatingTop(itemTop, itemBottom, 40, 844, 6), "top");
}

void ChatViewModelTests::edges_data() {
    QTest::addColumn<double>("gap");
    QTest::addColumn<bool>("bottom");
    QTest::addColumn<bool>("top");
    QTest::addColumn<bool>("repin");
    QTest::newRow("0.5") << 0.5 << true << true << false;
    QTest::newRow("1.4") << 1.4 << true << true << false;
    // A pin is asked for again when the rounded gap exceeds one point: 1.4 rounds to 1 and is left
    // alone, 1.5 rounds to 2. Fractions of a point therefore do not keep moving the list.
    QTest::newRow("1.5 rounds to 2") << 1.5 << true << true << true;
    QTest::newRow("12") << 12.0 << true << true << true;
    // The two edge checks have different reach: 12 still counts for both, 13 for the bottom only.
    // The bottom ends at 28, so 28.5 is outside although it is less than a point away.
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

void ChatViewModelTests::openingAProcessStopsFollowing_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("following");
    QTest::newRow("opened while following") << "open" << false;
    // Opening stops the following only for the moment: reaching the bottom takes it up again,
    // provided the person has not scrolled since.
    QTest::newRow("opened, then the bottom is reached again") << "open bottom" << true;
    QTest::newRow("opened, then the person scrolls up and back down idle")
        << "open drag-up release bottom" << false;
    // The person had left the end before opening, so there was no following to take up again and
    // the bottom changes nothing.
    QTest::newRow("scrolled up, then opened, then the bottom")
        << "drag-up release open bottom" << false;
}

void ChatViewModelTests::openingAProcessStopsFollowing() {
    QFETCH(QString, steps);
    Screen screen(rooms::room(rooms::messages(1, 5)));
    QVERIFY(screen.model.following());
    // The steps run in the order written. Reaching the bottom is a geometry report alone, with no
    // scroll phase around it, which sets it apart from the person dragging there.
    for (const QString& step : steps.split(u' ')) {
        if (step == u"open")
            screen.model.runState()->inspect();
        else if (step == u"drag-up")
            screen.model.scrollPhase(true, 300, 500);
        else if (step == u"release")
            screen.model.scrollPhase(false, 300, 500);
        else if (step == u"bottom")
            screen.model.scrollGeometry(0);
    }
    QTEST(screen.model.following(), "following");
}

// The screen's pin moves the list, which reports its geometry before the pin is done; asking for
// the pin again from there went on until the stack ran out.
void ChatViewModelTests::aPinAsksNoPinAgainWhileTheListMoves() {
    Screen screen(rooms::room(rooms::messages(1, 5)));
    screen.store->setReadOnly({rooms::kRoom});
    screen.model.setVisible(true);
    // Attached before the model is ready, so the pin made on opening is not missed.
    QSignalSpy opening(&screen.model, &ChatViewModel::pinRequested);
    QTRY_VERIFY(screen.model.ready());
    // The screen opens at the newest row.
    QTRY_COMPARE(opening.count(), 1);
    QVERIFY(screen.model.following());
    // Counting starts after the opening pin is done, so that pin is not included.
    int pins = 0;
    // Plays the part of the view, which reports its geometry from inside the pin. The limit of
    // three stops the nesting, so a model that asks again fails on the count instead of exhausting
    // the stack.
    QObject::connect(&screen.model, &ChatViewModel::pinRequested, [&] {
        if (++pins < 3)
            screen.model.scrollGeometry(100);
    });
    screen.model.scrollGeometry(100);
    // The handler ran inside the call above, so the count is final here.
    QCOMPARE(pins, 1);
    // A later report of the list still asks for the pin.
    screen.model.scrollGeometry(100);
    // The guard against nesting has to end with the pin it belongs to, or the list could never be
    // pinned again.
    QCOMPARE(pins, 2);
}

void ChatViewModelTests::menuOfAnotherPersonsMessage() {
    Screen screen(rooms::room(rooms::messages(1, 2)));
    QStringList entries;
    for (const QVariant& entry : screen.model.menu(QStringLiteral("$2")))
        entries << entry.toMap().value(QStringLiteral("title")).toString();
    // Nothing that would alter the message is offered, as it was written by someone else.
    QCOMPARE(entries, (QStringList{"复制", "引用回复", "打开话题"}));
    screen.model.choose(QStringLiteral("$2"), QStringLiteral("thread"));
    QCOMPARE(screen.model.thread(), std::optional<QString>("$2"));
    entries.clear();
    for (const QVariant& entry : screen.model.menu(QStringLiteral("$2")))
        entries << entry.toMap().value(QStringLiteral("title")).toString();
    // A thread is already open, so the entry that opens one is left out.
    QVERIFY(!entries.contains(QStringLiteral("打开话题")));
}

namespace {

// Replaces the whole content of a text message. The address is built from the name alone, so two
// events with the same name share the same file, which the cases about repeated files depend on.
MatrixEvent sharedFile(const QString& id, const QString& name, const QString& kind, qint64 at) {
    MatrixEvent shared = rooms::message(id, at);
    shared.content = {{"msgtype", kind},
                      {"body", name},
                      {"url", "mxc://h/" + name},
                      {"info", JSONObject{{"size", 44}}}};
    return shared;
}

QStringList contextFileNames(const ChatViewModel& model) {
    QStringList names;
    for (const BrowserFile& file : model.contextFiles())
        names.append(file.displayName());
    return names;
}

} // namespace

// Oldest first, and a file shared twice is listed twice.
void ChatViewModelTests::contextFilesFollowTheRows() {
    Screen screen(rooms::room({sharedFile("$a", "a.txt", "m.file", 60'000),
                               sharedFile("$b", "b.txt", "m.file", 120'000),
                               sharedFile("$c", "a.txt", "m.file", 180'000)}));
    screen.model.openContext();
    // Oldest first is the reverse of the timeline's own order.
    QCOMPARE(contextFileNames(screen.model), (QStringList{"a.txt", "b.txt", "a.txt"}));
}

void ChatViewModelTests::contextGalleryWantsTwoImages_data() {
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<bool>("gallery");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("one") << QStringList{"a.png"} << false;
    // Two shares of one image are a single picture, so the gallery needs two different ones. The
    // file list, in contrast, keeps both shares.
    QTest::newRow("one, shared twice") << QStringList{"a.png", "a.png"} << false;
    QTest::newRow("two") << QStringList{"a.png", "b.png"} << true;
}

void ChatViewModelTests::contextGalleryWantsTwoImages() {
    QFETCH(QStringList, images);
    QFETCH(bool, gallery);
    QList<MatrixEvent> events{sharedFile("$f", "notes.txt", "m.file", 60'000)};
    // The list already holds one file, so its size gives each image an id and a time of its own:
    // the first image is "$1" at minute two.
    for (const QString& image : images)
        events.append(sharedFile("$" + QString::number(events.size()), image, "m.image",
                                 60'000 * (events.size() + 1)));
    Screen screen(rooms::room(events));
    screen.model.openContext();
    QCOMPARE(screen.model.contextGallery(), gallery);
    // Every image is a file row too.
    QCOMPARE(contextFileNames(screen.model).size(), images.size() + 1);
}

void ChatViewModelTests::anAnnouncedTask_data() {
    QTest::addColumn<QString>("taskRoom");
    QTest::addColumn<RowKind::Content>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("on the board in this room")
        << rooms::kRoom << RowKind::Content::Task << "实现登录页面";
    // The announcement and the task id are the same as above. Only the task's room differs, which
    // must be enough to keep the row as plain agent text.
    QTest::newRow("on the board in another room")
        << "!other:h" << RowKind::Content::AgentText << "";
}

void ChatViewModelTests::anAnnouncedTask() {
    QFETCH(QString, taskRoom);
    MatrixEvent announcement = rooms::message("$task", 60'000, rooms::kAgent);
    // Overwrites the body of the prepared message. The task id in it is what ties the announcement
    // to the board's task.
    announcement.content.insert("body", "TASK_ASSIGNED: T-102 请实现新的登录页面");
    Screen screen(rooms::room({announcement}));
    screen.store->setWorkers({rooms::agent()});
    BoardTask task;
    task.id = QStringLiteral("dev/P-1/T-102");
    task.taskID = QStringLiteral("T-102");
    task.title = QStringLiteral("实现登录页面");
    task.status = QStringLiteral("in_progress");
    task.roomID = taskRoom;
    // The tasks arrive after the model has built its rows, so the announcement's row has to be
    // derived again from a change on the board.
    screen.store->setTasks({task});

    const TimelineRow& row = screen.model.timeline()->rows().first();
    QTEST(row.contentKind, "kind");
    // The card the row's slot draws finds its task by the row's id and opens it.
    TaskCardViewModel card;
    card.setStore(screen.store.store.get());
    card.setTaskID(row.taskID);
    QTEST(card.title(), "title");
    // The empty title of the second row means that no task was found, so both have to agree.
    QCOMPARE(card.found(), !card.title().isEmpty());
    card.openTask();
    // The path starts with the room alone. Opening adds one route when the task was found and must
    // leave the path as it is otherwise.
    QCOMPARE(screen.store->path().size(), card.found() ? 2 : 1);
}

// Supplies main() with an application object and its event loop, on which the queued scrolls and
// the server replies depend.
QTEST_MAIN(ChatViewModelTests)

void ChatViewModelTests::subtitle_data() {
    QTest::addColumn<std::optional<QString>>("target");
    QTest::addColumn<std::optional<QString>>("team");
    QTest::addColumn<QString>("subtitle");

    const std::optional<QString> leader = QStringLiteral("@leader:h");
    const std::optional<QString> none;
    // Without a target the room is a group and shows a member count. With a target it is an
    // assistant's room, and the team decides between the platform's assistant and a team's.
    QTest::newRow("a group room counts its members") << none << none << "3 位成员";
    QTest::newRow("the Manager's room") << leader << none << "平台助手";
    QTest::newRow("a leader's room names the team")
        << leader << std::optional(QStringLiteral("dev")) << "团队助手 · 研发团队";
    QTest::newRow("a team without a display name keeps its identifier")
        << leader << std::optional(QStringLiteral("ops")) << "团队助手 · ops";
}

void ChatViewModelTests::subtitle() {
    QFETCH(std::optional<QString>, target);
    QFETCH(std::optional<QString>, team);
    Screen screen(rooms::room(rooms::messages(1, 1)));
    Team dev;
    dev.name = QStringLiteral("dev");
    dev.teamName = QStringLiteral("研发团队");
    Team ops;
    // This team has no display name, so the subtitle has to fall back on its identifier.
    ops.name = QStringLiteral("ops");
    screen.store->setTeams({dev, ops});
    // Replaces the screen's path with a route carrying the target and the team. The second model
    // below is attached afterwards and reads that route when it opens.
    screen.store->setPath({Route::room({rooms::kRoom, QStringLiteral("助手"), target, team, {}})});
    ChatViewModel chat;
    chat.setStore(screen.store.store.get());
    chat.setPathIndex(0);
    QTEST(chat.subtitle(), "subtitle");
}

// An entry of a folded run tells what the run is doing, not what its message says.
void ChatViewModelTests::activityOfARunReadsItsStatusAndAction() {
    QList<MatrixEvent> events = rooms::messages(1, 1);
    // A run whose one tool call is still under way, one minute after the ordinary message.
    events.append(runs::runEvent(
        QStringLiteral("$run"),
        QStringLiteral(
            R"([{"type":"tool_call","tool_call_id":"a","tool_name":"bash","status":"running"}])"),
        QStringLiteral("run-1"), 2 * 60'000));
    Screen screen(rooms::room(events));
    screen.store->setWorkers({rooms::agent()});
    screen.model.openContext();
    QStringList summaries;
    for (const ContextActivity& entry : screen.model.contextActivity())
        summaries.append(entry.summary);
    // The ordinary message is summed up by its text, which is "$1" here. The run shows its status
    // and then the action, with the tool "bash" given as running a command.
    QCOMPARE(summaries, (QStringList{QStringLiteral("$1"), QStringLiteral("执行中 · 运行命令")}));
}

void ChatViewModelTests::contextFilesAreTheConversationsFiles() {
    MatrixEvent shared = rooms::message(QStringLiteral("$file"), 60'000);
    shared.content = {{"msgtype", "m.file"},
                      {"body", "notes.txt"},
                      {"url", "mxc://h/notes"},
                      {"info", JSONObject{{"size", 44}}}};
    QList<MatrixEvent> events = rooms::messages(2, 3);
    // Put in front to keep the events in time order, as its time is minute one and the messages
    // start at "$2".
    events.prepend(shared);
    Screen screen(rooms::room(events));
    screen.model.openContext();
    QStringList names;
    for (const BrowserFile& file : screen.model.contextFiles())
        names.append(file.displayName());
    // The text messages around it must not appear in the list, which holds shared files only.
    QCOMPARE(names, QStringList{QStringLiteral("notes.txt")});
}
