/*
 * Feeds Matrix events written as JSON into a new ChatRoom and checks the state left behind: who
 * may post, members and avatars, name, receipts, history cursors and edits. The text passes
 * through one decoding helper into the lists that ingest, ingestRoomState, prepend and
 * restoreOriginals take. No room outlives its test or data row, but within a test the steps build
 * on each other, so an expected access revision counts the changes of the earlier steps too.
 */
#include "Room/ChatRoom.h"
#include "RoomFixtures.h"
#include "JSON/JSONDecoding.h"

#include <QTest>

namespace {

QList<MatrixEvent> events(const char* json) {
    return eventsFrom(JSONValue::decode(json));
}

// Two joined users for the tests that need members. Only @a:x has a display name, so @b:x is
// listed under its own id; @z:x is left out on purpose and serves as the stranger.
const char* kMembers = R"([
  {"type": "m.room.member", "state_key": "@a:x", "content": {"membership": "join", "displayname": "阿"}},
  {"type": "m.room.member", "state_key": "@b:x", "content": {"membership": "join"}}])";

} // namespace

// Declared apart from the bodies: moc cannot read JSON raw strings inside a class body.
class ChatRoomTests : public QObject {
    Q_OBJECT

private slots:
    void canSendEvent_data();
    void canSendEvent();
    void encryptedRoomNeverPosts();
    void powerLevelsRaiseAccessRevisionOnChangeOnly();
    void membership();
    void batchMembersEqualOneByOne_data();
    void batchMembersEqualOneByOne();
    void nameAvatarAndMarker();
    void sessionAndReadReceipts();
    void roomStateRebuildsMembers();
    void prependMovesTheCursor_data();
    void prependMovesTheCursor();
    void prependOfAStalePageChangesNothing();
    void prependCursorSkipsEdits();
    void restoreOriginalsKeepsOnlyPendingFirstVersions();
};

// Each row is a power level content judged for one user of kMembers. A user may post when their
// level is at least the level that sending needs; a level that cannot be read refuses instead of
// counting as 0.
void ChatRoomTests::canSendEvent_data() {
    QTest::addColumn<QByteArray>("levels");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("no power levels") << QByteArray("{}") << "@b:x" << true;
    QTest::newRow("not a member") << QByteArray("{}") << "@z:x" << false;
    // The text "+50" reads as 50 and meets the needed 50 exactly, so equal levels are enough.
    QTest::newRow("user level as whole-number text")
        << QByteArray(R"({"users": {"@a:x": "+50"}, "events_default": 50})") << "@a:x" << true;
    // The needed level is 0, which even a missing level would reach, so the refusal can only come
    // from the unreadable " 50".
    QTest::newRow("user level text with space")
        << QByteArray(R"({"users": {"@a:x": " 50"}, "events_default": 0})") << "@a:x" << false;
    // Cut down to a whole number, 0.5 would be 0 and pass; the row holds the rule that a fraction
    // is no level at all.
    QTest::newRow("fractional users_default")
        << QByteArray(R"({"users_default": 0.5})") << "@b:x" << false;
    // The entry for m.room.message goes before events_default: 5 is below 10 and refused, though
    // it would pass against the default of 0.
    QTest::newRow("event level from events map")
        << QByteArray(
               R"({"events": {"m.room.message": 10}, "events_default": 0, "users": {"@a:x": 5}})")
        << "@a:x" << false;
    // The user has -1 and nothing states what sending needs. Taking the missing value as 0 gives
    // -1 < 0, a refusal.
    QTest::newRow("missing events_default counts as 0")
        << QByteArray(R"({"users_default": -1})") << "@b:x" << false;
    QTest::newRow("boolean level cannot be read")
        << QByteArray(R"({"events_default": true})") << "@b:x" << false;
    // The number lies above the 64-bit maximum of about 9.2e18. It must not be clamped or wrapped
    // into a level that happens to pass.
    QTest::newRow("level beyond 64 bits")
        << QByteArray(R"({"users": {"@a:x": "99999999999999999999"}})") << "@a:x" << false;
    // Both sides are text here, so events_default is read by the same rule as a user's level, and
    // -5 against -5 passes.
    QTest::newRow("negative text")
        << QByteArray(R"({"users": {"@a:x": "-5"}, "events_default": "-5"})") << "@a:x" << true;
}

