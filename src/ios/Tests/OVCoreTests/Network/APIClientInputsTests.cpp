/*
 * Checks the chat context, secure-input and squad deployment calls against a loopback server. The
 * calls are wrapped as functions of one type, so one test body can run them from a table although
 * their results differ. The tests cover the exact request, the size limit on replies, failure
 * mapping, ids and addresses refused before connecting, and tickets that do not fit the request. A
 * deployment is a chain of two reads and a send, and a step that fails must stop the ones after
 * it.
 */
#include "APIClientInputsTests.h"

#include "MatrixTestSession.h"

#include <QTest>

namespace {

//! One call against the client, whatever its result.
using Call = std::function<QCoro::Task<>(APIClient&, const AccountSession&)>;

// Takes the task by value so that it lives in this coroutine's frame until it has finished. The
// result is dropped; an exception passes on to the awaiter.
template <class T> QCoro::Task<> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}

// 32 lower-case hexadecimal digits; the refusal rows further down each break this form in one way.
const QString kID = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kRoom = QStringLiteral("!dm:h");
const QString kManager = QStringLiteral("@manager:h");
const QByteArray kUsage = R"({"status":"ready","used_tokens":64000,"window_tokens":128000})";

AccountSession sessionFor(const QString& controller) {
    return AccountSession(ServerAddress(controller), ServerAddress(controller), "tok", "@me:h");
}

AccountSession sessionFor(const LoopbackServer& server) {
    return sessionFor(server.address() + "/ctl/");
}

// The ciphertext text returns in replyChecks_data as a server's error message, where it must not
// reach the user. Keep the two alike when changing either.
SecureInputEnvelope envelope() {
    return {"aXYtYnl0ZXM=", "c2VhbGVkLWNyZWRlbnRpYWw=", "d3JhcHBlZA=="};
}

//! The fixture ticket with some members replaced.
QByteArray ticketReply(const JSONObject& overrides = {}) {
    // The fixture must hold a JSON object, because the pointer from object() is dereferenced at
    // once. Copying it here makes the ticket independent of the decoded temporary.
    JSONObject ticket = *JSONValue::decode(readFixture("secure-input-ticket.json")).object();
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        ticket.insert(it.key(), it.value());
    return encodeJSON(ticket);
}

//! The JSON text padded with spaces to exactly `size` bytes.
QByteArray padded(QByteArray json, qsizetype size) {
    // Spaces after a JSON text do not change its meaning, so the padded reply differs in length
    // only. The size must not be smaller than the text itself.
    return json + QByteArray(size - json.size(), ' ');
}

Call readContext() {
    return [](APIClient& c, const AccountSession& s) {
        return discard(c.chatContext(s, "!r:h", "@a:h"));
    };
}

// The id is captured by value, since the call runs after this function has returned.
Call readTicket(QString id = kID) {
    return [id](APIClient& c, const AccountSession& s) { return discard(c.secureInput(s, id)); };
}

Call submitTicket(QString id = kID) {
    return [id](APIClient& c, const AccountSession& s) {
        return discard(c.submitSecureInput(s, id, envelope()));
    };
}

Call cancelTicket(QString id = kID) {
    return
        [id](APIClient& c, const AccountSession& s) { return discard(c.cancelSecureInput(s, id)); };
}

Call deploy() {
    return [](APIClient& c, const AccountSession& s) {
        return discard(c.deploySquad(s, kRoom, kManager, "组建团队",
                                     QUuid("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")));
    };
}

QByteArray managersReply(const QByteArray& managers) {
    return R"({"managers":)" + managers + "}";
}

// The refusal rows are made from this entry by replacing one piece of it, so they depend on its
// exact spelling.
const QByteArray kReadyManager =
    R"({"name":"default","phase":"Running","matrixUserID":"@manager:h","roomID":"!dm:h"})";

