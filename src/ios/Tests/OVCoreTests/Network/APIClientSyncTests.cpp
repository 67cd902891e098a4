/*
 * Checks the client's Matrix reading calls: sync, history, search, single events, room state and
 * profile. Each test sets a canned reply on its own LoopbackServer, runs one or two calls through
 * a loopbackSession, and compares both the decoded result and the request the server recorded. The
 * exact request target is compared as text, so percent-encoding and parameter order are part of
 * what is fixed here. Tests of refused arguments also check that no request went out. In the data
 * tables "-" stands for an absent value, because an empty string is a case of its own.
 */
#include "APIClientSyncTests.h"

#include "MatrixTestSession.h"

#include <QTest>

namespace {

// The sync filter as it stands in the query. syncRequest compares it byte for byte, so member
// order and the lack of spaces count, not just the JSON meaning.
const QByteArray encodedFilter =
    "%7B%22room%22%3A%7B%22timeline%22%3A%7B%22limit%22%3A50%7D%2C%22state%22%3A%7B%22lazy_load_"
    "members%22%3Atrue%7D%7D%2C%22presence%22%3A%7B%22types%22%3A%5B%5D%7D%7D";

const QByteArray emptySync = R"({"next_batch":"n1"})";

// Builds one event as JSON text. Nothing is escaped: content must be a whole JSON value, and extra
// is pasted right after it, so it has to start with a comma, as in ,"state_key":"". The single arg
// call fills all five places in one pass, so a percent sign inside an argument is not taken for a
// placeholder.
QByteArray
eventJSON(const QString& id, const QString& room, const QString& extra = {},
          const QString& type = QStringLiteral("m.room.message"),
          const QString& content = QStringLiteral(R"({"msgtype":"m.text","body":"v1"})")) {
    return QStringLiteral(R"({"event_id":"%1","room_id":"%2","sender":"@a:h","type":"%3",)"
                          R"("content":%4%5})")
        .arg(id, room, type, content, extra)
        .toUtf8();
}

} // namespace

// The server is asked to wait 30000 ms only when waiting is wanted and a token exists. Without a
// token the timeout is 0 even though wait is true, so the first sync returns at once.
void APIClientSyncTests::syncRequest_data() {
    QTest::addColumn<QString>("since"); // "-" for none
    QTest::addColumn<bool>("wait");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("initial sync never waits") << "-" << true << QByteArray("timeout=0");
    QTest::newRow("waiting poll") << "s 1" << true << QByteArray("since=s%201&timeout=30000");
    QTest::newRow("catch-up sync") << "s1" << false << QByteArray("since=s1&timeout=0");
    QTest::newRow("an empty token is still sent")
        << "" << true << QByteArray("since=&timeout=30000");
}

void APIClientSyncTests::syncRequest() {
    QFETCH(QString, since);
    QFETCH(bool, wait);
    QFETCH(QByteArray, query);
    LoopbackServer server;
    server.reply({200, {}, emptySync});
    APIClient client;
    // Only "-" becomes a missing token; "" stays a present but empty one and must appear as
    // "since=".
    const std::optional<QString> token = since == "-" ? std::nullopt : std::optional(since);
    awaitTask(client.syncUpdates(loopbackSession(server.address()), token, wait));
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, "/_matrix/client/v3/sync?filter=" + encodedFilter + "&" + query);
    QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    QVERIFY(request.body.isEmpty());
    // The filter reaches the server as the exact 93 characters.
    const QByteArray filter = QByteArray::fromPercentEncoding(encodedFilter);
    QCOMPARE(filter.size(), 93);
    QCOMPARE(JSONValue::decode(filter),
             JSONValue::decode(R"({"room":{"timeline":{"limit":50},"state":{"lazy_load_members":)"
                               R"(true}},"presence":{"types":[]}})"));
}

// Walks from the joined room down to its timeline, then asks the event itself whether it confirms
// the send "T1" in that room by that sender.
void APIClientSyncTests::syncDecodesTheReply() {
    LoopbackServer server;
    server.reply({200, {}, readFixture("sync-reply.json")});
    APIClient client;
    const SyncResponse reply =
        awaitTask(client.sync(loopbackSession(server.address()), QStringLiteral("s1")));
    QCOMPARE(reply.next_batch, QStringLiteral("s2"));
    const auto events = reply.rooms->join->value("!r:h").timeline->events.value();
    QCOMPARE(events.size(), 1);
    QVERIFY(events.first().confirmsSend("T1", "!r:h", "@a:h", false));
}