void ChatRoomTests::canSendEvent() {
    QFETCH(QByteArray, levels);
    QFETCH(QString, user);
    QFETCH(bool, allowed);
    ChatRoom room("!r:x");
    room.ingest(events(kMembers));
    // The levels are set directly, past ingest, so the row tests only how canPostMessage reads
    // them. The row has to be a JSON object, as the result is dereferenced.
    room.powerLevels = *JSONValue::decode(levels).object();
    QCOMPARE(room.canPostMessage(user), allowed);
}

// @a:x is joined and there are no power levels, which by itself allows posting, so the refusal
// comes from encryption alone. One encrypted message is enough to set the flag; no encryption
// state event is sent.
void ChatRoomTests::encryptedRoomNeverPosts() {
    ChatRoom room("!r:x");
    room.ingest(events(kMembers));
    room.ingest(events(R"([{"type": "m.room.encrypted", "content": {}}])"));
    QVERIFY(room.encrypted);
    QVERIFY(!room.canPostMessage("@a:x"));
}

void ChatRoomTests::powerLevelsRaiseAccessRevisionOnChangeOnly() {
    ChatRoom room("!r:x");
    // Only the first event counts. The second repeats the same content and so changes nothing; the
    // last two carry state_key "x" and none at all, so their level of 100 must not replace the 0.
    room.ingest(events(R"([
      {"type": "m.room.power_levels", "state_key": "", "content": {"users_default": 0}},
      {"type": "m.room.power_levels", "state_key": "", "content": {"users_default": 0}},
      {"type": "m.room.power_levels", "state_key": "x", "content": {"users_default": 100}},
      {"type": "m.room.power_levels", "content": {"users_default": 100}}])"));
    QCOMPARE(room.accessRevision, 1);
    QCOMPARE(room.powerLevels.value("users_default"), JSONValue(0));
}

// The access revision rises when a user enters or leaves the joined set, not when a member's name
// or avatar changes. The three steps share one room, so the numbers run on: 2 after two joins,
// still 2 after the rename, 3 after the ban.
void ChatRoomTests::membership() {
    ChatRoom room("!r:x");
    room.ingest(events(R"([
      {"type": "m.room.member", "state_key": "@a:x", "content": {"membership": "join", "avatar_url": "mxc://x/a"}},
      {"type": "m.room.member", "state_key": "@b:x", "content": {"membership": "join", "displayname": null}}])"));
    QCOMPARE(room.accessRevision, 2);
    // A null display name counts as a missing one, and the user id stands in for it.
    QCOMPARE(room.members.value("@b:x"), QString("@b:x"));
    QCOMPARE(room.memberAvatars.value("@a:x"), QString("mxc://x/a"));
    // None of these moves the revision: @a:x is already joined, the second event names no user,
    // and @z:x was never a member.
    room.ingest(events(R"([
      {"type": "m.room.member", "state_key": "@a:x", "content": {"membership": "join", "displayname": "新名"}},
      {"type": "m.room.member", "content": {"membership": "join"}},
      {"type": "m.room.member", "state_key": "@z:x", "content": {"membership": "leave"}}])"));
    QCOMPARE(room.accessRevision, 2);
    QCOMPARE(room.members.value("@a:x"), QString("新名"));
    // A member event replaces the whole profile. The new content has no avatar_url, so the avatar
    // from the first join goes.
    QVERIFY(!room.memberAvatars.contains("@a:x"));
    // The join of @b:x brought no avatar, so one is put in by hand to give the ban something to
    // remove.
    room.memberAvatars.insert("@b:x", "mxc://x/b");
    room.ingest(events(
        R"([{"type": "m.room.member", "state_key": "@b:x", "content": {"membership": "ban"}}])"));
    QCOMPARE(room.accessRevision, 3);
    QVERIFY(!room.members.contains("@b:x"));
    QVERIFY(!room.memberAvatars.contains("@b:x"));
}

