/*
 * Checks the requests that APIClient sends for room actions such as sending, joining, redacting
 * and marking as read, and how it judges the replies. Each test starts its own loopback server,
 * sets a canned reply, awaits one or more client calls and then looks at the result or at the
 * recorded request. The request shapes share one table, whose rows hold the call itself as an
 * Action, so a single test body can run them all. The remaining tests cover how message content is
 * merged, where transaction ids come from, which replies are refused, rate limits and
 * cancellation.
 */
#include "APIClientRoomActionsTests.h"

#include "MatrixTestSession.h"

#include <QTest>

namespace {

//! One room action against the client, whatever its result.
using Action = std::function<QCoro::Task<>(APIClient&, const AccountSession&)>;

// Lets calls that return a value, such as send and createDirectRoom, fit the Action type, which
// returns nothing. The task is taken by value so that the coroutine owns it while it waits. Only
// the result is dropped: an exception from the inner task still reaches whoever awaits this one.
template <class T> QCoro::Task<> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}

// Enough of a reply for send and sendGroupControl, which hand back its event_id.
const QByteArray eventReply = R"({"event_id":"$new"})";

} // namespace

// Test data columns are stored through Qt's meta-type system, so the function type has to be
// declared to it. The macro specialises a Qt template and must therefore stand outside the
// anonymous namespace.
Q_DECLARE_METATYPE(Action)

void APIClientRoomActionsTests::requestShapes_data() {
    // Each row pairs a call with the method, the raw request target and the JSON body it must
    // produce. Targets are written percent-encoded, so "!r:h" appears as %21r%3Ah.
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    // The transaction id is the last path segment, so its slash has to become %2F; left bare it
    // would split T-1/2 into two segments.
    QTest::newRow("send under the transaction id")
        << Action([](APIClient& c, const AccountSession& s) {
               return discard(c.send(s, "!r:h", "你好", "T-1/2"));
           })
        << QByteArray("PUT")
        << QByteArray("/_matrix/client/v3/rooms/%21r%3Ah/send/m.room.message/T-1%2F2")
        << QByteArray(R"({"msgtype":"m.text","body":"你好"})");
    // The id "AB-CD" loses its dash, is lower-cased and gets a prefix, which gives
    // orvanta_group_abcd. The msgtype is not in the content passed in, so the client has to add
    // it.
    QTest::newRow("group control") << Action([](APIClient& c, const AccountSession& s) {
        return c.groupControl(s, "!r:h", "AB-CD", JSONObject{{"version", 1}, {"action", "stop"}});
    }) << QByteArray("PUT")
                                   << QByteArray("/_matrix/client/v3/rooms/%21r%3Ah/send/"
                                                 "com.orvanta.group_control/orvanta_group_abcd")
                                   << QByteArray(
                                          R"({"version":1,"action":"stop","msgtype":"m.text"})");
    // Join takes no options, yet a JSON object is still sent, as the shared test body also expects
    // a JSON content type on every request.
    QTest::newRow("join") << Action([](APIClient& c, const AccountSession& s) {
        return c.join(s, "!r:h");
    }) << QByteArray("POST")
                          << QByteArray("/_matrix/client/v3/join/%21r%3Ah") << QByteArray("{}");
    QTest::newRow("reject an invitation")
        << Action([](APIClient& c, const AccountSession& s) { return c.rejectInvite(s, "!r:h"); })
        << QByteArray("POST") << QByteArray("/_matrix/client/v3/rooms/%21r%3Ah/leave")
        << QByteArray("{}");
    QTest::newRow("create a direct room")
        << Action([](APIClient& c, const AccountSession& s) {
               return discard(c.createDirectRoom(s, "@w:h"));
           })
        << QByteArray("POST") << QByteArray("/_matrix/client/v3/createRoom")
        << QByteArray(R"({"is_direct":true,"preset":"trusted_private_chat","invite":["@w:h"]})");
    // The user id in the path, @me:h, is not an argument of the call and so comes from the
    // session. A user with no rooms keeps an entry with an empty array.
    QTest::newRow("direct rooms") << Action([](APIClient& c, const AccountSession& s) {
        return c.setDirectRooms(s, {{"@w:h", {"!a:h", "!b:h"}}, {"@v:h", {}}});
    }) << QByteArray("PUT") << QByteArray("/_matrix/client/v3/user/%40me%3Ah/account_data/m.direct")
                                  << QByteArray(R"({"@w:h":["!a:h","!b:h"],"@v:h":[]})");
    QTest::newRow("no direct rooms")
        << Action([](APIClient& c, const AccountSession& s) { return c.setDirectRooms(s, {}); })
        << QByteArray("PUT")
        << QByteArray("/_matrix/client/v3/user/%40me%3Ah/account_data/m.direct")
        << QByteArray("{}");
    // Both ids are path segments: "$e/1" turns into %24e%2F1, and the space in "T 1" into %20.
    QTest::newRow("redact") << Action([](APIClient& c, const AccountSession& s) {
        return c.redact(s, "!r:h", "$e/1", "T 1");
    }) << QByteArray("PUT") << QByteArray("/_matrix/client/v3/rooms/%21r%3Ah/redact/%24e%2F1/T%201")
                            << QByteArray("{}");
    // The first event id goes to m.fully_read and the second to m.read, so swapping the arguments
    // would move the wrong marker.
    QTest::newRow("read markers") << Action([](APIClient& c, const AccountSession& s) {
        return c.markRead(s, "!r:h", "$full", "$receipt");
    }) << QByteArray("POST") << QByteArray("/_matrix/client/v3/rooms/%21r%3Ah/read_markers")
                                  << QByteArray(R"({"m.fully_read":"$full","m.read":"$receipt"})");
    // With the second event id left out, the first one serves for both markers.
    QTest::newRow("both markers on one event")
        << Action([](APIClient& c, const AccountSession& s) { return c.markRead(s, "!r:h", "$e"); })
        << QByteArray("POST") << QByteArray("/_matrix/client/v3/rooms/%21r%3Ah/read_markers")
        << QByteArray(R"({"m.fully_read":"$e","m.read":"$e"})");
}