//! A deployment's three servers in one: managers, joined rooms and the send.
LoopbackServer::Handler deployment(QByteArray managers, QByteArray joined) {
    // Any other path gets the reply to the send, so a stray request would be answered too; the
    // tests therefore check the recorded requests. Both texts are captured by value because the
    // handler outlives this function.
    return [managers, joined](const RecordedRequest& request) {
        if (request.path().endsWith("/managers"))
            return CannedReply{200, {}, managers};
        if (request.path().endsWith("/joined_rooms"))
            return CannedReply{200, {}, R"({"joined_rooms":)" + joined + "}"};
        return CannedReply{200, {}, R"({"event_id":"$sent"})"};
    };
}

} // namespace

// The macro specialises a template of the global namespace, so it has to stand outside the unnamed
// one.
Q_DECLARE_METATYPE(Call)

void APIClientInputsTests::requestShapes_data() {
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    // In the query the ids are percent-encoded: !r:h becomes %21r%3Ah and @a:h becomes %40a%3Ah.
    // In the JSON bodies of the next two rows they stay as they are.
    QTest::newRow("context read")
        << readContext() << QByteArray("GET")
        << QByteArray("/ctl/api/v1/chat/context?agent_id=%40a%3Ah&room_id=%21r%3Ah")
        << QByteArray();
    QTest::newRow("compaction") << Call([](APIClient& c, const AccountSession& s) {
        return discard(c.chatContext(s, "!r:h", "@a:h", ContextAction::Compact));
    }) << QByteArray("POST") << QByteArray("/ctl/api/v1/chat/context/compact")
                                << QByteArray(R"({"room_id":"!r:h","agent_id":"@a:h"})");
    QTest::newRow("cancelled compaction") << Call([](APIClient& c, const AccountSession& s) {
        return discard(c.chatContext(s, "!r:h", "@a:h", ContextAction::Cancel));
    }) << QByteArray("POST") << QByteArray("/ctl/api/v1/chat/context/cancel")
                                          << QByteArray(R"({"room_id":"!r:h","agent_id":"@a:h"})");
    QTest::newRow("ticket read") << readTicket() << QByteArray("GET")
                                 << QByteArray("/ctl/api/v1/secure-inputs/" + kID.toLatin1())
                                 << QByteArray();
    QTest::newRow("submission")
        << submitTicket() << QByteArray("POST")
        << QByteArray("/ctl/api/v1/secure-inputs/" + kID.toLatin1() + "/submit")
        << QByteArray(R"({"iv":"aXYtYnl0ZXM=","ciphertext":"c2VhbGVkLWNyZWRlbnRpYWw=",)"
                      R"("wrappedKey":"d3JhcHBlZA=="})");
    // The cancel posts an empty object and not an empty body, so a Content-Type is expected for it
    // as well.
    QTest::newRow("ticket cancel")
        << cancelTicket() << QByteArray("POST")
        << QByteArray("/ctl/api/v1/secure-inputs/" + kID.toLatin1() + "/cancel")
        << QByteArray("{}");
}

void APIClientInputsTests::requestShapes() {
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    // The reply must decode for the call under test, so ticket paths get a ticket and the rest get
    // a context usage.
    LoopbackServer server([](const RecordedRequest& request) {
        return CannedReply{
            200, {}, request.path().contains("/secure-inputs/") ? ticketReply() : kUsage};
    });
    APIClient client;
    awaitTask(call(client, sessionFor(server)));
    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest& request = server.requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    QCOMPARE(request.header("Accept"), std::optional<QByteArray>("application/json"));
    // Required of the context calls as well as the ticket calls: no-store tells caches not to keep
    // the exchange.
    QCOMPARE(request.header("Cache-Control"), std::optional<QByteArray>("no-store"));
    QCOMPARE(request.header("Cookie"), std::nullopt);
    // An empty body column marks the GET rows, which must send neither a body nor a type for one.
    if (body.isEmpty()) {
        QVERIFY(request.body.isEmpty());
        QCOMPARE(request.header("Content-Type"), std::nullopt);
    } else {
        // Compares decoded values, so the spacing of the sent text does not matter.
        QCOMPARE(bodyOf(request), JSONValue::decode(body));
        QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/json"));
    }
}

