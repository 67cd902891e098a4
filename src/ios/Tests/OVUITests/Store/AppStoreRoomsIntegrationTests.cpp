/*
 * Runs an AppStore against a TestDeployment and checks what the store holds after archiving,
 * inviting, paging, searching, answering requests and a scripted agent run. Each test builds its
 * own deployment and store and signs in as zhangwei; where rooms must arrive, it lets a sync bring
 * them in, either once through syncedOnce or in the background through SyncRun. The store's
 * actions are tasks, so awaitTask waits for one to end, while what arrives by sync is polled with
 * a timeout. Tests that need history or agent requests start from roomsFixture, the others from
 * the plain demo.
 */
#include "AppStoreRoomsIntegrationTests.h"

#include "Conversation/ConversationRow.h"
#include "Support/FixtureSupport.h"
#include "Support/StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("@zhangwei:orvanta.local");
const QString kTaskRoom = QStringLiteral("!task-login:orvanta.local");
const QString kForeignRoom = QStringLiteral("!manager-lina:orvanta.local");
const QString kManagerRoom = QStringLiteral("!manager-zhangwei:orvanta.local");
const QString kHistoryRoom = QStringLiteral("!history:orvanta.local");
// Builds the room and also serves as the expected count. The literals $h100, $h101, $h160 and the
// 60 unread below assume 160, so they change together with it.
constexpr int kHistoryLength = 160;
// In milliseconds, so a condition that does not come true fails after 20 seconds.
constexpr int kWait = 20000;

bool signIn(AppStore& store, const TestDeployment& deployment) {
    return signInAs(store, deployment, "zhangwei");
}

//! The demo with two changes the room tests need: zhangwei manages (permission level 1), so the
//! store loads the Managers and their requests count as agent requests; and a room of 160
//! messages from lina whose fully-read marker for zhangwei lies beyond the synced part.
QString roomsFixture(const QTemporaryDir& folder) {
    // Tests declare the folder before the deployment, so it is deleted only after the deployment
    // has gone.
    return fixtures::demoVariant(folder, QStringLiteral("rooms.json"), [](JSONObject& fixture) {
        fixtures::letManage(fixture, kUser);
        fixtures::addHistoryRoom(fixture, kHistoryRoom, QStringLiteral("@lina:orvanta.local"),
                                 kUser, kHistoryLength);
        // A copy, so the edits below reach the fixture only through the insert at the end. It has
        // to be taken after addHistoryRoom, or the insert would drop the added room.
        JSONArray rooms = *fixture.value("rooms").array();
        // The demo's own open requests would stand beside the ones these tests ask for.
        for (JSONValue& room : rooms) {
            JSONObject shown = *room.object();
            JSONArray timeline;
            for (const JSONValue& event : *shown.value("timeline").array()) {
                // An event without an id gives an empty string, matches neither request and is
                // kept.
                const QString id = event.object()->value("id").string().value_or(QString());
                if (id != "$ldm-approval" && id != "$ldm-question")
                    timeline.append(event);
            }
            shown.insert("timeline", timeline);
            room = shown;
        }
        JSONObject history = *rooms.last().object();
        // With 160 messages and the marker on $h100, $h101 to $h160 stay unread, which is the 60
        // the paging test expects.
        history.insert("read_markers",
                       JSONObject{{kUser, JSONObject{{"fully_read", "$h100"}, {"read", "$h100"}}}});
        rooms.last() = history;
        fixture.insert("rooms", rooms);
    });
}

// Gives null while the room is not in the store. The pointer leads into the store's own state, so
// tests look the room up again after an action that changes it.
const ChatRoom* roomIn(const AppStore& store, const QString& id) {
    const auto found = store.matrix().rooms.constFind(id);
    return found == store.matrix().rooms.constEnd() ? nullptr : &*found;
}

