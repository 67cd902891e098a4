/*
 * Checks how AppStore treats edits whose original message the room does not hold, against a
 * loopback homeserver that records its requests. Tests write events as short strings, which
 * eventsOf turns into Matrix events for the stored room or for the server's search hits. The
 * recovery tests run recoverEdits and the search tests run searchMessages; both then compare the
 * resulting event ids with the number of single-event lookups. The server is built before the
 * store, whose session needs its address.
 */
#include "AppStoreOriginalsTests.h"

#include "MatrixTestSession.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

using namespace rooms;

//! "$e>$o" is an edit $e of $o, anything else a plain message; "-$o" a redaction of $o.
QList<MatrixEvent> eventsOf(const QStringList& specs) {
    QList<MatrixEvent> events;
    // The step is added before use, so the first event gets 120'000 and list order is also time
    // order.
    qint64 ts = 60'000;
    for (const QString& spec : specs) {
        ts += 60'000;
        if (spec.contains(u'>')) {
            events.append(edit(spec.section(u'>', 0, 0), spec.section(u'>', 1), ts));
        } else if (spec.startsWith(u'-')) {
            // For "-$o1" the redaction's own id is "$ro1", as mid(2) drops dash and dollar, while
            // redacts keeps "$o1" from mid(1).
            MatrixEvent redaction = message("$r" + spec.mid(2), ts);
            redaction.type = QStringLiteral("m.room.redaction");
            redaction.redacts = spec.mid(1);
            redaction.content = {};
            events.append(redaction);
        } else {
            events.append(message(spec, ts));
        }
    }
    return events;
}

// An event without an id yields an empty string, so the list keeps its length and the gap shows in
// a comparison.
QStringList idsOf(const QList<MatrixEvent>& events) {
    QStringList ids;
    for (const MatrixEvent& event : events)
        ids.append(event.event_id.value_or(QString()));
    return ids;
}

//! A loopback homeserver answering single events (an original message, or the status given
//! for its id) and searches with `hits`.
struct OriginalsServer {
    // An id not listed here answers 200. The value 0 is not sent as a status; it picks the special
    // reply that the cancellation test needs for its second lookup.
    QHash<QString, int> statuses;
    QList<MatrixEvent> hits;
    std::function<void()> onSearch;
    LoopbackServer server;
    // The handler captures this, so the object must stay where it was built. The fields it reads
    // are declared before server and therefore exist before a request can arrive.
    OriginalsServer()
        : server([this](const RecordedRequest& request) {
              // Event ids may be percent-encoded in the path; decoding lets the last segment match
              // plain keys such as "$o2".
              const QString path = QUrl::fromPercentEncoding(request.path());
              if (path.endsWith("/search")) {
                  // The hook runs before the reply is built, so a test can change the store while
                  // its search is still waiting.
                  if (onSearch)
                      onSearch();
                  return CannedReply{200, {}, searchBody()};
              }
              const QString id = path.section(u'/', -1);
              const int status = statuses.value(id, 200);
              if (status == 0)
                  return CannedReply{200, {}, {}, true};
              if (status != 200)
                  return CannedReply{status, {}, R"({"errcode":"M_NOT_FOUND","error":"x"})"};
              // Timestamp 1000 places a fetched original before the events of eventsOf, which
              // start at 120'000.
              return CannedReply{200, {}, encodeJSON(message(id, 1000).encode())};
          }) {}
    QByteArray searchBody() const {
        JSONArray results;
        for (const MatrixEvent& hit : hits)
            results.append(JSONObject{{"result", hit.encode()}});
        return encodeJSON(JSONObject{
            {"search_categories", JSONObject{{"room_events", JSONObject{{"results", results}}}}}});
    }
    int eventRequests() const { return requestsTo(server, "/event/"); }
};

} // namespace