void APIClientInputsTests::replyChecks_data() {
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("expected"); // 0: decoded, -1: invalid response, else the HTTP status
    // Each of the three calls runs through the same five replies, which makes fifteen rows. The
    // tuple holds the name as a const char*, as the %s of addRow needs.
    for (const auto& [name, call, reply] :
         {std::tuple{"context", readContext(), kUsage},
          std::tuple{"ticket", readTicket(), ticketReply()},
          std::tuple{"submission", submitTicket(), ticketReply()}}) {
        // 32768 bytes is the largest reply accepted. One more space makes 32769, and the reply is
        // refused although its JSON is unchanged.
        QTest::addRow("%s of 32768 bytes", name) << call << 200 << padded(reply, 32768) << 0;
        QTest::addRow("%s of 32769 bytes", name) << call << 200 << padded(reply, 32769) << -1;
        // The size counts before the status: an oversized 500 is an invalid response, not an HTTP
        // failure with status 500.
        QTest::addRow("%s refused with 32769 bytes", name)
            << call << 500 << padded(R"({"error":"x"})", 32769) << -1;
        // The error text repeats the ciphertext of envelope(), like a server that echoes what it
        // was sent.
        QTest::addRow("%s refused with a text", name)
            << call << 404 << QByteArray(R"({"error":"c2VhbGVkLWNyZWRlbnRpYWw="})") << 404;
        // A 429 ends the call as an ordinary HTTP failure that keeps its status.
        QTest::addRow("%s rate limited", name)
            << call << 429 << QByteArray(R"({"errcode":"M_LIMIT_EXCEEDED"})") << 429;
    }
}

void APIClientInputsTests::replyChecks() {
    QFETCH(Call, call);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, expected);
    LoopbackServer server;
    server.reply({status, {}, body});
    APIClient client;
    // Empty when the call succeeded, which is what the rows expecting 0 look for.
    const auto error = failureOf<APIError>(call(client, sessionFor(server)));
    if (expected == 0) {
        QVERIFY(!error);
        return;
    }
    QVERIFY(error);
    if (expected < 0) {
        QCOMPARE(error->kind(), APIError::Kind::InvalidResponse);
        return;
    }
    QCOMPARE(error->kind(), APIError::Kind::Http);
    QCOMPARE(error->status(), expected);
    // The server's own text never shows: it might echo what was sent.
    QCOMPARE(error->serverText(), standardReasonPhrase(expected));
    QVERIFY(!error->description().contains("c2VhbGVk"));
}

void APIClientInputsTests::refusesTicketCallsWithoutSending_data() {
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("id");
    // A marker and not an address: the test puts the server's own address in its place, which is
    // known only once the server exists.
    const QString local = QStringLiteral("loopback");
    // The length is right and only the case of the last digit is wrong, so a check that ignores
    // case would let it through.
    QTest::newRow("upper-case digit") << local << kID.left(31) + "F";
    QTest::newRow("31 characters") << local << kID.left(31);
    QTest::newRow("33 characters") << local << kID + "0";
    QTest::newRow("other character") << local << kID.left(31) + "g";
    QTest::newRow("path piece") << local << kID.left(29) + "/.."; // 32 characters
    // 31 digits and the line break make 32 characters, so a check of the length alone would not
    // catch it.
    QTest::newRow("trailing line break") << local << kID.left(31) + "\n";
    QTest::newRow("empty") << local << QString();
    // The id is good here, so only the address can be the reason. Plain http works for the
    // loopback server in the other tests but not for another host.
    QTest::newRow("plain http elsewhere") << "http://ov.example.invalid" << kID;
    // The name merely begins with localhost, so the whole host has to be compared and not its
    // start.
    QTest::newRow("plain http to a look-alike") << "http://localhost.example.invalid" << kID;
}