// 4200 ms round up to 5 seconds, so a caller never comes back too early. The two calls differ in
// how they report it: syncUpdates throws RateLimit with the seconds for a polling loop to use,
// while sync turns it into an APIError with status 429 and a ready text.
void APIClientSyncTests::syncRateLimit() {
    LoopbackServer server;
    server.reply({429, {}, R"({"errcode":"M_LIMIT_EXCEEDED","retry_after_ms":4200})"});
    APIClient client;
    const auto session = loopbackSession(server.address());
    const auto limit =
        failureOf<APIClient::RateLimit>(client.syncUpdates(session, QStringLiteral("s"), true));
    QVERIFY(limit);
    QCOMPARE(limit->seconds, 5);
    const auto error = failureOf<APIError>(client.sync(session, QStringLiteral("s")));
    QVERIFY(error);
    QCOMPARE(error->status(), 429);
    QCOMPARE(error->serverText(), QStringLiteral("请求过于频繁，请在 5 秒后重试。"));
}

void APIClientSyncTests::longPollIsCancelled() {
    LoopbackServer server;
    // The last member makes the server hold its answer, so the poll stays open until something
    // else ends it.
    server.reply({200, {}, {}, true});
    APIClient client;
    std::stop_source stop;
    // The request leaves as soon as the call is made, before anything awaits the task. That is why
    // the server can be watched for it first and the same task awaited after the stop.
    auto poll = client.syncUpdates(loopbackSession(server.address()), QStringLiteral("s"), true,
                                   stop.get_token());
    // The poll is out and waiting when it is cancelled.
    QTRY_COMPARE(server.requests().size(), 1);
    stop.request_stop();
    const auto error = failureOf<TransportError>(std::move(poll));
    QVERIFY(error && error->isCancelled());
    QCOMPARE(server.requests().size(), 1);
}

// The slash in the room id must become %2F, or the path would gain a segment. The token is encoded
// as well: "t 5&x" turns into t%205%26x, so its ampersand cannot start a new parameter.
void APIClientSyncTests::historyPage() {
    LoopbackServer server;
    server.reply({200, {}, readFixture("history-page.json")});
    APIClient client;
    const MessagePage page = awaitTask(
        client.messages(loopbackSession(server.address()), QStringLiteral("!r/1:h"), "t 5&x"));
    QCOMPARE(
        server.requests().first().target,
        QByteArray("/_matrix/client/v3/rooms/%21r%2F1%3Ah/messages?dir=b&from=t%205%26x&limit=50"));
    QCOMPARE(page.end, std::optional<QString>("t4"));
    QCOMPARE(page.chunk->size(), 2);
    QCOMPARE(page.chunk->first().id(), QStringLiteral("$new"));
}

// The limit may run from 1 to 100: 0 and 101 are refused here, and searchRequestAndHits passes
// 100. A term of nothing but white space and a room that does not start with "!" are refused too.
void APIClientSyncTests::searchRefusesBadArguments_data() {
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("limit");
    QTest::newRow("limit 0") << "!r:h"
                             << "部署" << 0;
    QTest::newRow("limit 101") << "!r:h"
                               << "部署" << 101;
    QTest::newRow("blank term") << "!r:h"
                                << " \n\t" << 50;
    QTest::newRow("not a room id") << "#r:h"
                                   << "部署" << 50;
}

// The canned reply is a successful one, so the failure can only come from the client's own check.
// The empty request list confirms that the check runs before sending.
void APIClientSyncTests::searchRefusesBadArguments() {
    QFETCH(QString, room);
    QFETCH(QString, term);
    QFETCH(int, limit);
    LoopbackServer server;
    server.reply({200, {}, R"({"search_categories":{}})"});
    APIClient client;
    QVERIFY(failsWith(
        client.searchMessages(loopbackSession(server.address()), room, term, std::nullopt, limit),
        APIError::Kind::InvalidAddress));
    QVERIFY(server.requests().isEmpty());
}

