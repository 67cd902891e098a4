/*
 * Checks which items the store's inbox lists, in what order and with which ids, and which rooms
 * belong to a team. Most inbox tests start an in-process HTTP server with canned replies, refresh
 * a signed-in store from it, then put hand-built Matrix rooms straight into the store. Work items
 * thus come from the controller's attention list, while questions, approvals, reminders and
 * mentions come from the room events. The expected ids are spelled out in full, so the fixture
 * ids, timestamps and list positions all matter.
 */
#include "AppStoreInboxTests.h"

#include "LoopbackServer.h"
#include "MatrixTestSession.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"
#include "TestSupport.h"

#include <QTest>

namespace {

using namespace rooms;

// Room ids end up inside event ids too: busyRoom appends them, giving for example "$at!b:h".
const QString kNewer = QStringLiteral("!a:h");
const QString kOlder = QStringLiteral("!b:h");

//! A minute before the test clock's start, so no request has expired.
constexpr qint64 kAsked = 1'700'000'000'000 - 60'000;

// The runtime, context and request ids reappear, in that order, at the end of the expected item id
// "approval/!a:h/@agent:h/zudar/ctx-1/req-1".
const char* kApproval = R"({"msgtype": "m.text", "body": "需要批准",
    "org.orvanta.approval": {"version": 1, "status": "pending", "runtime": "zudar",
        "request_id": "req-1", "context_id": "ctx-1", "tool_name": "shell"}})";

// Of the ids in this block, the expected item id uses confirmation_id, "ask-1", and neither the
// run id nor the question id.
const char* kQuestion = R"({"msgtype": "m.text", "body": "请回答",
    "org.orvanta.run": {"version": "1", "run_id": "run-q", "blocks": [
        {"type": "confirmation", "confirmation_id": "ask-1", "status": "pending",
         "questions": [{"id": "q1", "question": "用哪个？",
                        "options": [{"id": "a", "label": "甲"}, {"id": "b", "label": "乙"}]}]}]}})";

// The title and the first line of the body form the expected item title; the text after the blank
// line must not show up there.
const char* kReminder = R"({"msgtype": "m.text", "body": "该写日报了\n\n细节",
    "org.orvanta.assistant_reminder": {"recipient": "@me:h", "title": "日报"}})";

const char* kMention = R"({"msgtype": "m.text", "body": "@me 看一下",
    "m.mentions": {"user_ids": ["@me:h"]}})";

// The content must be a JSON object, since the decoded result is dereferenced without a check. It
// replaces whatever content message() set.
MatrixEvent agentEvent(const QString& room, const QString& id, const char* content, qint64 ts) {
    MatrixEvent event = message(id, ts, kAgent);
    event.room_id = room;
    event.content = *JSONValue::decode(content).object();
    return event;
}

//! A room with one unread reminder and `highlights` unread mentions, its newest message at `ts`.
ChatRoom busyRoom(const QString& id, const QString& name, qint64 ts, qint64 highlights) {
    // The reminder is 2 ms older than the mention, which makes the mention the newest message, at
    // exactly `ts`.
    ChatRoom chat = room(
        {agentEvent(id, "$rem" + id, kReminder, ts - 2), agentEvent(id, "$at" + id, kMention, ts)},
        std::nullopt, 2);
    chat.id = id;
    chat.name = name;
    // Set apart from the events: the room holds one mention event however large this number is, so
    // a test can tell a count taken from here from one made by counting messages.
    chat.highlights = highlights;
    return chat;
}

//! The newer room also holds a pending question and approval of its agent.
MatrixState twoRooms() {
    ChatRoom newer = busyRoom(kNewer, QStringLiteral("研发"), kAsked + 10, 2);
    // Both requests are older than the room's reminder (kAsked + 8) and mention (kAsked + 10), yet
    // the inbox is expected to list them first.
    newer.ingest({agentEvent(kNewer, "$approval", kApproval, kAsked),
                  agentEvent(kNewer, "$question", kQuestion, kAsked + 1)});
    MatrixState state;
    state.rooms.insert(newer.id, newer);
    // Ten minutes before kAsked, so everything in this room is older than everything in the other
    // one.
    const ChatRoom older = busyRoom(kOlder, QStringLiteral("运营"), kAsked - 600'000, 1);
    state.rooms.insert(older.id, older);
    return state;
}

//! A controller whose one project lists `attention`; the worker is the rooms' agent.
struct Controller {
    // Declared before the server because the handler reads it: it is set before the server starts
    // and outlives it. The handler also captures `this`, so a Controller must stay where it was
    // built.
    QByteArray attention;
    LoopbackServer server;
    explicit Controller(QByteArray items)
        : attention(std::move(items)), server([this](const RecordedRequest& request) {
              // Built anew for each request, so a reply carries the attention list as it is at
              // that moment.
              const QMap<QByteArray, QByteArray> bodies{
                  {"/api/v1/me", R"({"name": "me", "permissionLevel": 1})"},
                  {"/api/v1/teams", R"({"teams": []})"},
                  {"/api/v1/managers", R"({"managers": []})"},
                  {"/api/v1/workers",
                   R"({"workers": [{"name": "worker", "matrixUserID": "@agent:h"}]})"},
                  {"/api/v1/tasks", R"({"tasks": [], "complete": true})"},
                  {"/api/v1/projects",
                   R"({"projects": [{"project_id": "P", "title": "P", "status": "active",
                                     "team_id": "dev"}]})"},
                  {"/api/v1/projects/P/workflow",
                   R"({"project_id": "P", "title": "P", "status": "active", "team_id": "dev",
                       "nodes": []})"},
                  {"/api/v1/projects/P/attention", R"({"items": [)" + attention + "]}"},
                  {"/api/v1/task-rooms/archived", R"({"rooms": []})"},
              };
              // A path that is not in the table gets a 404 with a JSON error, so a resource the
              // store newly asks for needs an entry here.
              const auto body = bodies.constFind(request.path());
              return body == bodies.cend() ? CannedReply{404, {}, R"({"error": "none"})"}
                                           : CannedReply{200, {}, *body};
          }) {}
};