// Each row gives the events that prepare the room, the batch under test and the outcome that both
// ways of ingesting must reach.
void ChatRoomTests::batchMembersEqualOneByOne_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("batch");
    //! Members and avatars after the batch as "user=value", and the raise of the access revision.
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("avatars");
    QTest::addColumn<int>("raised");
    const QByteArray none = "[]";
    // Traced for an empty room: @c:x joins (1), @a:x joins (2), @c:x leaves (3), the invite of
    // @b:x and the rename of @a:x add nothing, @c:x rejoins (4), @d:x joins (5) and is banned (6).
    // The rename drops the avatar of @a:x, and the rejoin without a display name leaves @c:x under
    // its id.
    const QByteArray turns = R"([
      {"type": "m.room.member", "state_key": "@c:x", "content": {"membership": "join", "displayname": "丙"}},
      {"type": "m.room.member", "state_key": "@a:x", "content": {"membership": "join", "avatar_url": "mxc://x/a"}},
      {"type": "m.room.member", "state_key": "@c:x", "content": {"membership": "leave"}},
      {"type": "m.room.member", "state_key": "@b:x", "content": {"membership": "invite"}},
      {"type": "m.room.member", "state_key": "@a:x", "content": {"membership": "join", "displayname": "甲"}},
      {"type": "m.room.member", "state_key": "@c:x", "content": {"membership": "join", "avatar_url": "mxc://x/c"}},
      {"type": "m.room.member", "state_key": "@d:x", "content": {"membership": "join"}},
      {"type": "m.room.member", "state_key": "@d:x", "content": {"membership": "ban"}}])";
    const QStringList turned{"@a:x=甲", "@c:x=@c:x"};
    QTest::newRow("new room, users out of order and repeated")
        << none << turns << turned << QStringList{"@c:x=mxc://x/c"} << 6;
    // The sum is 6 again but made up differently: @a:x is already joined, so its join adds
    // nothing, while the invite takes @b:x out of the joined set and adds one.
    QTest::newRow("members present")
        << QByteArray(kMembers) << turns << turned << QStringList{"@c:x=mxc://x/c"} << 6;
    QTest::newRow("all leave") << QByteArray(kMembers) << QByteArray(R"([
      {"type": "m.room.member", "state_key": "@b:x", "content": {"membership": "leave"}},
      {"type": "m.room.member", "state_key": "@a:x", "content": {"membership": "leave"}}])")
                               << QStringList() << QStringList() << 2;
    // The room ends as it began, yet the revision rises by 2. Comparing only the members before
    // and after a batch would miss both steps.
    QTest::newRow("joined and gone in a new room") << none << QByteArray(R"([
      {"type": "m.room.member", "state_key": "@a:x", "content": {"membership": "join"}},
      {"type": "m.room.member", "state_key": "@a:x", "content": {"membership": "leave"}}])")
                                                   << QStringList() << QStringList() << 2;
}

// Ingests the same events as one list into one room and singly into another, then holds both to
// the same expectation. A shortcut for whole batches may therefore change neither the result nor
// the count of revisions.
void ChatRoomTests::batchMembersEqualOneByOne() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, batch);
    QFETCH(QStringList, members);
    QFETCH(QStringList, avatars);
    QFETCH(int, raised);
    const auto map = [](const QStringList& entries) {
        QMap<QString, QString> result;
        for (const auto& entry : entries)
            result.insert(entry.section('=', 0, 0), entry.section('=', 1));
        return result;
    };
    ChatRoom whole("!r:x");
    ChatRoom single("!r:x");
    whole.ingest(events(before));
    for (const auto& event : events(before))
        single.ingest({event});
    // Taken after the preparing events, because the joins in kMembers raise the revision as well.
    // Using it for both rooms also requires that they agreed before the batch.
    const qint64 start = whole.accessRevision;
    whole.ingest(events(batch));
    for (const auto& event : events(batch))
        single.ingest({event});
    for (const ChatRoom* room : {&whole, &single}) {
        QCOMPARE(room->members, map(members));
        QCOMPARE(room->memberAvatars, map(avatars));
        QCOMPARE(room->accessRevision, start + raised);
    }
}

void ChatRoomTests::nameAvatarAndMarker() {
    ChatRoom room("!r:x", QString("旧名"));
    // A number is no usable name, so the one given to the constructor stays. The bad event does
    // not stop the two after it in the same list.
    room.ingest(events(R"([
      {"type": "m.room.name", "state_key": "", "content": {"name": 5}},
      {"type": "m.room.avatar", "state_key": "", "content": {"url": "mxc://x/r"}},
      {"type": "m.fully_read", "content": {"event_id": "$a"}}])"));
    QCOMPARE(room.name, QString("旧名"));
    QCOMPARE(room.avatarURL, QString("mxc://x/r"));
    QCOMPARE(room.fullyRead, QString("$a"));
    // An avatar event without a url and a marker without an event_id clear the earlier values
    // instead of leaving them in place.
    room.ingest(events(R"([
      {"type": "m.room.name", "state_key": "", "content": {"name": ""}},
      {"type": "m.room.avatar", "state_key": "", "content": {}},
      {"type": "m.fully_read", "content": {}}])"));
    QCOMPARE(room.name, QString());
    QCOMPARE(room.avatarURL, std::nullopt);
    QCOMPARE(room.fullyRead, std::nullopt);
}