// The term goes out with its outer spaces, although a wholly blank one is refused. The paging
// token belongs in the query, encoded as p%261, and not in the body with the other search
// settings.
void APIClientSyncTests::searchRequestAndHits() {
    LoopbackServer server;
    server.reply({200, {}, readFixture("search-reply.json")});
    APIClient client;
    const auto page = awaitTask(client.searchMessages(loopbackSession(server.address()), "!r:h",
                                                      " 部署 ", QStringLiteral("p&1"), 100));
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/_matrix/client/v3/search?next_batch=p%261"));
    QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/json"));
    QCOMPARE(bodyOf(request),
             JSONValue::decode(R"({"search_categories":{"room_events":{"search_term":" 部署 ",)"
                               R"("order_by":"recent","filter":{"rooms":["!r:h"],)"
                               R"("types":["m.room.message"],"limit":100}}}})"));
    QStringList ids;
    for (const auto& hit : page.events)
        ids.append(hit.id());
    QCOMPARE(ids, QStringList({"$kept", "$kept2"}));
    QCOMPARE(page.next, std::optional<QString>("page2"));
}

// A next token is passed on only when it is non-empty and differs from the one just sent.
// Returning a repeated token would have the caller fetch the same page again without end.
void APIClientSyncTests::searchNextToken_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("sent"); // "-" for none
    QTest::addColumn<QString>("next"); // "-" for none
    QTest::newRow("a new token") << QByteArray(R"({"room_events":{"next_batch":"b"}})") << "a"
                                 << "b";
    QTest::newRow("a repeated token ends the paging")
        << QByteArray(R"({"room_events":{"next_batch":"a"}})") << "a"
        << "-";
    QTest::newRow("an empty token") << QByteArray(R"({"room_events":{"next_batch":""}})") << "-"
                                    << "-";
    QTest::newRow("no room events") << QByteArray("{}") << "-"
                                    << "-";
}

void APIClientSyncTests::searchNextToken() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, sent);
    QFETCH(QString, next);
    LoopbackServer server;
    // Wraps the row's categories into a full reply; the "no room events" row leaves an empty
    // object, which must read as an empty last page and not as an error.
    server.reply({200, {}, R"({"search_categories":)" + reply + "}"});
    APIClient client;
    const auto page =
        awaitTask(client.searchMessages(loopbackSession(server.address()), "!r:h", "x",
                                        sent == "-" ? std::nullopt : std::optional<QString>(sent)));
    QCOMPARE(page.next.value_or("-"), next);
    QVERIFY(page.events.isEmpty());
}

// Supplements are read from the room's history with a filter on one event type, not through
// search. The filter decodes to {"types":["com.orvanta.group_control"]}.
void APIClientSyncTests::supplements() {
    LoopbackServer server;
    server.reply({200, {}, readFixture("supplements-page.json")});
    APIClient client;
    const auto page =
        awaitTask(client.searchSupplements(loopbackSession(server.address()), "!r:h", "t0"));
    QCOMPARE(server.requests().first().target,
             QByteArray("/_matrix/client/v3/rooms/%21r%3Ah/messages?dir=b&filter=%7B%22types%22%3A%"
                        "5B%22com.orvanta.group_control%22%5D%7D&from=t0&limit=50"));
    QStringList ids;
    for (const auto& kept : page.events)
        ids.append(kept.id());
    QCOMPARE(ids, QStringList({"$steer", "$steer2"}));
    QCOMPARE(page.next, std::optional<QString>("t1"));
}

// The server answers "t0" to a request from "t0", meaning no progress, so the paging ends here
// just as in search.
void APIClientSyncTests::supplementsEndAtTheSameToken() {
    LoopbackServer server;
    server.reply({200, {}, R"({"chunk":[],"end":"t0"})"});
    APIClient client;
    const auto page =
        awaitTask(client.searchSupplements(loopbackSession(server.address()), "!r:h", "t0"));
    QVERIFY(!page.next);
}

