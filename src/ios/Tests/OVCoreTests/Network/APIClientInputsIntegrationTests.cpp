/*
 * Drives the client end to end through sign-in, the context of a chat, secure-input tickets and a
 * squad deployment. Each test creates its own TestDeployment and signs in first, because the later
 * calls need the session. The tests rely on that fresh state: one saves the ticket and a later one
 * cancels the same ticket, which a saved ticket would refuse.
 */
#include "APIClientInputsIntegrationTests.h"

#include "Network/APIClient.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QTest>

// Chat context, secure input and squad deployment against the real test deployment.

namespace {

// These three must match the data the deployment starts with, since the tests look them up without
// creating them.
const QString kTicket = QStringLiteral("3f9a1c7e5b2d4f6081a9c3e5d7f90b12");
const QString kManagerRoom = QStringLiteral("!manager-zhangwei:orvanta.local");
const QString kManager = QStringLiteral("@manager-default:orvanta.local");

// One address serves for both servers that the login asks for.
AccountSession signIn(APIClient& client, const TestDeployment& deployment) {
    const ServerAddress address(deployment.address());
    return awaitTask(client.loginHuman(address, address, "zhangwei", "zhangwei-demo"));
}

} // namespace

// The steps build on each other: Compact moves the status to queued, Cancel brings it back to
// ready, and the last plain read shows that ready is the server's state and not just the answer to
// the cancel.
void APIClientInputsIntegrationTests::contextUsageCompactAndCancel() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    const ChatContextUsage usage = awaitTask(client.chatContext(session, kManagerRoom, kManager));
    QCOMPARE(usage.status, QString("ready"));
    QCOMPARE(usage.used_tokens, std::optional<qint64>(48200));
    QCOMPARE(usage.window_tokens, std::optional<qint64>(128000));
    // A member that is not reported stays empty instead of turning into false.
    QCOMPARE(usage.read_only, std::nullopt);
    const ChatContextUsage queued =
        awaitTask(client.chatContext(session, kManagerRoom, kManager, ContextAction::Compact));
    QCOMPARE(queued.status, QString("queued"));
    QVERIFY(queued.pending());
    const ChatContextUsage ready =
        awaitTask(client.chatContext(session, kManagerRoom, kManager, ContextAction::Cancel));
    QCOMPARE(ready.status, QString("ready"));
    QCOMPARE(awaitTask(client.chatContext(session, kManagerRoom, kManager)).status,
             QString("ready"));
}

void APIClientInputsIntegrationTests::demoTicketPassesTheChecks() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    QCOMPARE(awaitTask(client.secureInput(session, kTicket)).status,
             SecureInputTicket::Status::Pending);
}

void APIClientInputsIntegrationTests::readSealAndSubmitATicket() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    const SecureInputTicket ticket = awaitTask(client.secureInput(session, kTicket));
    QCOMPARE(ticket.status, SecureInputTicket::Status::Pending);
    QCOMPARE(ticket.recipient, session.userID());
    // The credential is given to seal() only; the submission receives the envelope made from it.
    // The current time is passed in as milliseconds since the epoch.
    const SecureInputEnvelope sealed =
        ticket.seal("sk-demo-credential", QDateTime::currentMSecsSinceEpoch());
    const SecureInputTicket saved = awaitTask(client.submitSecureInput(session, kTicket, sealed));
    QCOMPARE(saved.status, SecureInputTicket::Status::Saved);
    // A handled ticket cannot be answered again; the refusal shows only the status's phrase.
    try {
        awaitTask(client.cancelSecureInput(session, kTicket));
        QFAIL("a saved ticket was cancelled");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 409);
        QCOMPARE(error.serverText(), standardReasonPhrase(409));
    }
}

void APIClientInputsIntegrationTests::cancelATicket() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    const SecureInputTicket cancelled = awaitTask(client.cancelSecureInput(session, kTicket));
    QCOMPARE(cancelled.status, SecureInputTicket::Status::Cancelled);
    // Reads the ticket again, so the cancelled status is shown to be stored and not only returned
    // once.
    QCOMPARE(awaitTask(client.secureInput(session, kTicket)).status,
             SecureInputTicket::Status::Cancelled);
}

void APIClientInputsIntegrationTests::deploySquad() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    const QUuid request = QUuid::createUuid();
    const QString event =
        awaitTask(client.deploySquad(session, kManagerRoom, kManager, "组建前端小队", request));
    QVERIFY(event.startsWith(u'$'));
    // The same request id is the same transaction: the server answers with the same event.
    QCOMPARE(
        awaitTask(client.deploySquad(session, kManagerRoom, kManager, "组建前端小队", request)),
        event);
    // Fetches the event back from the room, to check the content that was stored and not just the
    // returned id.
    const MatrixEvent sent = awaitTask(client.originalMessage(session, kManagerRoom, event));
    QCOMPARE(sent.content.value("body").string(), std::optional<QString>("组建前端小队"));
    // Named so that the value outlives the pointer that object() returns.
    const JSONValue mentionValue = sent.content.value("m.mentions");
    const JSONObject* mentions = mentionValue.object();
    QVERIFY(mentions);
    // The Manager is the only one mentioned, and user_ids is a list even for a single user.
    QCOMPARE(mentions->value("user_ids"), JSONValue(JSONArray{kManager}));
    try {
        // This room is not the Manager's, so the call must fail with 403. A new request id keeps
        // it from being taken for a repeat of the deployment above.
        awaitTask(client.deploySquad(session, "!task-login:orvanta.local", kManager, "x",
                                     QUuid::createUuid()));
        QFAIL("a deployment outside the Manager's room was sent");
    } catch (const APIError& error) {
        QCOMPARE(error.status(), 403);
    }
}

QTEST_GUILESS_MAIN(APIClientInputsIntegrationTests)
