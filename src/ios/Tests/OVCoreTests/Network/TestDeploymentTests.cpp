/*
 * Runs the client's request code against a server on the loopback address. The login, sent without
 * a token, yields the access token that the sync needs, so the order of these two requests is
 * fixed. A last login with a wrong password checks that the refusal reaches the caller as an
 * exception carrying the HTTP status.
 */
#include "TestDeploymentTests.h"

#include "Network/APIClient.h"
#include "Network/AccountSession.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QTest>

// The client core against the real test deployment: a password login and a first sync.
void TestDeploymentTests::signsInAndSyncsOverLoopback() {
    TestDeployment deployment;
    QVERIFY(deployment.address().startsWith("http://127.0.0.1:"));
    APIClient client;
    const ServerAddress matrix(deployment.address());
    const JSONObject login{{"type", "m.login.password"},
                           {"identifier", JSONObject{{"type", "m.id.user"}, {"user", "zhangwei"}}},
                           {"password", "zhangwei-demo"}};
    const auto reply = awaitTask(client.request<LoginResponse>(
        matrix, {"_matrix", "client", "v3", "login"}, std::nullopt, "POST", {}, login));
    QCOMPARE(reply.userID, QString("@zhangwei:orvanta.local"));
    // A timeout of 0 makes the server answer at once instead of holding the request open for new
    // events.
    const auto sync = awaitTask(client.request<JSONValue>(
        matrix, {"_matrix", "client", "v3", "sync"}, reply.accessToken, "GET", {{"timeout", "0"}}));
    QVERIFY(sync.object() && sync.object()->value("next_batch").string());

    try {
        awaitTask(client.request<LoginResponse>(
            matrix, {"_matrix", "client", "v3", "login"}, std::nullopt, "POST", {},
            JSONObject{{"type", "m.login.password"},
                       {"identifier", JSONObject{{"type", "m.id.user"}, {"user", "zhangwei"}}},
                       {"password", "wrong"}}));
        // QFAIL returns from the slot, so it does not end up in the handler below.
        QFAIL("a wrong password must be refused");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 403);
    }
}

QTEST_GUILESS_MAIN(TestDeploymentTests)
