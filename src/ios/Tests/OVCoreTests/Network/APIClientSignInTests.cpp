/*
 * Checks signing in and out over real HTTP against a LoopbackServer that plays homeserver and
 * controller at once. The tests run a call to its end with awaitTask, then compare or count the
 * recorded requests, since their order and their tokens matter as much as the result. Sign-in goes
 * login, then profile, and a refused profile adds a logout of the new token. Logout goes
 * dashboard, then the dashboard's Matrix token, then the session's own token.
 */
#include "APIClientSignInTests.h"

#include "LoopbackServer.h"
#include "Network/APIClient.h"
#include "TestSupport.h"

#include <QTest>

namespace {

const QByteArray loginReply = R"({"access_token":"fresh","user_id":"@ann:h","device_id":"D"})";

//! A homeserver under /hs and a controller under /ctl on one loopback server.
CannedReply deployment(const RecordedRequest& request, int profileStatus, int logoutStatus) {
    // Routing looks only at the path, so method and token have to be checked from the recorded
    // requests. A path with no branch here, such as the dashboard logout, gets the 404 at the end.
    if (request.path() == "/hs/_matrix/client/v3/login")
        return {200, {}, loginReply};
    if (request.path() == "/hs/_matrix/client/v3/logout")
        return {logoutStatus, {}, "{}"};
    // One body serves both outcomes: with 200 it is read as a profile, with 403 its error member
    // supplies the server text "denied".
    if (request.path() == "/ctl/api/v1/me")
        return {profileStatus, {}, R"({"name":"ann","permissionLevel":1,"error":"denied"})"};
    return {404, {}, "{}"};
}

// The quotes in the password show that it is escaped inside the JSON body. loginHuman wraps a
// controller refusal in ControllerLoginError, while login lets the APIError through.
QCoro::Task<AccountSession> signIn(APIClient& client, const LoopbackServer& server, bool human) {
    ServerAddress matrix(server.address() + "/hs");
    ServerAddress controller(server.address() + "/ctl");
    if (human)
        return client.loginHuman(matrix, controller, "ann", "p@ss \"word\"");
    return client.login(matrix, controller, "ann", "p@ss \"word\"");
}

// Gives one line per request in order of arrival, ending in the Authorization value or "-" when
// there is none, for example "GET /ctl/api/v1/me Bearer fresh".
QByteArrayList targets(const LoopbackServer& server) {
    QByteArrayList result;
    for (const RecordedRequest& request : server.requests())
        result.append(request.method + ' ' + request.target + ' ' +
                      request.header("Authorization").value_or("-"));
    return result;
}

// The session token "own" differs from the dashboard's Matrix token, so the recorded logouts show
// which of the two was signed out.
AccountSession withDashboard(const LoopbackServer& server, QString matrixToken) {
    AccountSession session(ServerAddress(server.address() + "/hs"),
                           ServerAddress(server.address() + "/ctl"), "own", "@ann:h");
    session.setDashboard(DashboardAccess{QUuid::createUuid(), "ov_dash_sess=c1", matrixToken});
    return session;
}

} // namespace

void APIClientSignInTests::signsInAndChecksTheController() {
    LoopbackServer server([](const RecordedRequest& r) { return deployment(r, 200, 200); });
    APIClient client;
    const AccountSession session = awaitTask(signIn(client, server, true));
    QCOMPARE(session.accessToken(), QString("fresh"));
    QCOMPARE(session.userID(), QString("@ann:h"));
    QVERIFY(!session.dashboard());
    QCOMPARE(targets(server), QByteArrayList({"POST /hs/_matrix/client/v3/login -",
                                              "GET /ctl/api/v1/me Bearer fresh"}));
    const RecordedRequest& login = server.requests().first();
    QCOMPARE(login.header("Accept"), std::optional<QByteArray>("application/json"));
    QCOMPARE(login.header("Content-Type"), std::optional<QByteArray>("application/json"));
    QCOMPARE(JSONValue::decode(login.body), JSONValue::decode(R"({"type":"m.login.password",
               "identifier":{"type":"m.id.user","user":"ann"},"password":"p@ss \"word\"",
               "initial_device_display_name":"Orvanta iOS"})"));
}

void APIClientSignInTests::controllerRefusalSignsTheTokenOut_data() {
    QTest::addColumn<int>("logoutStatus");
    QTest::newRow("sign-out succeeds") << 200;
    QTest::newRow("sign-out fails too") << 500;
}