void APIClientRoomActionsTests::requestShapes() {
    QFETCH(Action, action);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    LoopbackServer server;
    // One reply has to satisfy every row: send and groupControl get an event_id, createDirectRoom
    // a room_id, and join the very room it asked for.
    server.reply({200, {}, R"({"event_id":"$new","room_id":"!r:h"})"});
    APIClient client;
    awaitTask(action(client, loopbackSession(server.address())));
    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/json"));
    // Both sides are decoded first, so the comparison is between JSON values and not between their
    // bytes.
    QCOMPARE(bodyOf(request), JSONValue::decode(body));
}

// The body is always the text passed to send, whatever the extra content holds. The msgtype
// defaults to m.text only if the extra content has none, and even a number there is left alone. A
// given mention replaces the whole m.mentions object instead of being added to it, while unrelated
// keys such as url and m.relates_to pass through.
void APIClientRoomActionsTests::sendContent_data() {
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("mention"); // "-" for none
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("a file keeps its msgtype, the body text wins")
        << QByteArray(R"({"msgtype":"m.file","body":"old","url":"mxc://h/f"})") << "-"
        << QByteArray(R"({"msgtype":"m.file","body":"报告.pdf","url":"mxc://h/f"})");
    QTest::newRow("a mention replaces the extra's list")
        << QByteArray(R"({"m.mentions":{"user_ids":["@a:h","@b:h"]}})") << "@w:h"
        << QByteArray(
               R"({"msgtype":"m.text","body":"报告.pdf","m.mentions":{"user_ids":["@w:h"]}})");
    QTest::newRow("without a mention the extra's mentions stay")
        << QByteArray(
               R"({"m.mentions":{"user_ids":["@a:h"]},"m.relates_to":{"rel_type":"m.thread"}})")
        << "-"
        << QByteArray(R"({"msgtype":"m.text","body":"报告.pdf","m.mentions":{"user_ids":["@a:h"]},)"
                      R"("m.relates_to":{"rel_type":"m.thread"}})");
    QTest::newRow("a msgtype of another kind stays")
        << QByteArray(R"({"msgtype":7})") << "-"
        << QByteArray(R"({"msgtype":7,"body":"报告.pdf"})");
}

void APIClientRoomActionsTests::sendContent() {
    QFETCH(QByteArray, extra);
    QFETCH(QString, mention);
    QFETCH(QByteArray, body);
    LoopbackServer server;
    server.reply({200, {}, eventReply});
    APIClient client;
    // The dash in a row becomes nullopt, which stands for no mention. The decoded extra content is
    // dereferenced without a check, so every row must hold a JSON object.
    const QString eventID =
        awaitTask(client.send(loopbackSession(server.address()), "!r:h", "报告.pdf", "T1",
                              mention == "-" ? std::nullopt : std::optional(mention),
                              *JSONValue::decode(extra).object()));
    QCOMPARE(eventID, QStringLiteral("$new"));
    QCOMPARE(bodyOf(server.requests().first()), JSONValue::decode(body));
}

// Both replies arrive with status 200, so the call has to fail on the content alone: an event_id
// that is absent or not a string leaves nothing to return.
void APIClientRoomActionsTests::sendNeedsAnEventID_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("missing") << QByteArray("{}");
    QTest::newRow("a number") << QByteArray(R"({"event_id":5})");
}

void APIClientRoomActionsTests::sendNeedsAnEventID() {
    QFETCH(QByteArray, reply);
    LoopbackServer server;
    server.reply({200, {}, reply});
    APIClient client;
    const auto session = loopbackSession(server.address());
    QVERIFY(failsWith(client.send(session, "!r:h", "x", "T1"), APIError::Kind::InvalidResponse));
    // Group control messages follow the same rule, though they are sent by a separate call.
    QVERIFY(failsWith(client.sendGroupControl(session, "!r:h", "T1", {}),
                      APIError::Kind::InvalidResponse));
}

// A string transaction_id inside the content wins over the id passed in and is used after the
// prefix. It is taken out of the body in any case, even when it is a number and the passed id is
// used instead. As in ordinary sends, a msgtype that is already there is kept.
void APIClientRoomActionsTests::groupControlTransaction_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("component");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("the content's own id")
        << QByteArray(R"({"action":"steer","transaction_id":"abc"})")
        << QByteArray("orvanta_group_abc")
        << QByteArray(R"({"action":"steer","msgtype":"m.text"})");
    QTest::newRow("the given id without dashes, lower-cased")
        << QByteArray(R"({"action":"steer"})") << QByteArray("orvanta_group_abcd")
        << QByteArray(R"({"action":"steer","msgtype":"m.text"})");
    QTest::newRow("a non-string own id is dropped")
        << QByteArray(R"({"action":"stop","transaction_id":12})")
        << QByteArray("orvanta_group_abcd")
        << QByteArray(R"({"action":"stop","msgtype":"m.text"})");
    QTest::newRow("an existing msgtype stays")
        << QByteArray(R"({"action":"stop","msgtype":"m.notice"})")
        << QByteArray("orvanta_group_abcd")
        << QByteArray(R"({"action":"stop","msgtype":"m.notice"})");
}

