/*
 * Checks APIClient's Matrix calls against a running test deployment. Each test starts its own
 * deployment and client, signs in and passes the session to every later call. awaitTask finishes
 * one call before the next begins, so the server sees them in the order written. Tests that look
 * for new events depend on the next_batch token: taken before an action, it makes a later sync
 * report what happened since.
 */
#include "MatrixIntegrationTests.h"

#include "Network/APIClient.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QSet>
#include <QTest>
#include <QUuid>

// The Matrix calls against the real test deployment over loopback.

namespace {

// A failed login throws and so ends the calling test. The deployment must stay alive as long as
// the session is used.
AccountSession signIn(APIClient& client, const TestDeployment& deployment) {
    const ServerAddress address(deployment.address());
    return awaitTask(client.loginHuman(address, address, "zhangwei", "zhangwei-demo"));
}

// Gives a new id at each call, so separate sends are not taken for retries; a test that wants a
// retry must keep the value.
QString freshTransaction() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

//! The joined room's timeline events of one sync reply.
QList<MatrixEvent> timeline(const SyncResponse& reply, const QString& room) {
    // Each level of the reply is optional, and a room without news may be absent, so all these
    // cases read as an empty timeline.
    if (!reply.rooms || !reply.rooms->join || !reply.rooms->join->contains(room))
        return {};
    const auto& joined = reply.rooms->join->value(room);
    return joined.timeline ? joined.timeline->events.value_or(QList<MatrixEvent>())
                           : QList<MatrixEvent>();
}

// The result points into the list's storage and holds only as long as that does; it is null when
// no event has the id.
const MatrixEvent* findEvent(const QList<MatrixEvent>& events, const QString& id) {
    for (const auto& event : events) {
        if (event.event_id == id)
            return &event;
    }
    return nullptr;
}

} // namespace

void MatrixIntegrationTests::syncRoundTrip() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    const SyncResponse first = awaitTask(client.syncUpdates(session, std::nullopt, true));
    QVERIFY(!first.next_batch.isEmpty());
    const QStringList joined = awaitTask(client.joinedRooms(session));
    QVERIFY(!joined.isEmpty());
    // Compared as sets because the two calls need not list the rooms in the same order.
    QCOMPARE(QSet<QString>(first.rooms->join->keyBegin(), first.rooms->join->keyEnd()),
             QSet<QString>(joined.cbegin(), joined.cend()));
    // Nothing new: a catch-up sync from the token comes back at once with no timeline events.
    const SyncResponse again = awaitTask(client.syncUpdates(session, first.next_batch, false));
    for (const QString& room : joined)
        QVERIFY(timeline(again, room).isEmpty());
    const auto state = awaitTask(client.roomState(session, joined.first()));
    // Every Matrix room begins with a create event, so its presence shows that real state was
    // returned.
    QVERIFY(std::any_of(state.cbegin(), state.cend(), [](const MatrixEvent& event) {
        return event.type == QStringLiteral("m.room.create");
    }));
}

void MatrixIntegrationTests::sendEchoesTheTransactionID() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    // Taken before the send, so that its token makes the next sync include the new message.
    const SyncResponse first = awaitTask(client.syncUpdates(session, std::nullopt, true));
    const QString room = awaitTask(client.joinedRooms(session)).first();
    const QString transaction = freshTransaction();
    const QString eventID = awaitTask(client.send(session, room, "集成测试消息", transaction));
    // A retry under the same transaction id is the same event.
    QCOMPARE(awaitTask(client.send(session, room, "集成测试消息", transaction)), eventID);
    const SyncResponse next = awaitTask(client.syncUpdates(session, first.next_batch, true));
    const MatrixEvent* echo = findEvent(timeline(next, room), eventID);
    QVERIFY(echo);
    QVERIFY(echo->confirmsSend(transaction, room, session.userID(), false));
    QCOMPARE(echo->content.value("body").string(), std::optional<QString>("集成测试消息"));
}

void MatrixIntegrationTests::redactRemovesTheContent() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    const QString room = awaitTask(client.joinedRooms(session)).first();
    const QString eventID = awaitTask(client.send(session, room, "马上撤回", freshTransaction()));
    // Falls between the send and the redaction, so the sync from its token starts after the
    // message and shows the redaction as news.
    const SyncResponse before = awaitTask(client.syncUpdates(session, std::nullopt, false));
    awaitTask(client.redact(session, room, eventID, freshTransaction()));
    const SyncResponse after = awaitTask(client.syncUpdates(session, before.next_batch, true));
    const auto events = timeline(after, room);
    QVERIFY(std::any_of(events.cbegin(), events.cend(), [&eventID](const MatrixEvent& event) {
        return event.type == QStringLiteral("m.room.redaction") && event.redacts == eventID;
    }));
}