// A 404 or 403 settles one lookup: recovery goes on to "$o3" and restores what it found. A 500 or
// 429 ends it after two requests, drops the already fetched "$o1" and reaches the caller.
void AppStoreOriginalsTests::recoveryRestoresAllOrNone_data() {
    QTest::addColumn<int>("second");
    QTest::addColumn<QStringList>("restored");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("thrown");
    QTest::newRow("all found") << 200 << QStringList{"$o1", "$o2", "$o3"} << 3 << 0;
    QTest::newRow("second unknown") << 404 << QStringList{"$o1", "$o3"} << 3 << 0;
    QTest::newRow("second refused") << 403 << QStringList{"$o1", "$o3"} << 3 << 0;
    QTest::newRow("second fails") << 500 << QStringList() << 2 << 500;
    QTest::newRow("second rate-limited") << 429 << QStringList() << 2 << 429;
}

void AppStoreOriginalsTests::recoveryRestoresAllOrNone() {
    QFETCH(int, second);
    QFETCH(QStringList, restored);
    QFETCH(int, requests);
    QFETCH(int, thrown);
    OriginalsServer originals;
    originals.statuses.insert("$o2", second);
    QTemporaryDir folder;
    TestStore store(loopbackSession(originals.server.address()),
                    std::make_unique<MessageCache>(folder.path()));
    put(*store.store, room(eventsOf({"$1", "$e1>$o1", "$e2>$o2", "$e3>$o3"})));
    QSignalSpy changes(store.store.get(), &AppStore::matrixChanged);
    if (thrown)
        QCOMPARE(httpStatusOf(store->recoverEdits(kRoom)), thrown);
    else
        awaitTask(store->recoverEdits(kRoom));
    QCOMPARE(originals.eventRequests(), requests);
    const ChatRoom& chat = *store->matrix().rooms.constFind(kRoom);
    for (const QString& id : QStringList{"$o1", "$o2", "$o3"})
        QCOMPARE(chat.events().contains(id), restored.contains(id));
    // The originals are added in one step: three restored events still give one signal, and a
    // failed recovery gives none.
    QCOMPARE(changes.count(), restored.isEmpty() ? 0 : 1);
    QCOMPARE(store->isHistoryPending(kRoom), !restored.isEmpty());
}

// In the first two rows "$o1" really is missing, so only the flag can prevent a lookup. In the
// last the room already holds it.
void AppStoreOriginalsTests::recoveryWithoutWork_data() {
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("events");
    const QStringList edited{"$1", "$e1>$o1"};
    QTest::newRow("encrypted") << true << false << edited;
    QTest::newRow("read-only") << false << true << edited;
    QTest::newRow("nothing missing") << false << false << QStringList{"$o1", "$e1>$o1"};
}

void AppStoreOriginalsTests::recoveryWithoutWork() {
    QFETCH(bool, encrypted);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, events);
    OriginalsServer originals;
    TestStore store(loopbackSession(originals.server.address()));
    ChatRoom chat = room(eventsOf(events));
    chat.encrypted = encrypted;
    put(*store.store, chat);
    if (readOnly)
        store->setReadOnly({kRoom});
    awaitTask(store->recoverEdits(kRoom));
    // Counts requests of every kind, not just event lookups.
    QCOMPARE(originals.server.requests().size(), 0);
}

void AppStoreOriginalsTests::cancelledRecoveryRestoresNothing() {
    OriginalsServer originals;
    originals.statuses.insert("$o2", 0);
    TestStore store(loopbackSession(originals.server.address()));
    put(*store.store, room(eventsOf({"$1", "$e1>$o1", "$e2>$o2", "$e3>$o3"})));
    std::stop_source stop;
    auto task = store->recoverEdits(kRoom, stop.get_token());
    // The second lookup starts only after "$o1" was answered, so stopping here leaves one original
    // fetched but not yet stored.
    QTRY_COMPARE(originals.eventRequests(), 2);
    stop.request_stop();
    QVERIFY(failureOf<TransportError>(std::move(task)).has_value());
    // "$o3" is not asked for once the stop was requested.
    QCOMPARE(originals.eventRequests(), 2);
    QVERIFY(!store->matrix().rooms.constFind(kRoom)->events().contains("$o1"));
}