// `members` is spliced in before the closing brace, so it must be empty or start with a comma. An
// empty one gives an item that names neither room nor event.
QByteArray attentionItem(const QByteArray& members) {
    return R"({"task_id": "T-1", "task_title": "t", "kind": "review", "question": "请审阅",
               "resolved": false)" +
           members + "}";
}

//! A signed-in store refreshed from `controller`, then holding `state`.
struct InboxStore {
    // Must precede the store, whose session needs the server's address. Members go in reverse
    // order, so the server also outlasts the store.
    Controller controller;
    TestStore store;
    InboxStore(QByteArray attention, MatrixState state)
        : controller(std::move(attention)), store(loopbackSession(controller.server.address())) {
        // The refresh must finish first: it brings the worker and the attention list over HTTP.
        // The rooms are then set directly, with no sync involved.
        awaitTask(store->refresh());
        store->setMatrix(std::move(state));
    }
};

// Keeps the order of the items, so one comparison checks both membership and sorting.
QStringList ids(const QList<InboxItem>& items) {
    QStringList result;
    for (const InboxItem& item : items)
        result.append(item.id);
    return result;
}

} // namespace

void AppStoreInboxTests::signedOutIsEmpty() {
    TestStore store(std::nullopt);
    store->setWorkers({agent()});
    store->setMatrix(twoRooms());
    // The rooms are there even when signed out, so the empty inbox below is not just for want of
    // data.
    QVERIFY(!store->rooms().isEmpty());
    QVERIFY(store->inboxItems().isEmpty());
}

void AppStoreInboxTests::itemsInOrder() {
    // The two entries differ in how they can be identified. The first names an event, so its id
    // ends in "$at!b:h"; the second does not, so its id ends in its kind and its zero-based
    // position, "review/1".
    InboxStore inbox(attentionItem(R"(, "room_id": "!b:h", "event_id": "$at!b:h")") + ',' +
                         attentionItem(R"(, "room_id": "!a:h")"),
                     twoRooms());
    const auto items = inbox.store->inboxItems();
    // All of the newer room's items come before the older room's, and work items come last,
    // although the first of them belongs to the older room.
    QCOMPARE(ids(items), (QStringList{
                             "question/!a:h/@agent:h/ask-1",
                             "approval/!a:h/@agent:h/zudar/ctx-1/req-1",
                             "reminder/$rem!a:h",
                             "mention/!a:h",
                             "reminder/$rem!b:h",
                             "mention/!b:h",
                             "work/dev/P/T-1/$at!b:h",
                             "work/dev/P/T-1/review/1",
                         }));
    // Half an hour after the question's own timestamp: 1'699'999'940'001 + 1'800'000 =
    // 1'700'001'740'001.
    QCOMPARE(items.at(0).deadline, kAsked + 1 + 1'800'000);
    QCOMPARE(items.at(2).title, QStringLiteral("日报 · 该写日报了"));
    QCOMPARE(items.at(3).title, QStringLiteral("@我 · 研发 · 2 条"));
    // Two, from the room's highlights, although only one mention event is in the room. The item
    // still points at that event.
    QCOMPARE(items.at(3).count, 2);
    QCOMPARE(items.at(3).event, QStringLiteral("$at!a:h"));
    QCOMPARE(items.at(6).room, kOlder);
}

void AppStoreInboxTests::hiddenRooms_data() {
    QTest::addColumn<QString>("hiding");
    QTest::newRow("encrypted") << "encrypted";
    QTest::newRow("read-only") << "read-only";
    QTest::newRow("another admin's leader room") << "leader room";
}