void APIClientInputsTests::refusesTicketCallsWithoutSending() {
    QFETCH(QString, controller);
    QFETCH(QString, id);
    LoopbackServer server;
    // A good ticket stands ready, so a call that did go out to this server would succeed and be
    // noticed.
    server.reply({200, {}, ticketReply()});
    const AccountSession session =
        sessionFor(controller == QLatin1String("loopback") ? server.address() : controller);
    APIClient client;
    // All three calls must make the same checks, and a bad id is reported with the same kind as a
    // bad address.
    for (const Call& call : {readTicket(id), submitTicket(id), cancelTicket(id)})
        QVERIFY(failsWith(call(client, session), APIError::Kind::InvalidAddress));
    // Counts connections and not requests, so even a connection opened without a request would
    // show.
    QCOMPARE(server.connectionCount(), 0);
}

void APIClientInputsTests::ticketMustAnswerTheRequest_data() {
    QTest::addColumn<QByteArray>("reply");
    // The session belongs to @me:h, so a ticket made out to @other:h is not for this user.
    QTest::newRow("another recipient") << ticketReply({{"recipient", "@other:h"}});
    // Turns the leading 0 into f: still a well-formed id, but not the one asked for. The copy is
    // needed because replace() changes the string in place.
    QTest::newRow("another id") << ticketReply({{"id", QString(kID).replace(0, 1, "f")}});
    // The address has a user part, u, in front of its host.
    QTest::newRow("unusable endpoint") << ticketReply({{"endpoint", "https://u@a.b/c"}});
}

void APIClientInputsTests::ticketMustAnswerTheRequest() {
    QFETCH(QByteArray, reply);
    LoopbackServer server;
    server.reply({200, {}, reply});
    APIClient client;
    const AccountSession session = sessionFor(server);
    // The submission and the cancel answer with a ticket too, and theirs must be checked just like
    // the one that is read.
    for (const Call& call : {readTicket(), submitTicket(), cancelTicket()})
        QVERIFY(failsWith(call(client, session), APIError::Kind::InvalidResponse));
}

void APIClientInputsTests::deploymentIsRefused_data() {
    QTest::addColumn<QByteArray>("managers");
    QTest::addColumn<QByteArray>("joined");
    // The requests made, in order: the refusal comes before anything is posted.
    QTest::addColumn<QByteArrayList>("expectedCalls");
    // Contains the wanted room, so the rows using it can fail only because of the managers reply.
    const QByteArray joined = R"(["!other:h","!dm:h"])";
    const QByteArrayList managersOnly{"GET /api/v1/managers"};
    const QByteArrayList both{"GET /api/v1/managers", "GET /_matrix/client/v3/joined_rooms"};
    QTest::newRow("no list") << QByteArray("{}") << joined << managersOnly;
    QTest::newRow("no default") << managersReply(R"([{"name":"other","phase":"Running"}])")
                                << joined << managersOnly;
    // The first entry named default decides. It is Pending, so the ready one after it does not
    // count.
    QTest::newRow("only a later default is ready")
        << managersReply(R"([{"name":"default","phase":"Pending","matrixUserID":"@manager:h",)"
                         R"("roomID":"!dm:h"},)" +
                         kReadyManager + "]")
        << joined << managersOnly;
    // The phase is compared with its case: running is not Running.
    QTest::newRow("lower-case phase")
        << managersReply("[" + QByteArray(kReadyManager).replace("Running", "running") + "]")
        << joined << managersOnly;
    // A phase that is not given counts as not ready.
    QTest::newRow("no phase")
        << managersReply(R"([{"name":"default","matrixUserID":"@manager:h","roomID":"!dm:h"}])")
        << joined << managersOnly;
    // The Manager is ready, but its room is !other:h while the call asks for !dm:h. Having joined
    // both rooms does not help.
    QTest::newRow("another room")
        << managersReply("[" + QByteArray(kReadyManager).replace("!dm:h", "!other:h") + "]")
        << joined << managersOnly;
    QTest::newRow("another manager")
        << managersReply("[" + QByteArray(kReadyManager).replace("@manager:h", "@x:h") + "]")
        << joined << managersOnly;
    // The managers reply passes here, so the joined rooms are read as well; the refusal comes from
    // !dm:h not being among them.
    QTest::newRow("not joined") << managersReply("[" + kReadyManager + "]")
                                << QByteArray(R"(["!other:h"])") << both;
}

