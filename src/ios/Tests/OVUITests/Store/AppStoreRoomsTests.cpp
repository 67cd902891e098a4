/*
 * Checks the store's room logic against a loopback server in the same process: where reading
 * starts, when a receipt goes out, how far history is paged, and when a room, search or invitation
 * is refused. A test puts a hand-made state into the store, runs an action to its end and compares
 * the resulting state and often the number of requests the server recorded. Paging tests go
 * through PagingStore, whose server answers from a History of numbered blocks, so the expected
 * ids, tokens and counts can be worked out by hand. No sync runs, so changes come from the action,
 * the set-up or a server handler.
 */
#include "AppStoreRoomsTests.h"

#include "LoopbackServer.h"
#include "MatrixTestSession.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

using namespace rooms;

// Dereferences without a check, so kRoom must be in the store.
const ChatRoom& stored(const TestStore& store) {
    return *store->matrix().rooms.constFind(kRoom);
}

//! History of `pages` pages: the page from token "tN" holds messages of block N and ends with
//! "t(N+1)", the last one without end. Each block holds 3 messages, older than the next.
struct History {
    // Also the number of the last page, the one that comes without an end token.
    int pages = 3;
    // The page answered with status 500.
    std::optional<int> failAt;
    // The page whose request is left open, so that a load can be cancelled midway.
    std::optional<int> holdAt;
    //! The page whose end repeats an earlier token.
    std::optional<int> repeatAt;
    //! Pages before this one hold only the agent's execution notices.
    int plainFrom = 1;

    CannedReply answer(const RecordedRequest& request) const {
        const QUrlQuery query(
            QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1)));
        // The token "t3" gives 3; a request without one would give 0. The optional page settings
        // compare unequal while they are unset.
        const int page = query.queryItemValue("from").mid(1).toInt();
        if (failAt == page)
            return {500, {}, R"({"errcode":"M_UNKNOWN","error":"boom"})"};
        if (holdAt == page)
            return {200, {}, {}, true};
        // Page 1 holds $97 to $95 and page 2 holds $94 to $92, so the blocks join the room's own
        // $98 to $100 without gap or overlap.
        const int top = 100 - 3 * page;
        QList<MatrixEvent> events;
        // Newest first, with n minutes in milliseconds as the time, so ids and times fall
        // together.
        for (int n = top; n > top - 3; --n) {
            const QString id = u'$' + QString::number(n);
            events.append(page < plainFrom ? notice(id, n * 60'000) : message(id, n * 60'000));
        }
        // Stays unset on the last page, which marks the start of the history. A repeating page
        // sends t1 again, the token paging began with.
        std::optional<QString> end;
        if (repeatAt == page)
            end = QStringLiteral("t1");
        else if (page < pages)
            end = u't' + QString::number(page + 1);
        return {200, {}, pageBody(events, end)};
    }
};

History historyOf(int pages) {
    History history;
    history.pages = pages;
    return history;
}

int pageRequests(const LoopbackServer& server) {
    int count = 0;
    // Other endpoints are left out, so this counts the history pages asked for, failed and held
    // ones included.
    for (const RecordedRequest& request : server.requests())
        count += request.path().endsWith("/messages");
    return count;
}

//! A store around a loopback server holding `history`, with a room at "t1" and its newest
//! messages $98…$100 (page tokens continue below them). Its message cache lets history writes
//! be seen as scheduled.
struct PagingStore {
    // Members are built in this order and destroyed in reverse: the server's handler reads
    // history, and the store needs the server's address and the cache folder. The handler captures
    // this, so the object must stay where it was built.
    History history;
    LoopbackServer server;
    QTemporaryDir cacheFolder;
    TestStore store;
    explicit PagingStore(History pages = {})
        : history(pages), server([this](const RecordedRequest& r) { return history.answer(r); }),
          store(loopbackSession(server.address()),
                std::make_unique<MessageCache>(cacheFolder.path())) {
        put(*store.store, room(messages(98, 100), {}, 0, QStringLiteral("t1")));
    }
};

using Selected = QHash<QString, QSet<QString>>;

} // namespace