// Each reply spoils one property of a valid message event, so a row fails for one reason. A reply
// is refused when it is an edit, belongs to another room or event, carries a state_key, even an
// empty one, or is not of type m.room.message.
void APIClientSyncTests::originalMessage_data() {
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("eventID");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("outcome"); // -1 success, else an APIError kind
    const int ok = -1, invalid = int(APIError::Kind::InvalidResponse),
              address = int(APIError::Kind::InvalidAddress);
    QTest::newRow("the first version") << "!r:h"
                                       << "$e" << eventJSON("$e", "!r:h") << ok;
    QTest::newRow("an edit") << "!r:h"
                             << "$e"
                             << eventJSON("$e", "!r:h", {}, "m.room.message",
                                          R"({"body":"v2","m.relates_to":)"
                                          R"({"rel_type":"m.replace","event_id":"$d"}})")
                             << invalid;
    QTest::newRow("another room") << "!r:h"
                                  << "$e" << eventJSON("$e", "!x:h") << invalid;
    QTest::newRow("another event") << "!r:h"
                                   << "$e" << eventJSON("$f", "!r:h") << invalid;
    QTest::newRow("a state event")
        << "!r:h"
        << "$e" << eventJSON("$e", "!r:h", R"(,"state_key":"")") << invalid;
    QTest::newRow("not a message") << "!r:h"
                                   << "$e" << eventJSON("$e", "!r:h", {}, "m.reaction") << invalid;
    // In the last two rows the reply matches the ids asked for, so only the shape of the ids can
    // cause the refusal.
    QTest::newRow("a room alias") << "#r:h"
                                  << "$e" << eventJSON("$e", "#r:h") << address;
    QTest::newRow("an event id without $") << "!r:h"
                                           << "e" << eventJSON("e", "!r:h") << address;
}

// Every outcome is tested with status 200, so the refusals rest on the arguments or on the event's
// content.
void APIClientSyncTests::originalMessage() {
    QFETCH(QString, room);
    QFETCH(QString, eventID);
    QFETCH(QByteArray, reply);
    QFETCH(int, outcome);
    LoopbackServer server;
    server.reply({200, {}, reply});
    APIClient client;
    auto task = client.originalMessage(loopbackSession(server.address()), room, eventID);
    if (outcome < 0) {
        QCOMPARE(awaitTask(std::move(task)).id(), eventID);
        QCOMPARE(server.requests().first().target,
                 QByteArray("/_matrix/client/v3/rooms/%21r%3Ah/event/%24e"));
        return;
    }
    QVERIFY(failsWith(std::move(task), APIError::Kind(outcome)));
    // Bad ids are caught before sending, so no request may exist. An unfit event can only be
    // noticed after the reply, so there a request must exist.
    QCOMPARE(server.requests().isEmpty(), outcome == int(APIError::Kind::InvalidAddress));
}

// The prefix quotes the reminder's sender and body and ends with a blank line, ready for the reply
// text to follow. The recipient is the user of loopbackSession, whose id also shows in the path
// that profileAvatar expects.
void APIClientSyncTests::reminderPrefix() {
    LoopbackServer server;
    server.reply({200,
                  {},
                  R"({"event_id":"$e","room_id":"!r:h","sender":"@bot:h",)"
                  R"("type":"m.room.message","content":{"msgtype":"m.text","body":"喝水",)"
                  R"("org.orvanta.assistant_reminder":{"recipient":"@me:h",)"
                  R"("requestId":"q1"}}})"});
    APIClient client;
    const auto prefix =
        awaitTask(client.reminderPrefix(loopbackSession(server.address()), "!r:h", "$e"));
    QCOMPARE(prefix, std::optional<QString>("> <@bot:h> 喝水\n\n"));
}

// The prefix is optional decoration for its caller, so each failure gives an empty result instead
// of an exception. The last column shows that a failed fetch is not repeated, and that a malformed
// room id stops the call before it sends.
void APIClientSyncTests::reminderPrefixNeverThrows_data() {
    QTest::addColumn<QString>("room");
    QTest::addColumn<CannedReply>("reply");
    QTest::addColumn<int>("requests");
    QTest::newRow("server error") << "!r:h" << CannedReply{500, {}, "{}"} << 1;
    QTest::newRow("rate limit") << "!r:h" << CannedReply{429, {}, "{}"} << 1;
    QTest::newRow("not an event") << "!r:h" << CannedReply{200, {}, "[]"} << 1;
    QTest::newRow("another room") << "!r:h" << CannedReply{200, {}, eventJSON("$e", "!x:h")} << 1;
    QTest::newRow("bad room id, nothing sent") << "r:h" << CannedReply{200, {}, "{}"} << 0;
}