void APIClientRoomActionsTests::groupControlTransaction() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, component);
    QFETCH(QByteArray, body);
    LoopbackServer server;
    server.reply({200, {}, eventReply});
    APIClient client;
    // The passed id is "AB-CD" for every row, so a component ending in abcd shows that it was
    // used, and one ending in abc that the content's own id won.
    const QString eventID = awaitTask(client.sendGroupControl(
        loopbackSession(server.address()), "!r:h", "AB-CD", *JSONValue::decode(content).object()));
    QCOMPARE(eventID, QStringLiteral("$new"));
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.target,
             "/_matrix/client/v3/rooms/%21r%3Ah/send/com.orvanta.group_control/" + component);
    QCOMPARE(bodyOf(request), JSONValue::decode(body));
}

// When a room id is joined, the reply must name that same room. An alias such as "#team:h" does
// not say which id it stands for, so there a different room_id is accepted.
void APIClientRoomActionsTests::joinChecksTheRoom_data() {
    QTest::addColumn<QString>("room");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the same room") << "!r:h" << QByteArray(R"({"room_id":"!r:h"})") << true;
    QTest::newRow("another room") << "!r:h" << QByteArray(R"({"room_id":"!x:h"})") << false;
    QTest::newRow("a number") << "!r:h" << QByteArray(R"({"room_id":1})") << false;
    QTest::newRow("nothing") << "!r:h" << QByteArray("{}") << false;
    QTest::newRow("an alias joins any room")
        << "#team:h" << QByteArray(R"({"room_id":"!x:h"})") << true;
}