// The columns are the room's events, the events of earlier pages, the new hits, the ids answered
// with 404, the ids expected in the page, and the lookups expected.
void AppStoreOriginalsTests::searchFetchesMissingOriginals_data() {
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QStringList>("previous");
    QTest::addColumn<QStringList>("hits");
    QTest::addColumn<QStringList>("unknown");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<int>("requests");
    QTest::newRow("no edits") << QStringList{"$1"} << QStringList{"$p"} << QStringList{"$h1", "$h2"}
                              << QStringList() << QStringList{"$p", "$h1", "$h2"} << 0;
    QTest::newRow("originals held by the room")
        << QStringList{"$o1", "$o2"} << QStringList() << QStringList{"$e1>$o1", "$e2>$o2"}
        << QStringList() << QStringList{"$e1", "$e2"} << 0;
    // The redaction names "$o1" as seen, so no lookup is made although the room lacks the message
    // itself.
    QTest::newRow("original seen redacted")
        << QStringList{"$1", "-$o1"} << QStringList() << QStringList{"$e1>$o1"} << QStringList()
        << QStringList{"$e1"} << 0;
    // Both originals are looked up; "$o1" gives 404 and is left out without failing the search,
    // and "$o2" follows the hits.
    QTest::newRow("first of two unknown")
        << QStringList{"$1"} << QStringList() << QStringList{"$e1>$o1", "$e2>$o2"}
        << QStringList{"$o1"} << QStringList{"$e1", "$e2", "$o2"} << 2;
    QTest::newRow("original fetched for the page before")
        << QStringList{"$1"} << QStringList{"$e1>$o1", "$o1"} << QStringList{"$e3>$o1"}
        << QStringList() << QStringList{"$e1", "$o1", "$e3"} << 0;
}

void AppStoreOriginalsTests::searchFetchesMissingOriginals() {
    QFETCH(QStringList, held);
    QFETCH(QStringList, previous);
    QFETCH(QStringList, hits);
    QFETCH(QStringList, unknown);
    QFETCH(QStringList, found);
    QFETCH(int, requests);
    OriginalsServer originals;
    originals.hits = eventsOf(hits);
    for (const QString& id : unknown)
        originals.statuses.insert(id, 404);
    TestStore store(loopbackSession(originals.server.address()));
    put(*store.store, room(eventsOf(held)));
    // A copy, so that a change the search makes to the stored room cannot alter the reference
    // value.
    const ChatRoom before = *store->matrix().rooms.constFind(kRoom);
    const auto page =
        awaitTask(store->searchMessages(kRoom, QStringLiteral("找"), {}, eventsOf(previous)));
    QCOMPARE(idsOf(page.events), found);
    QCOMPARE(originals.eventRequests(), requests);
    QCOMPARE(requestsTo(originals.server, "/search"), 1);
    // Fetched originals belong to the result page only; the room must not grow.
    QCOMPARE(store->matrix().rooms.constFind(kRoom)->events().keys().size(),
             before.events().size());
}

void AppStoreOriginalsTests::signOutDuringASearchRefuses() {
    OriginalsServer originals;
    originals.hits = eventsOf({"$e1>$o1"});
    TestStore store(loopbackSession(originals.server.address()));
    // Signs out while the search request is being answered, so its result arrives for an account
    // that is gone.
    originals.onSearch = [&] { store->reset(); };
    put(*store.store, room(eventsOf({"$1"})));
    const auto refusal = failureOf<APIError>(store->searchMessages(kRoom, "找", {}, {}));
    QVERIFY(refusal.has_value());
    QCOMPARE(refusal->serverText(), QStringLiteral("无法检索此会话。"));
    // "$o1" is missing from the room, so without the refusal a lookup would follow.
    QCOMPARE(originals.eventRequests(), 0);
}

QTEST_GUILESS_MAIN(AppStoreOriginalsTests)