// Two kinds of receipt are kept in opposite directions: receivedBy maps an event to the senders of
// its session receipts, receipts maps a user to the event they read.
void ChatRoomTests::sessionAndReadReceipts() {
    ChatRoom room("!r:x");
    // Only $s1 counts. $s2 has another version, $s3 another status, and $s4 another status and
    // relation type. Of the m.receipt entries the m.read one is kept and the m.read.private one is
    // not.
    room.ingest(events(R"([
      {"event_id": "$s1", "sender": "@bot:x", "type": "com.orvanta.session_receipt", "content": {"version": 1, "status": "read", "m.relates_to": {"rel_type": "com.orvanta.session_receipt", "event_id": "$m"}}},
      {"event_id": "$s2", "sender": "@bot2:x", "type": "com.orvanta.session_receipt", "content": {"version": 2, "status": "read", "m.relates_to": {"rel_type": "com.orvanta.session_receipt", "event_id": "$m"}}},
      {"event_id": "$s3", "sender": "@bot3:x", "type": "com.orvanta.session_receipt", "content": {"version": 1, "status": "opened", "m.relates_to": {"rel_type": "com.orvanta.session_receipt", "event_id": "$m"}}},
      {"event_id": "$s4", "sender": "@bot4:x", "type": "com.orvanta.session_receipt", "content": {"version": 1, "status": "received", "m.relates_to": {"rel_type": "m.reference", "event_id": "$m"}}},
      {"type": "m.receipt", "content": {"$m": {"m.read": {"@u:x": {}}}, "$n": {"m.read.private": {"@v:x": {}}}}}])"));
    QCOMPARE(room.receivedBy.value("$m"), QSet<QString>{"@bot:x"});
    QCOMPARE(room.receipts, (QMap<QString, QString>{{"@u:x", "$m"}}));
}

// A room state that holds a joined member replaces the member list; one without any is applied to
// the list already there.
void ChatRoomTests::roomStateRebuildsMembers() {
    ChatRoom room("!r:x");
    room.ingest(events(kMembers));
    // With no join in it, this state only takes @a:x out. @b:x stays although the state does not
    // mention it.
    room.ingestRoomState(events(
        R"([{"type": "m.room.member", "state_key": "@a:x", "content": {"membership": "leave"}}])"));
    QVERIFY(!room.hasMemberState);
    QCOMPARE(room.members.size(), 1);
    const auto before = room.accessRevision;
    room.ingestRoomState(events(
        R"([{"type": "m.room.member", "state_key": "@c:x", "content": {"membership": "join"}}])"));
    QVERIFY(room.hasMemberState);
    // @b:x is gone without a leave event, since the state now has a join and counts as the full
    // list. One out and one in still raise the revision by only 1, unlike separate events.
    QCOMPARE(room.members.keys(), QStringList{"@c:x"});
    QCOMPARE(room.accessRevision, before + 1);
}

// Every page here was requested from "t1". The rows vary the page and its end token, and give the
// cursor for the next request and whether the history is finished.
void ChatRoomTests::prependMovesTheCursor_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<std::optional<QString>>("end");
    QTest::addColumn<std::optional<QString>>("cursor");
    QTest::addColumn<bool>("exhausted");
    const QByteArray message =
        R"([{"event_id": "$old", "sender": "@u:x", "type": "m.room.message", "content": {"body": "旧"}}])";
    QTest::newRow("more history") << message << std::optional<QString>("t2")
                                  << std::optional<QString>("t2") << false;
    QTest::newRow("no end") << message << std::optional<QString>() << std::optional<QString>()
                            << true;
    // An end equal to the starting token would fetch the same page again without end, so it closes
    // the history and clears the cursor.
    QTest::newRow("end equals from")
        << message << std::optional<QString>("t1") << std::optional<QString>() << true;
    // An empty page closes the history even though the server offers "t2" to go on with.
    QTest::newRow("empty page with end")
        << QByteArray("[]") << std::optional<QString>("t2") << std::optional<QString>() << true;
}