//! Signed in and synced once, with the history room loaded.
bool syncedOnce(AppStore& store, const TestDeployment& deployment) {
    if (!signIn(store, deployment))
        return false;
    std::stop_source stop;
    auto run = store.syncContinuously(*store.session(), stop.get_token());
    const bool synced =
        QTest::qWaitFor([&] { return roomIn(store, kHistoryRoom) != nullptr; }, kWait);
    // Ends the sync after a timeout too, and waits for it to finish while stop and store are still
    // alive. From here on nothing arrives by sync, so callers can compare exact events and counts.
    stop.request_stop();
    awaitTask(std::move(run));
    return synced;
}

//! lina invites the account into a room it has never seen.
void inviteFromLina(const TestDeployment& deployment) {
    injectInvite(deployment, kForeignRoom, "@lina:orvanta.local", kUser);
}

} // namespace

void AppStoreRoomsIntegrationTests::archivesAndRestoresATaskRoom() {
    TestDeployment deployment("demo.json", {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    const auto listed = [&store] {
        return std::any_of(
            store->archived().cbegin(), store->archived().cend(),
            [](const ArchivedRoomList::Room& room) { return room.room_id == kTaskRoom; });
    };
    awaitTask(store->mutate(kTaskRoom, "任务：实现登录页面", RoomAction::Archive));
    QVERIFY(store->readOnly().contains(kTaskRoom));
    QVERIFY(listed());
    // Asks the server as well, since the two checks above read only what the store holds.
    QVERIFY(awaitTask(store->api().archiveStatus(*store->session(), kTaskRoom)).archived);
    awaitTask(store->mutate(kTaskRoom, "任务：实现登录页面", RoomAction::Unarchive));
    QVERIFY(!store->readOnly().contains(kTaskRoom));
    QVERIFY(!listed());
    QVERIFY(!awaitTask(store->api().archiveStatus(*store->session(), kTaskRoom)).archived);
}

void AppStoreRoomsIntegrationTests::acceptsAnInvitation() {
    TestDeployment deployment("demo.json", {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    SyncRun run(*store.store);
    // A batch token shows that a first sync has been answered, so the invitation has to arrive
    // through a later, incremental one.
    QTRY_VERIFY_WITH_TIMEOUT(store->matrix().nextBatch.has_value(), kWait);
    inviteFromLina(deployment);
    QTRY_VERIFY_WITH_TIMEOUT(store->matrix().invites.contains(kForeignRoom), kWait);
    awaitTask(store->respondToInvite(kForeignRoom, true));
    QVERIFY(store->inviteErrors().isEmpty());
    QVERIFY(store->matrix().rooms.contains(kForeignRoom));
    QVERIFY(!store->matrix().invites.contains(kForeignRoom));
    // Accepting also opens the room: one entry on the path, leading to it.
    QCOMPARE(store->path().size(), 1);
    QCOMPARE(store->path().first().destination()->id, kForeignRoom);
}

void AppStoreRoomsIntegrationTests::opensAtTheMarkerPagesBackAndMarksRead() {
    QTemporaryDir folder;
    TestDeployment deployment(roomsFixture(folder), {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(syncedOnce(*store.store, deployment));
    const ChatRoom* synced = roomIn(*store.store, kHistoryRoom);
    // The marked message must lie outside the synced part, or finding the position would need no
    // paging.
    QVERIFY(!synced->events().contains("$h100"));
    QCOMPARE(synced->unread, 60);
    // Neither an event to show nor the latest mention is asked for, so the marker decides; $h100
    // is read, hence the divider at $h101.
    const RoomDestination destination{kHistoryRoom, "长历史", {}, {}, {}, false};
    QCOMPARE(awaitTask(store->readPosition(destination)), ReadPosition::divider("$h101"));
    // Three pages back from the synced part reach the first message.
    QVERIFY(awaitTask(store->olderMessages(kHistoryRoom, QStringLiteral("$h5"))));
    // The page that brings $h5 also brings $h1 to $h4, so all 160 messages are loaded and no token
    // is left.
    const ChatRoom* paged = roomIn(*store.store, kHistoryRoom);
    QCOMPARE(paged->messages().size(), kHistoryLength);
    QVERIFY(paged->historyExhausted);
    QVERIFY(!paged->previousBatch);
    awaitTask(store->markRead(kHistoryRoom, "$h160"));
    QCOMPARE(roomIn(*store.store, kHistoryRoom)->fullyRead, std::optional<QString>("$h160"));
    QCOMPARE(roomIn(*store.store, kHistoryRoom)->unread, 0);
    // Another device of the same person sees the room read.
    TestStore other(std::nullopt);
    // This store shares nothing with the first, so its marker and count must have come from the
    // server.
    QVERIFY(syncedOnce(*other.store, deployment));
    QCOMPARE(roomIn(*other.store, kHistoryRoom)->fullyRead, std::optional<QString>("$h160"));
    QCOMPARE(roomIn(*other.store, kHistoryRoom)->unread, 0);
}

void AppStoreRoomsIntegrationTests::searchesPageByPage() {
    QTemporaryDir folder;
    TestDeployment deployment(roomsFixture(folder), {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(syncedOnce(*store.store, deployment));
    AppStore::SearchPage page;
    int pages = 0;
    do {
        // Hands back the token and the hits of the page before, so page.events grows over the
        // calls; the first call passes neither.
        page = awaitTask(store->searchMessages(kHistoryRoom, "记录", page.next, page.events));
        ++pages;
    } while (page.next && pages < 10);
    // The limit of ten stops a token that does not end; a complete search takes four pages for the
    // 160 hits.
    QCOMPARE(pages, 4);
    // Repeated hits collapse in the set, so 160 entries mean 160 different ids.
    QSet<QString> found;
    for (const MatrixEvent& event : page.events)
        found.insert(event.event_id.value_or(QString()));
    QCOMPARE(found.size(), kHistoryLength);
    QVERIFY(found.contains("$h1") && found.contains("$h160"));
}

void AppStoreRoomsIntegrationTests::declinesAnInvitation() {
    TestDeployment deployment("demo.json", {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    {
        // The block bounds the sync's life: it has gone before the joined rooms are asked for and
        // the second store signs in.
        SyncRun run(*store.store);
        QTRY_VERIFY_WITH_TIMEOUT(store->matrix().nextBatch.has_value(), kWait);
        inviteFromLina(deployment);
        QTRY_VERIFY_WITH_TIMEOUT(store->matrix().invites.contains(kForeignRoom), kWait);
        awaitTask(store->respondToInvite(kForeignRoom, false));
        QVERIFY(store->inviteErrors().isEmpty());
        QVERIFY(store->respondingToInvites().isEmpty());
        QVERIFY(!store->matrix().invites.contains(kForeignRoom));
        QVERIFY(!store->matrix().rooms.contains(kForeignRoom));
        QVERIFY(store->path().isEmpty());
    }
    QVERIFY(!awaitTask(store->api().joinedRooms(*store->session())).contains(kForeignRoom));
    // A fresh sign-in no longer sees the invitation.
    TestStore other(std::nullopt);
    QVERIFY(signIn(*other.store, deployment));
    SyncRun run(*other.store);
    // Without this wait the check below would pass before the first sync had brought anything.
    QTRY_VERIFY_WITH_TIMEOUT(other->matrix().nextBatch.has_value(), kWait);
    QVERIFY(!other->matrix().invites.contains(kForeignRoom));
}

void AppStoreRoomsIntegrationTests::answersAScriptedQuestionAndApproval() {
    QTemporaryDir folder;
    TestDeployment deployment(roomsFixture(folder), {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    // The managers come from this refresh, not from the sync, and are checked before the sync
    // starts.
    awaitTask(store->refresh());
    QCOMPARE(store->managers().size(), 1);
    SyncRun run(*store.store);
    QTRY_VERIFY_WITH_TIMEOUT(store->matrix().rooms.contains(kManagerRoom), kWait);
    QVERIFY(awaitTask(store->send(kManagerRoom, "有个问题", std::nullopt, "txn-ask", {})));
    QTRY_COMPARE_WITH_TIMEOUT(store->questions().size(), 1, kWait);
    // A copy, because the list is already empty when the question's status is asked for below.
    const QuestionRequest question = store->questions().first();
    QVERIFY(awaitTask(store->answer(question, {{"q1", {"qwen"}}}, {}, "txn-answer")));
    // Questions and approvals share this set of submitted ids.
    QVERIFY(store->submittedApprovals().contains(question.id()));
    QTRY_VERIFY_WITH_TIMEOUT(store->questions().isEmpty(), kWait);
    QVERIFY(store->status(question) != DecisionStatus::Pending);

    QVERIFY(awaitTask(store->send(kManagerRoom, "请部署团队", std::nullopt, "txn-deploy", {})));
    QTRY_COMPARE_WITH_TIMEOUT(store->approvals().size(), 1, kWait);
    const Approval approval = store->approvals().first();
    QCOMPARE(approval.tool, QStringLiteral("deploy_squad"));
    QVERIFY(awaitTask(store->answer(approval, true, "txn-approve")));
    QVERIFY(store->submittedApprovals().contains(approval.id));
    // No wait here: once the answer is awaited the approval has to be off the list, whereas the
    // question above is given time to go.
    QVERIFY(store->approvals().isEmpty());
    QVERIFY(store->sendingDecisions().isEmpty());
    QVERIFY(!store->error());
}

void AppStoreRoomsIntegrationTests::aRepliedRunShowsOneProcess() {
    QTemporaryDir folder;
    TestDeployment deployment(roomsFixture(folder), {"--test-control"});
    TestStore store(std::nullopt);
    QVERIFY(signIn(*store.store, deployment));
    awaitTask(store->refresh());
    SyncRun run(*store.store);
    QTRY_VERIFY_WITH_TIMEOUT(store->matrix().rooms.contains(kManagerRoom), kWait);
    QVERIFY(awaitTask(store->send(kManagerRoom, "你好", std::nullopt, "txn-hello", {})));
    // The scripted run: progress with its steps, the reply, then the execution's end.
    const auto rowsOfTheRun = [&] {
        // Worked out from the current room state at each call, so polling sees new rows; the
        // default room covers an absent one.
        const QList<ConversationRow> rows = conversationRows(
            store->matrix().rooms.value(kManagerRoom, ChatRoom(kManagerRoom)), store->agentIDs());
        const auto trigger = std::find_if(rows.begin(), rows.end(), [](const ConversationRow& row) {
            return row.message.body == QStringLiteral("你好");
        });
        // Only rows after the greeting belong to this run; while the greeting is not there yet,
        // the result is empty.
        return trigger == rows.end() ? QList<ConversationRow>()
                                     : QList<ConversationRow>(trigger + 1, rows.end());
    };
    const auto replied = [&] {
        const QList<ConversationRow> rows = rowsOfTheRun();
        return std::any_of(rows.begin(), rows.end(), [](const ConversationRow& row) {
            return row.message.body.startsWith(QStringLiteral("已收到。"));
        });
    };
    // The reply comes before the execution's end, so waiting for the reply alone could count rows
    // that still change.
    QTRY_VERIFY_WITH_TIMEOUT(replied() && store->active(kManagerRoom).isEmpty(), kWait);
    int processes = 0;
    for (const ConversationRow& row : rowsOfTheRun()) {
        if (row.process) {
            ++processes;
            // The thinking and the one call, each once.
            QCOMPARE(row.process->steps.size(), 2);
        }
        // A process can hang on the row or in a segment of its message. Segments count only when
        // the row has none, so one process shown in both places is not counted twice.
        for (const RunSegment& segment : row.message.segments())
            if (segment.process && !row.process)
                ++processes;
    }
    QCOMPARE(processes, 1);
}

// Starts a core application without a GUI, whose event loop the awaited tasks and timed waits
// need.
QTEST_GUILESS_MAIN(AppStoreRoomsIntegrationTests)