void AppStoreRoomsTests::readingPositionPasses_data() {
    QTest::addColumn<ChatRoom>("chat");
    QTest::addColumn<RoomDestination>("destination");
    QTest::addColumn<ReadPosition>("expected");
    // Names no event and no mention, so the room's marker and unread count decide.
    const RoomDestination plain{kRoom, "R", {}, {}, {}, false};
    const auto five = messages(1, 5);
    QTest::newRow("marker on the newest") << room(five, "$5", 3) << plain << ReadPosition::latest();
    QTest::newRow("marker before loaded rows")
        << room(five, "$2", 3) << plain << ReadPosition::divider("$3");
    // Without a marker the first loaded row is given, not one counted back from the end: $1 here,
    // although 2 unread would point to $4.
    QTest::newRow("no marker, unread")
        << room(five, {}, 2) << plain << ReadPosition::unmarked("$1");
    QTest::newRow("no marker, nothing unread") << room(five) << plain << ReadPosition::latest();
    QTest::newRow("empty marker counts as none")
        << room(five, "", 1) << plain << ReadPosition::unmarked("$1");
    // An event to show wins over the marker, which would otherwise put the divider at $3.
    QTest::newRow("event to show")
        << room(five, "$2", 3) << RoomDestination{kRoom, "R", {}, {}, "$4", false}
        << ReadPosition::latest();
    QTest::newRow("latest mention")
        << room(five, "$2", 3) << RoomDestination{kRoom, "R", {}, {}, {}, true}
        << ReadPosition::latest();
    // The same marker gives a divider in the plain room above, so encryption alone turns the
    // result into the latest.
    ChatRoom encrypted = room(five, "$2", 3);
    encrypted.encrypted = true;
    QTest::newRow("encrypted") << encrypted << plain << ReadPosition::latest();
}

void AppStoreRoomsTests::readingPositionPasses() {
    QFETCH(ChatRoom, chat);
    QFETCH(RoomDestination, destination);
    QFETCH(ReadPosition, expected);
    TestStore store(sessionFor(kMe));
    put(*store.store, chat);
    QCOMPARE(awaitTask(store->readPosition(destination)), expected);
}

void AppStoreRoomsTests::readingPositionPagesToTheMarker() {
    // The marker $92 arrives with the second page; what follows it is the first unread row.
    PagingStore paging;
    paging.store->changeMatrix([](MatrixState& m) {
        m.rooms.find(kRoom)->fullyRead = QStringLiteral("$92");
        m.rooms.find(kRoom)->unread = 1;
    });
    QCOMPARE(awaitTask(paging.store->readPosition({kRoom, "R", {}, {}, {}, false})),
             ReadPosition::divider("$93"));
    // Page 1 reaches down to $95 and page 2 to $92; a third request would mean that paging went on
    // past the marker.
    QCOMPARE(pageRequests(paging.server), 2);
}

void AppStoreRoomsTests::readingPositionWithoutHistoryIsUnavailable() {
    PagingStore paging;
    paging.store->changeMatrix([](MatrixState& m) {
        // No page holds this id, so all three are fetched; the third has no end token, which sets
        // historyExhausted.
        m.rooms.find(kRoom)->fullyRead = QStringLiteral("$gone");
        m.rooms.find(kRoom)->unread = 1;
    });
    QCOMPARE(awaitTask(paging.store->readPosition({kRoom, "R", {}, {}, {}, false})),
             ReadPosition::unavailable());
    QCOMPARE(pageRequests(paging.server), 3);
    QVERIFY(stored(paging.store).historyExhausted);
}

// A receipt goes out only for the newest message, in a room that is not read-only, when the marker
// is not there yet. The last three rows break one of these conditions each.
void AppStoreRoomsTests::receiptRule_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<std::optional<QString>>("marker");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("sent");
    QTest::newRow("newest") << "$3" << std::optional<QString>("$1") << false << true;
    QTest::newRow("not the newest") << "$2" << std::optional<QString>("$1") << false << false;
    QTest::newRow("marker already there") << "$3" << std::optional<QString>("$3") << false << false;
    QTest::newRow("read-only room") << "$3" << std::optional<QString>() << true << false;
}

void AppStoreRoomsTests::receiptRule() {
    QFETCH(QString, event);
    QFETCH(std::optional<QString>, marker);
    QFETCH(bool, readOnly);
    QFETCH(bool, sent);
    LoopbackServer server;
    server.reply({200, {}, "{}"});
    TestStore store(loopbackSession(server.address()));
    put(*store.store, room(messages(1, 3), marker, 4));
    if (readOnly)
        store->setReadOnly({kRoom});
    awaitTask(store->markRead(kRoom, event));
    QCOMPARE(server.requests().size(), sent ? 1 : 0);
    if (!sent)
        return;
    // One request carries both markers.
    QCOMPARE(bodyOf(server.requests().first()),
             JSONValue(JSONObject{{"m.fully_read", "$3"}, {"m.read", "$3"}}));
    // No sync runs here, so the new marker and the cleared counts come from markRead itself.
    QCOMPARE(stored(store).fullyRead, std::optional<QString>("$3"));
    QCOMPARE(stored(store).unread, 0);
    QCOMPARE(stored(store).highlights, 0);
}