void ChatRoomTests::prependMovesTheCursor() {
    QFETCH(QByteArray, page);
    QFETCH(std::optional<QString>, end);
    QFETCH(std::optional<QString>, cursor);
    QFETCH(bool, exhausted);
    ChatRoom room("!r:x");
    // The cursor has to match the token the page was requested from, or prepend would drop the
    // page as stale.
    room.previousBatch = "t1";
    room.prepend(eventsFrom(JSONValue::decode(page)), end, "t1");
    QCOMPARE(room.previousBatch, cursor);
    QCOMPARE(room.historyExhausted, exhausted);
}

// The page was requested from "t1" but the cursor already stands at "t5", so neither its events
// nor its end token "t6" may be taken over.
void ChatRoomTests::prependOfAStalePageChangesNothing() {
    ChatRoom room("!r:x");
    room.previousBatch = "t5";
    room.prepend(
        events(
            R"([{"event_id": "$old", "sender": "@u:x", "type": "m.room.message", "content": {"body": "旧"}}])"),
        QString("t6"), "t1");
    QVERIFY(room.events().isEmpty());
    QVERIFY(room.historyCursors.isEmpty());
    QCOMPARE(room.previousBatch, QString("t5"));
}

// The page runs from new to old, so the edit comes before the message it changes. The cursor is
// noted under $m, the one entry that is neither edit nor state, with the token that fetched the
// page and not the one that follows.
void ChatRoomTests::prependCursorSkipsEdits() {
    ChatRoom room("!r:x");
    room.previousBatch = "t1";
    const auto page = decodeJSON<MessagePage>(R"({"end": "t2", "chunk": [
      {"event_id": "$edit", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 9, "content": {"m.new_content": {"body": "改"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$m"}}},
      {"event_id": "$name", "type": "m.room.name", "state_key": "", "content": {"name": "不该用"}},
      {"event_id": "$m", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 5, "content": {"body": "原"}}]})");
    room.prepend(page, "t1");
    QCOMPARE(room.historyCursors, (QHash<QString, QString>{{"$m", "t1"}}));
    // State found in history is old and must not rename the room; the name is still the room id,
    // which stands in when the constructor gets no name.
    QCOMPARE(room.name, QString("!r:x"));
    QCOMPARE(room.messages().first().body, QString("改"));
}

// Four edits arrive before their originals. restoreOriginals takes an original only if it fits the
// waiting edit, and the others stay listed as missing.
void ChatRoomTests::restoreOriginalsKeepsOnlyPendingFirstVersions() {
    ChatRoom room("!r:x");
    room.ingest(events(R"([
      {"event_id": "$e1", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 5, "content": {"m.new_content": {"body": "改一"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$o1"}}},
      {"event_id": "$e2", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 6, "content": {"m.new_content": {"body": "改二"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$o2"}}},
      {"event_id": "$e3", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 7, "content": {"m.new_content": {"body": "改三"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$o3"}}},
      {"event_id": "$e4", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 8, "content": {"m.new_content": {"body": "改四"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$o4"}}}])"));
    // Each of the last three breaks one rule: $o2 names another room, $o3 has a state_key and so
    // is a state event, and $o4 comes from @v:x while its edit comes from @u:x. $o1 has no
    // room_id, which is accepted.
    room.restoreOriginals(events(R"([
      {"event_id": "$o1", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 1, "content": {"body": "一"}},
      {"event_id": "$o2", "sender": "@u:x", "room_id": "!other:x", "type": "m.room.message", "origin_server_ts": 2, "content": {"body": "二"}},
      {"event_id": "$o3", "sender": "@u:x", "state_key": "", "type": "m.room.message", "origin_server_ts": 3, "content": {"body": "三"}},
      {"event_id": "$o4", "sender": "@v:x", "type": "m.room.message", "origin_server_ts": 4, "content": {"body": "四"}}])"));
    const auto messages = room.messages();
    // Edits without an original do not appear as messages, so only $o1 is shown, under its own id
    // and with the text of $e1.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().id, QString("$o1"));
    QCOMPARE(messages.first().body, QString("改一"));
    QCOMPARE(room.missingEditRoots(), QStringList({"$o2", "$o3", "$o4"}));
}

QTEST_GUILESS_MAIN(ChatRoomTests)
#include "ChatRoomTests.moc"