void APIClientSyncTests::reminderPrefixNeverThrows() {
    QFETCH(QString, room);
    QFETCH(CannedReply, reply);
    QFETCH(int, requests);
    LoopbackServer server;
    server.reply(reply);
    APIClient client;
    QVERIFY(!awaitTask(client.reminderPrefix(loopbackSession(server.address()), room, "$e")));
    QCOMPARE(server.requests().size(), requests);
}

void APIClientSyncTests::roomStateAndJoinedRooms() {
    LoopbackServer server;
    // Two calls share this server, so the reply is chosen by path: an array of events for the
    // state, an object for the joined rooms.
    server.setHandler([](const RecordedRequest& request) {
        if (request.path().endsWith("/state"))
            return CannedReply{200, {}, "[" + eventJSON("$n", "!r:h", R"(,"state_key":"")") + "]"};
        return CannedReply{200, {}, R"({"joined_rooms":["!b:h","!a:h"]})"};
    });
    APIClient client;
    const auto session = loopbackSession(server.address());
    const auto state = awaitTask(client.roomState(session, "!r:h"));
    QCOMPARE(state.size(), 1);
    // An empty state_key is present, not missing; losing that difference would make a state event
    // look like an ordinary one. Below, the joined rooms keep the server's order, with "!b:h"
    // before "!a:h".
    QCOMPARE(state.first().state_key, std::optional<QString>(""));
    QCOMPARE(awaitTask(client.joinedRooms(session)), QStringList({"!b:h", "!a:h"}));
    QCOMPARE(server.requests().at(0).target, QByteArray("/_matrix/client/v3/rooms/%21r%3Ah/state"));
    QCOMPARE(server.requests().at(1).target, QByteArray("/_matrix/client/v3/joined_rooms"));
}

// Three results are kept apart: a string, even an empty one, is returned as it is; a value of
// another type or a 404 means no avatar; other failures are thrown. A status of 0 marks the rows
// that must not throw.
void APIClientSyncTests::profileAvatar_data() {
    QTest::addColumn<CannedReply>("reply");
    QTest::addColumn<QString>("avatar"); // "-" for none
    QTest::addColumn<int>("status");     // an expected APIError::http status, or 0
    QTest::newRow("a media URI") << CannedReply{200, {}, R"({"avatar_url":"mxc://h/a"})"}
                                 << "mxc://h/a" << 0;
    QTest::newRow("an empty string") << CannedReply{200, {}, R"({"avatar_url":""})"} << "" << 0;
    QTest::newRow("a number") << CannedReply{200, {}, R"({"avatar_url":5})"} << "-" << 0;
    QTest::newRow("no avatar") << CannedReply{404, {}, R"({"errcode":"M_NOT_FOUND"})"} << "-" << 0;
    QTest::newRow("a server error") << CannedReply{500, {}, "{}"} << "-" << 500;
    QTest::newRow("a rate limit") << CannedReply{429, {}, "{}"} << "-" << 429;
}

void APIClientSyncTests::profileAvatar() {
    QFETCH(CannedReply, reply);
    QFETCH(QString, avatar);
    QFETCH(int, status);
    LoopbackServer server;
    server.reply(reply);
    APIClient client;
    auto task = client.profileAvatar(loopbackSession(server.address()));
    // Both failing rows are checked by HTTP status, so the rate limit has to arrive as a 429 like
    // any other refusal.
    if (status) {
        QCOMPARE(httpStatusOf(std::move(task)), status);
    } else {
        QCOMPARE(awaitTask(std::move(task)).value_or("-"), avatar);
    }
    QCOMPARE(server.requests().first().target,
             QByteArray("/_matrix/client/v3/profile/%40me%3Ah/avatar_url"));
}

QTEST_GUILESS_MAIN(APIClientSyncTests)