// Each row hides the older room in a different way, and the same four items of the newer room must
// remain.
void AppStoreInboxTests::hiddenRooms() {
    QFETCH(QString, hiding);
    MatrixState state = twoRooms();
    // Encryption is part of the room itself, so it is set before the state is handed to the store.
    // The other two ways go through store setters afterwards.
    if (hiding == u"encrypted")
        state.rooms.find(kOlder)->encrypted = true;
    // The attention entry names the older room as well, so the test also shows that hiding a room
    // drops its work item.
    InboxStore inbox(attentionItem(R"(, "room_id": "!b:h", "event_id": "$at!b:h")"), state);
    if (hiding == u"read-only")
        inbox.store->setReadOnly({kOlder});
    if (hiding == u"leader room") {
        Team team;
        team.name = QStringLiteral("ops");
        team.leaderDMRoomID = kOlder;
        team.admin = Team::Admin{QStringLiteral("someone"), QStringLiteral("@someone:h")};
        inbox.store->setTeams({team});
    }
    const QStringList shown = ids(inbox.store->inboxItems());
    QCOMPARE(shown, (QStringList{"question/!a:h/@agent:h/ask-1",
                                 "approval/!a:h/@agent:h/zudar/ctx-1/req-1", "reminder/$rem!a:h",
                                 "mention/!a:h"}));
}

// Entry 0 names a room the store does not hold and entry 1 names none, so both are left out.
// Entries 2 and 3 keep those numbers in their ids instead of being renumbered from 0.
void AppStoreInboxTests::workPositionsCountSkippedEntries() {
    InboxStore inbox(attentionItem(R"(, "room_id": "!elsewhere:h")") + ',' + attentionItem("") +
                         ',' + attentionItem(R"(, "room_id": "!a:h")") + ',' +
                         attentionItem(R"(, "room_id": "!a:h", "expires_at": 5000)"),
                     twoRooms());
    QList<InboxItem> work = inbox.store->inboxItems();
    work.removeIf([](const InboxItem& item) { return item.kind != InboxItem::Kind::Work; });
    QCOMPARE(ids(work), (QStringList{"work/dev/P/T-1/review/2", "work/dev/P/T-1/review/3"}));
    QCOMPARE(work.at(0).deadline, std::nullopt);
    // The entry's expires_at is passed on unchanged, while the entry without one has no deadline
    // at all.
    QCOMPARE(work.at(1).deadline, 5000);
}

// The expected lists are in sorted order, to match the sort in the test. The leader room appears
// only when the profile is loaded and the user is the team's administrator.
void AppStoreInboxTests::teamRoomIDs_data() {
    QTest::addColumn<bool>("signedInProfile");
    QTest::addColumn<QString>("admin");
    QTest::addColumn<bool>("ownRooms");
    QTest::addColumn<QStringList>("rooms");

    QTest::newRow("administrator")
        << true << kMe << true << QStringList{"!leader:h", "!t1:h", "!team:h"};
    QTest::newRow("member") << true << "@other:h" << true << QStringList{"!t1:h", "!team:h"};
    QTest::newRow("administrator before the profile loads")
        << false << kMe << true << QStringList{"!t1:h", "!team:h"};
    // Even an administrator gets just the task's room here, because the team has neither a team
    // room nor a leader room set.
    QTest::newRow("team without rooms of its own") << true << kMe << false << QStringList{"!t1:h"};
}

void AppStoreInboxTests::teamRoomIDs() {
    QFETCH(bool, signedInProfile);
    QFETCH(QString, admin);
    QFETCH(bool, ownRooms);
    QFETCH(QStringList, rooms);

    TestStore store(sessionFor(kMe));
    // Without this the store has a session but no profile, as before the first refresh.
    if (signedInProfile) {
        Profile profile;
        profile.name = QStringLiteral("me");
        profile.permissionLevel = 2;
        store->setProfile(profile);
    }
    const auto task = [](QString id, std::optional<QString> team, std::optional<QString> room) {
        BoardTask board;
        board.id = std::move(id);
        board.teamID = std::move(team);
        board.roomID = std::move(room);
        return board;
    };
    // Only the first task adds a room for "dev": the second has no room, the third belongs to
    // another team and the fourth to none.
    store->setTasks({task("dev/P/1", "dev", "!t1:h"), task("dev/P/2", "dev", std::nullopt),
                     task("ops/P/3", "ops", "!ops:h"), task("/P/4", std::nullopt, "!loose:h")});
    Team team;
    team.name = QStringLiteral("dev");
    // The administrator's name is left empty, so only the Matrix user id can identify them.
    team.admin = Team::Admin{std::nullopt, admin};
    if (ownRooms) {
        team.teamRoomID = QStringLiteral("!team:h");
        team.leaderDMRoomID = QStringLiteral("!leader:h");
    }
    // Sorted so that the comparison does not depend on the order in which the ids come back.
    QStringList found = store->teamRoomIDs(team).values();
    found.sort();
    QCOMPARE(found, rooms);
}

// Runs without a GUI but still with an event loop, which the HTTP replies need.
QTEST_GUILESS_MAIN(AppStoreInboxTests)