void APIClientInputsTests::deploymentIsRefused() {
    QFETCH(QByteArray, managers);
    QFETCH(QByteArray, joined);
    QFETCH(QByteArrayList, expectedCalls);
    LoopbackServer server(deployment(managers, joined));
    APIClient client;
    const auto error = failureOf<APIError>(deploy()(client, loopbackSession(server.address())));
    QVERIFY(error);
    // The client raises this 403 itself, as the server answers its requests here with 200.
    QCOMPARE(error->status(), 403);
    QCOMPARE(error->serverText(), QString("默认 Manager 未就绪或当前账号未加入私聊"));
    QCOMPARE(error->description(),
             QString("当前账号没有访问权限：默认 Manager 未就绪或当前账号未加入私聊"));
    // Only the two readings went out; nothing was posted.
    QByteArrayList calls;
    for (const auto& request : server.requests())
        calls.append(request.method + ' ' + request.path());
    QCOMPARE(calls, expectedCalls);
}

void APIClientInputsTests::deploymentSendsTheInstructions() {
    LoopbackServer server(deployment(managersReply("[" + kReadyManager + "]"), R"(["!dm:h"])"));
    APIClient client;
    const QString event =
        awaitTask(client.deploySquad(loopbackSession(server.address()), kRoom, kManager, "组建团队",
                                     QUuid("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")));
    QCOMPARE(event, QString("$sent"));
    // Two reads and one send. Their order matters, because the message may go out only after both
    // checks have passed.
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(server.requests().at(0).target, QByteArray("/api/v1/managers"));
    QCOMPARE(server.requests().at(1).target, QByteArray("/_matrix/client/v3/joined_rooms"));
    const RecordedRequest& sent = server.requests().at(2);
    QCOMPARE(sent.method, QByteArray("PUT"));
    // The request's UUID is the transaction id, in lower case and without braces, so repeating a
    // request gives the same target. The room !dm:h is encoded as %21dm%3Ah.
    QCOMPARE(sent.target, QByteArray("/_matrix/client/v3/rooms/%21dm%3Ah/send/m.room.message/"
                                     "6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    QCOMPARE(bodyOf(sent), JSONValue::decode(R"({"msgtype":"m.text","body":"组建团队",)"
                                             R"("m.mentions":{"user_ids":["@manager:h"]}})"));
}

// A read that fails is not turned into the 403 of an unready Manager: the caller gets the 503.
// Unlike in the ticket and context calls, the server's own text is kept.
void APIClientInputsTests::deploymentPassesReadFailuresThrough() {
    LoopbackServer server([](const RecordedRequest& request) {
        if (request.path().endsWith("/managers"))
            return CannedReply{503, {}, R"({"error":"控制器维护中"})"};
        return CannedReply{200, {}, "{}"};
    });
    APIClient client;
    const auto error = failureOf<APIError>(deploy()(client, loopbackSession(server.address())));
    QVERIFY(error);
    QCOMPARE(error->status(), 503);
    QCOMPARE(error->serverText(), QString("控制器维护中"));
    // The chain ends at the failed read; the joined rooms are not asked for and nothing is sent.
    QCOMPARE(server.requests().size(), 1);
}

QTEST_GUILESS_MAIN(APIClientInputsTests)