void AppStoreRoomsTests::receiptKeepsTheRoomWhenANewerMessageArrived() {
    // The store needs the server's address and so is built second; the handler reaches it through
    // this pointer, which must be filled in before the first request.
    TestStore* target = nullptr;
    LoopbackServer server([&](const RecordedRequest&) {
        // Runs while the receipt is under way: $3 was the newest message when it was sent, but $4
        // is by the time the reply arrives.
        target->store->changeMatrix(
            [](MatrixState& m) { m.rooms.find(kRoom)->ingest({message("$4", 4 * 60'000)}); });
        return CannedReply{200, {}, "{}"};
    });
    TestStore store(loopbackSession(server.address()));
    target = &store;
    put(*store.store, room(messages(1, 3), "$1", 4));
    awaitTask(store->markRead(kRoom, "$3"));
    QCOMPARE(server.requests().size(), 1);
    // Applying the reply as usual would set the count to 0 and pass $4 off as read, so the old
    // marker and count stay.
    QCOMPARE(stored(store).fullyRead, std::optional<QString>("$1"));
    QCOMPARE(stored(store).unread, 4);
}

void AppStoreRoomsTests::paging_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("failAt");    // 0: no page fails
    QTest::addColumn<int>("repeatAt");  // 0: no page repeats a token
    QTest::addColumn<QString>("until"); // empty: page while the condition holds (always)
    QTest::addColumn<int>("status");    // 0: no failure
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("events");
    QTest::addColumn<std::optional<QString>>("cursor");
    QTest::addColumn<bool>("exhausted");
    const std::optional<QString> none;
    // Tokens t1 to t8 are requested, and the eighth page ends with t9. The room's own 3 events and
    // 8 pages of 3 make 27.
    QTest::newRow("a condition pages at most eight tokens")
        << 20 << 0 << 0 << "" << 0 << true << 8 << 3 + 8 * 3 << std::optional<QString>("t9")
        << false;
    // Page 2 sends t1 again. Following it would go round in a circle, so the cursor is dropped
    // after 3 + 2 * 3 = 9 events.
    QTest::newRow("a repeated token ends the history")
        << 20 << 0 << 2 << "" << 0 << true << 2 << 9 << none << true;
    // The cursor stays on the page that failed, so another try resumes there and page 1 is not
    // fetched twice.
    QTest::newRow("a failed page folds what arrived")
        << 20 << 2 << 0 << "" << 500 << false << 2 << 6 << std::optional<QString>("t2") << false;
    QTest::newRow("a failed later page folds what arrived")
        << 20 << 3 << 0 << "" << 500 << false << 3 << 9 << std::optional<QString>("t3") << false;
    // Page 3 holds $91 to $89; paging stops there and leaves t4 for the next load.
    QTest::newRow("the wanted event on the third page")
        << 10 << 0 << 0 << "$90" << 0 << true << 3 << 12 << std::optional<QString>("t4") << false;
    // Four pages are all there is, so the hunt ends at the start of the history with 15 events and
    // no cursor.
    QTest::newRow("a missing wanted event stops at the start")
        << 4 << 0 << 0 << "$nowhere" << 0 << false << 4 << 3 + 4 * 3 << none << true;
}

void AppStoreRoomsTests::paging() {
    QFETCH(int, pages);
    QFETCH(int, failAt);
    QFETCH(int, repeatAt);
    QFETCH(QString, until);
    QFETCH(int, status);
    QFETCH(bool, found);
    QFETCH(int, requests);
    QFETCH(int, events);
    QFETCH(std::optional<QString>, cursor);
    QFETCH(bool, exhausted);
    History history = historyOf(pages);
    // Zero in the rows stands for unset, since page numbers start at 1.
    if (failAt)
        history.failAt = failAt;
    if (repeatAt)
        history.repeatAt = repeatAt;
    PagingStore paging(history);
    // Attached after the room was put in, so only changes made by the load are counted.
    QSignalSpy changes(paging.store.store.get(), &AppStore::matrixChanged);
    // Makes a new task at each call, because exhausted histories are loaded a second time below.
    auto load = [&] {
        return until.isEmpty()
                   ? paging.store->olderMessages(kRoom, {}, [](const ChatRoom&) { return true; })
                   : paging.store->olderMessages(kRoom, until);
    };
    if (status) {
        QCOMPARE(httpStatusOf(load()), status);
    } else {
        const bool result = awaitTask(load());
        // Only the search for a wanted event has its result compared; for a condition the value is
        // left open.
        if (!until.isEmpty())
            QCOMPARE(result, found);
    }
    QCOMPARE(pageRequests(paging.server), requests);
    QCOMPARE(stored(paging.store).events().size(), events);
    QCOMPARE(stored(paging.store).previousBatch, cursor);
    QCOMPARE(stored(paging.store).historyExhausted, exhausted);
    // What arrived is folded in one change, and its write is asked for.
    QCOMPARE(changes.count(), 1);
    QVERIFY(paging.store->isHistoryPending(kRoom));
    // Once the start is reached, asking again sends nothing.
    if (exhausted) {
        awaitTask(load());
        QCOMPARE(pageRequests(paging.server), requests);
    }
}

void AppStoreRoomsTests::cancelledPagingFoldsNothing() {
    History history = historyOf(20);
    history.holdAt = 2;
    PagingStore paging(history);
    std::stop_source stop;
    auto task = paging.store->olderMessages(
        kRoom, {}, [](const ChatRoom&) { return true; }, stop.get_token());
    // The request for the second page shows that the first has arrived, so there is something to
    // discard.
    QTRY_COMPARE(pageRequests(paging.server), 2);
    stop.request_stop();
    QVERIFY(failureOf<TransportError>(std::move(task)).has_value());
    // Unlike a failed page, a cancelled load discards what it had: the room keeps its 3 messages
    // and the token t1, and a later load begins from there.
    QCOMPARE(stored(paging.store).events().size(), 3);
    QCOMPARE(stored(paging.store).previousBatch, std::optional<QString>("t1"));
}

void AppStoreRoomsTests::falseConditionRequestsNothing() {
    PagingStore paging;
    // The condition is tested before the first request, so no page is fetched and no history write
    // is scheduled.
    awaitTask(paging.store->olderMessages(kRoom, {}, [](const ChatRoom&) { return false; }));
    QCOMPARE(pageRequests(paging.server), 0);
    QVERIFY(!paging.store->isHistoryPending(kRoom));
}

void AppStoreRoomsTests::taskContextPages_data() {
    QTest::addColumn<int>("plainFrom");
    QTest::addColumn<bool>("taskRoom");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("requests");
    // Pages 1 and 2 hold only notices; page 3 brings the first messages and ends the paging.
    QTest::newRow("context on the third page") << 3 << true << false << 3;
    // None of the 20 pages is reached that holds a message, so it is the limit that stops paging,
    // not the end of the history.
    QTest::newRow("only runs: at most eight pages") << 99 << true << false << 8;
    QTest::newRow("no board task names the room") << 3 << false << false << 0;
    QTest::newRow("read-only room") << 3 << true << true << 0;
}

void AppStoreRoomsTests::taskContextPages() {
    QFETCH(int, plainFrom);
    QFETCH(bool, taskRoom);
    QFETCH(bool, readOnly);
    QFETCH(int, requests);
    History history = historyOf(20);
    history.plainFrom = plainFrom;
    PagingStore paging(history);
    // Replaces the room PagingStore put in, whose $98 to $100 are ordinary messages, so that the
    // room starts with notices only.
    put(*paging.store.store, room({notice("$98", 98 * 60'000), notice("$99", 99 * 60'000)}, {}, 0,
                                  QStringLiteral("t1")));
    paging.store->setWorkers({agent()});
    BoardTask task;
    task.id = task.taskID = QStringLiteral("T-1");
    task.title = QStringLiteral("任务");
    if (taskRoom)
        task.roomID = kRoom;
    paging.store->setTasks({task});
    if (readOnly)
        paging.store->setReadOnly({kRoom});
    awaitTask(paging.store->loadTaskContext(kRoom));
    QCOMPARE(pageRequests(paging.server), requests);
    // Two notices to begin with and 3 events a page: 11 after three pages, 26 after eight, 2 when
    // nothing is fetched.
    QCOMPARE(stored(paging.store).events().size(), 2 + 3 * requests);
}

// The loaded rows begin at $98, so only what lies before $98 needs the server. With no row named,
// a page is fetched only when the room is empty.
void AppStoreRoomsTests::earlierRowsPages_data() {
    QTest::addColumn<bool>("empty");
    QTest::addColumn<std::optional<QString>>("before");
    QTest::addColumn<int>("requests");
    QTest::newRow("before the first row") << false << std::optional<QString>("$98") << 1;
    QTest::newRow("before a later row") << false << std::optional<QString>("$99") << 0;
    QTest::newRow("no row given, rows loaded") << false << std::optional<QString>() << 0;
    QTest::newRow("no row given, none loaded") << true << std::optional<QString>() << 1;
}

void AppStoreRoomsTests::earlierRowsPages() {
    QFETCH(bool, empty);
    QFETCH(std::optional<QString>, before);
    QFETCH(int, requests);
    PagingStore paging(historyOf(20));
    // Drops the messages but keeps the token, without which there would be nowhere to page from.
    if (empty)
        put(*paging.store.store, room({}, {}, 0, QStringLiteral("t1")));
    awaitTask(paging.store->loadEarlierRows(kRoom, before, std::nullopt));
    QCOMPARE(pageRequests(paging.server), requests);
}

void AppStoreRoomsTests::roomAccessTexts_data() {
    QTest::addColumn<bool>("joined");
    QTest::addColumn<bool>("assistant");
    QTest::addColumn<QString>("error");
    QTest::newRow("invited only") << false << false << "尚未加入此房间。";
    // An assistant naming the room does not stand in for membership: the text about joining comes
    // first.
    QTest::newRow("unknown and forbidden") << false << true << "尚未加入此房间。";
    // Once the room is joined, the assistant that names it brings its own refusal.
    QTest::newRow("forbidden manager room") << true << true << "当前账号无权访问此助手会话。";
    QTest::newRow("joined") << true << false << "";
}

void AppStoreRoomsTests::roomAccessTexts() {
    QFETCH(bool, joined);
    QFETCH(bool, assistant);
    QFETCH(QString, error);
    TestStore store(sessionFor(kMe));
    MatrixState state;
    // Present in all rows, so the last one also shows that a joined room opens in spite of an
    // invitation still listed.
    state.invites.insert(kRoom, "邀请");
    if (joined)
        state.rooms.insert(kRoom, room(messages(1, 1)));
    store->setMatrix(state);
    if (assistant) {
        Assistant manager;
        manager.name = "default";
        manager.roomID = kRoom;
        store->setManagers({manager});
    }
    store->openRoom(kRoom);
    QCOMPARE(store->errorText(), error);
    // A refused room must not reach the path either.
    QCOMPARE(store->path().size(), error.isEmpty() ? 1 : 0);
}

// Encryption, the read-only state and an unknown room each refuse on their own, with the same
// text.
void AppStoreRoomsTests::searchRefusals_data() {
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("known");
    QTest::newRow("encrypted") << true << false << true;
    QTest::newRow("read-only") << false << true << true;
    QTest::newRow("unknown") << false << false << false;
}

void AppStoreRoomsTests::searchRefusals() {
    QFETCH(bool, encrypted);
    QFETCH(bool, readOnly);
    QFETCH(bool, known);
    LoopbackServer server;
    server.reply({200, {}, "{}"});
    TestStore store(loopbackSession(server.address()));
    ChatRoom chat = room(messages(1, 2));
    chat.encrypted = encrypted;
    if (known)
        put(*store.store, chat);
    if (readOnly)
        store->setReadOnly({kRoom});
    const auto refusal = failureOf<APIError>(store->searchMessages(kRoom, "找", {}, {}));
    QVERIFY(refusal.has_value());
    QCOMPARE(refusal->description(), QStringLiteral("当前账号没有访问权限：无法检索此会话。"));
    QVERIFY(failureOf<APIError>(store->searchSupplements(kRoom, "t1")).has_value());
    // Both refusals are made before anything is sent.
    QCOMPARE(server.requests().size(), 0);
}

void AppStoreRoomsTests::vanishedRoomFailsToLoad() {
    TestStore* target = nullptr;
    LoopbackServer server([&](const RecordedRequest&) {
        // Empties the state while the load waits for its reply, as if the room had gone in the
        // meantime.
        target->store->setMatrix(MatrixState());
        return CannedReply{200, {}, "[]"};
    });
    TestStore store(loopbackSession(server.address()));
    target = &store;
    put(*store.store, room(messages(1, 2)));
    const auto failure = failureOf<APIError>(store->loadRoom(kRoom));
    QVERIFY(failure.has_value());
    // The server answered 200, so the 403 and its text are raised by the store on finding the room
    // gone.
    QCOMPARE(failure->status(), 403);
    QCOMPARE(failure->serverText(), QStringLiteral("房间不可用"));
}

// Each row gives one reason to ignore an answer: nothing to answer, a room already joined, or an
// earlier answer still running.
void AppStoreRoomsTests::inviteGuards_data() {
    QTest::addColumn<bool>("invited");
    QTest::addColumn<bool>("joined");
    QTest::addColumn<bool>("answering");
    QTest::newRow("no invitation") << false << false << false;
    QTest::newRow("already joined") << true << true << false;
    QTest::newRow("answer running") << true << false << true;
}

void AppStoreRoomsTests::inviteGuards() {
    QFETCH(bool, invited);
    QFETCH(bool, joined);
    QFETCH(bool, answering);
    // Holds any request but the one for the joined rooms, so that a first answer stays under way.
    LoopbackServer server([](const RecordedRequest& request) {
        if (request.path().endsWith("/joined_rooms"))
            return CannedReply{200, {}, R"({"joined_rooms":[]})"};
        return CannedReply{200, {}, {}, true};
    });
    TestStore store(loopbackSession(server.address()));
    MatrixState state;
    if (invited)
        state.invites.insert(kRoom, "邀请");
    if (joined)
        state.rooms.insert(kRoom, room(messages(1, 1)));
    store->setMatrix(state);
    // Optional because only one row starts it; declared after the server and the store, it is
    // destroyed before them.
    std::optional<QCoro::Task<>> first;
    if (answering) {
        first.emplace(store->respondToInvite(kRoom, true));
        QTRY_COMPARE(server.requests().size(), 1);
    }
    // Says the opposite of the first answer, yet must send nothing: the count stays at 1 while the
    // first is running and at 0 in the other rows.
    awaitTask(store->respondToInvite(kRoom, false));
    QCOMPARE(server.requests().size(), answering ? 1 : 0);
    QCOMPARE(store->respondingToInvites().contains(kRoom), answering);
    QVERIFY(store->path().isEmpty());
}

void AppStoreRoomsTests::rejectionOfAJoinedRoomLeavesNothing() {
    LoopbackServer server;
    server.reply({200, {}, R"({"joined_rooms":["!r:h"]})"});
    TestStore store(loopbackSession(server.address()));
    MatrixState state;
    state.invites.insert(kRoom, "邀请");
    state.inviters.insert(kRoom, kPeer);
    store->setMatrix(state);
    // Taken beforehand, since the answer is expected to replace this id.
    const QUuid retry = store->syncRetry();
    awaitTask(store->respondToInvite(kRoom, false));
    // The one request is answered with the joined rooms, so the invitation is dropped locally and
    // no rejection follows.
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(store->syncRetry() != retry);
    QVERIFY(store->matrix().invites.isEmpty());
    // The inviter is kept apart from the invitation and has to go with it.
    QVERIFY(store->matrix().inviters.isEmpty());
    QVERIFY(store->respondingToInvites().isEmpty());
    QVERIFY(store->inviteErrors().isEmpty());
}

void AppStoreRoomsTests::expiredSignInDuringAnAnswerEndsTheSession() {
    LoopbackServer server;
    // M_UNKNOWN_TOKEN means that the access token is no longer valid, so the failure concerns the
    // session and not the invitation.
    server.reply({401, {}, R"({"errcode":"M_UNKNOWN_TOKEN","error":"gone"})"});
    TestStore store(loopbackSession(server.address()));
    MatrixState state;
    state.invites.insert(kRoom, "邀请");
    store->setMatrix(state);
    awaitTask(store->respondToInvite(kRoom, true));
    QVERIFY(!store->session());
    QCOMPARE(store->errorText(), QStringLiteral("登录已过期，请重新登录。"));
    // The failure is reported once, as the store's own error, and not beside the invitation as
    // well.
    QVERIFY(store->inviteErrors().isEmpty());
}

// The tests run under a core application, whose event loop the awaited tasks and timed waits
// depend on.
QTEST_GUILESS_MAIN(AppStoreRoomsTests)