void APIClientRoomActionsTests::joinChecksTheRoom() {
    QFETCH(QString, room);
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    LoopbackServer server;
    server.reply({200, {}, reply});
    APIClient client;
    auto task = client.join(loopbackSession(server.address()), room);
    // Join gives back no value, so there is nothing to compare for an accepted row.
    if (accepted)
        awaitTask(std::move(task));
    else
        QVERIFY(failsWith(std::move(task), APIError::Kind::InvalidResponse));
}

void APIClientRoomActionsTests::createDirectRoomNeedsARoomID() {
    LoopbackServer server;
    server.reply({200, {}, R"({"room_id":"!dm:h"})"});
    APIClient client;
    const auto session = loopbackSession(server.address());
    QCOMPARE(awaitTask(client.createDirectRoom(session, "@w:h")), QStringLiteral("!dm:h"));
    // The same server gets a new reply for the second call. A null room_id counts as an invalid
    // response, just like the wrong types in the other tests.
    server.reply({200, {}, R"({"room_id":null})"});
    QVERIFY(failsWith(client.createDirectRoom(session, "@w:h"), APIError::Kind::InvalidResponse));
}

void APIClientRoomActionsTests::rateLimitIsAnHTTP429() {
    LoopbackServer server;
    // The server answers 400 on purpose: the errcode M_LIMIT_EXCEEDED decides, and the client
    // reports the error as 429. The 1000 ms wait shows up in the message as 1 second.
    server.reply({400, {}, R"({"errcode":"M_LIMIT_EXCEEDED","retry_after_ms":1000})"});
    APIClient client;
    const auto error =
        failureOf<APIError>(client.send(loopbackSession(server.address()), "!r:h", "x", "T1"));
    QVERIFY(error);
    QCOMPARE(error->status(), 429);
    QCOMPARE(error->serverText(), QStringLiteral("请求过于频繁，请在 1 秒后重试。"));
}

void APIClientRoomActionsTests::stoppedCallSendsNothing() {
    LoopbackServer server;
    server.reply({200, {}, eventReply});
    APIClient client;
    std::stop_source stop;
    // The stop is requested before the call is made, so the token is already stopped when send
    // receives it. The canned reply would let the send succeed, so a client that ignored the token
    // would fail this test.
    stop.request_stop();
    const auto error = failureOf<TransportError>(client.send(
        loopbackSession(server.address()), "!r:h", "x", "T1", std::nullopt, {}, stop.get_token()));
    // Cancellation is reported as a TransportError, not as an APIError, because no server has
    // answered.
    QVERIFY(error && error->isCancelled());
    QVERIFY(server.requests().isEmpty());
}

// The generated main runs every slot under a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(APIClientRoomActionsTests)