void MatrixIntegrationTests::historyPages() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    // The history is compared as a whole, so the test fills a direct room of its own and avoids
    // rooms with demo messages.
    const QString room = awaitTask(client.createDirectRoom(session, "@lina:orvanta.local"));
    QStringList sent;
    for (int i = 0; i < 55; ++i) {
        // Kept newest first, since messages() walks back from the token: after the loop number 54
        // leads and number 0 ends the list.
        sent.prepend(QStringLiteral("第 %1 条").arg(i));
        awaitTask(client.send(session, room, sent.first(), freshTransaction()));
    }
    const SyncResponse now = awaitTask(client.syncUpdates(session, std::nullopt, false));
    QStringList read;
    std::optional<QString> from = now.next_batch;
    int pages = 0;
    while (from) {
        const MessagePage page = awaitTask(client.messages(session, room, *from));
        for (const auto& event : page.chunk.value_or(QList<MatrixEvent>())) {
            if (event.type == QStringLiteral("m.room.message"))
                read.append(event.content.value("body").string().value_or(QString()));
        }
        // Each page's end token starts the next, older page; a page without one ends the loop.
        from = page.end;
        ++pages;
    }
    QCOMPARE(read, sent);
    // At least two pages prove that a token returned by messages() was followed, not just the one
    // from sync.
    QVERIFY(pages >= 2);
}

void MatrixIntegrationTests::searchFindsASentMessage() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    const QString room = awaitTask(client.joinedRooms(session)).first();
    const QString eventID =
        awaitTask(client.send(session, room, "请检索独角鲸报告", freshTransaction()));
    // The term stands inside a longer text without spaces, so a search by whole words split at
    // spaces would miss it.
    const auto page = awaitTask(client.searchMessages(session, room, "独角鲸", std::nullopt));
    QVERIFY(findEvent(page.events, eventID));
    for (const auto& hit : page.events)
        QCOMPARE(hit.room_id, std::optional(room));
}

void MatrixIntegrationTests::mediaRoundTrip() {
    TestDeployment deployment;
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    QByteArray data(1024 * 1024, '\0');
    // Steps through all 256 byte values, as 7 is odd, and wraps on the way: index 37 gives 259,
    // stored as 3. Zero bytes and non-text bytes must survive the trip.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    QList<int> progress;
    const QString uri =
        awaitTask(client.upload(session, "设计稿.png", data, "image/png",
                                [&progress](int percent) { progress.append(percent); }));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), 100);
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    const auto parts = APIClient::mediaParts(uri);
    QVERIFY(parts);
    QCOMPARE(awaitTask(client.download(session, uri)), data);
    // Asks for the older path directly, adding the two parts of the uri to it, and must get the
    // same bytes as download.
    QCOMPARE(awaitTask(client.mediaBytes(session, QStringList{"media", "v3", "download"} + *parts)),
             data);
    QVERIFY(!awaitTask(client.thumbnail(session, uri)).isEmpty());
}

void MatrixIntegrationTests::mediaFromAnOlderHomeserver() {
    TestDeployment deployment(QStringLiteral("demo.json"), {"--legacy-media"});
    APIClient client;
    const AccountSession session = signIn(client, deployment);
    const QByteArray data("\x89PNG 设计稿");
    const QString uri = awaitTask(client.upload(session, "设计稿.png", data, "image/png"));
    QCOMPARE(awaitTask(client.download(session, uri)), data);
    // With this deployment the thumbnail is the uploaded data itself, so it can be compared
    // exactly and not just for being non-empty.
    QCOMPARE(awaitTask(client.thumbnail(session, uri)), data);
    const WorkspaceFile file{"设计稿.png", WorkspaceFile::Matrix{uri}, {}, {}, false, {}};
    QCOMPARE(awaitTask(client.data(session, file)), data);
    const auto copy = awaitTask(client.localFile(session, file));
    QCOMPARE(copy->size(), qint64(data.size()));
    // Unknown media: the older path's own answer is the call's.
    const QString missing = "mxc://" + APIClient::mediaParts(uri).value().first() + "/none";
    try {
        awaitTask(client.download(session, missing));
        // Reached only when the download returns normally.
        QFAIL("unknown media must fail");
    } catch (const APIError& error) {
        // APIError carries the server's HTTP status, so this also shows that an answer arrived and
        // the connection did not fail.
        QCOMPARE(error.status(), 404);
    }
}

QTEST_GUILESS_MAIN(MatrixIntegrationTests)