// The logout status must not change what the caller sees: the 403 from the profile is reported
// whether signing the token out gives 200 or 500.
void APIClientSignInTests::controllerRefusalSignsTheTokenOut() {
    QFETCH(int, logoutStatus);
    LoopbackServer server(
        [logoutStatus](const RecordedRequest& r) { return deployment(r, 403, logoutStatus); });
    APIClient client;
    try {
        awaitTask(signIn(client, server, true));
        QFAIL("a refused profile must fail the sign-in");
    } catch (const APIClient::ControllerLoginError& error) {
        try {
            error.rethrowCause();
        } catch (const APIError& cause) {
            QCOMPARE(cause.status(), 403);
            QCOMPARE(cause.serverText(), QString("denied"));
        }
    }
    const QByteArrayList expected{"POST /hs/_matrix/client/v3/login -",
                                  "GET /ctl/api/v1/me Bearer fresh",
                                  "POST /hs/_matrix/client/v3/logout Bearer fresh"};
    QCOMPARE(targets(server), expected);
    QCOMPARE(server.requests().at(2).body, QByteArray("{}"));

    // The same server counts on, so the second sign-in with its own login, profile and logout
    // takes the total from 3 to 6.
    try {
        awaitTask(signIn(client, server, false));
        QFAIL("a refused profile must fail the sign-in");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 403);
    }
    QCOMPARE(server.requests().size(), 6);
}

// 2000 ms become 2 seconds in the text. A single request means no retry and no call to the
// controller after a failed login.
void APIClientSignInTests::loginRateLimitIsAnHTTP429() {
    LoopbackServer server;
    server.reply({429, {}, R"({"errcode":"M_LIMIT_EXCEEDED","retry_after_ms":2000})"});
    APIClient client;
    try {
        awaitTask(signIn(client, server, false));
        QFAIL("a rate limit must fail");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 429);
        QCOMPARE(error.serverText(), QString("请求过于频繁，请在 2 秒后重试。"));
    }
    QCOMPARE(server.requests().size(), 1);
}

// user_id is a number where a string is needed. This fails before the controller is asked, so it
// stays a plain DecodingError even through loginHuman.
void APIClientSignInTests::undecodableLoginReplyFails() {
    LoopbackServer server;
    server.reply({200, {}, R"({"access_token":"t","user_id":5})"});
    APIClient client;
    QVERIFY_THROWS_EXCEPTION(DecodingError, awaitTask(signIn(client, server, true)));
    QCOMPARE(server.requests().size(), 1);
}

// The dashboard logout has no route in deployment and gets a 404, yet the call completes: a
// failure there must not keep the two Matrix tokens from being signed out.
void APIClientSignInTests::logoutClosesTheDashboardFirst() {
    LoopbackServer server([](const RecordedRequest& r) { return deployment(r, 200, 200); });
    APIClient client;
    awaitTask(client.logout(withDashboard(server, "dash-token")));
    QCOMPARE(targets(server), QByteArrayList({"POST /ctl/dashboard/api/auth/logout/ -",
                                              "POST /hs/_matrix/client/v3/logout Bearer dash-token",
                                              "POST /hs/_matrix/client/v3/logout Bearer own"}));
    // The dashboard session is named by its cookie alone; that request carries no Matrix token.
    QCOMPARE(server.requests().at(0).header("Cookie"),
             std::optional<QByteArray>("ov_dash_sess=c1"));
    QCOMPARE(server.requests().at(0).body, QByteArray("{}"));
    QCOMPARE(server.requests().at(2).body, QByteArray("{}"));
}

void APIClientSignInTests::logoutReportsTheMatrixFailure() {
    LoopbackServer server([](const RecordedRequest& r) { return deployment(r, 200, 429); });
    APIClient client;
    try {
        awaitTask(client.logout(withDashboard(server, "")));
        QFAIL("a refused logout must fail");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 429);
    }
    // An empty dashboard token sends no Matrix logout of its own.
    QCOMPARE(targets(server), QByteArrayList({"POST /ctl/dashboard/api/auth/logout/ -",
                                              "POST /hs/_matrix/client/v3/logout Bearer own"}));
}

QTEST_GUILESS_MAIN(APIClientSignInTests)
