/*
 * Applies sync replies to a MatrixState and checks the rooms, invitations, direct rooms and paging
 * tokens it then holds. Most replies are JSON literals decoded by sync(); the replay test reads
 * its replies from a fixture and ends by putting a history page before the messages of a room.
 * Each test starts with a fresh state, but the replies within a test build on one another, so
 * their order matters. Two tests ask questions instead: whether a reply changes the user's own
 * avatar, and whether a room uses the group read status.
 */
#include "Room/MatrixState.h"
#include "RoomFixtures.h"
#include "TestSupport.h"
#include "JSON/JSONDecoding.h"

#include <QTest>

namespace {

SyncResponse sync(const char* json) {
    return decodeJSON<SyncResponse>(json);
}

// Keeps the list order, so one comparison checks both which messages are shown and in what
// sequence.
QStringList ids(const QList<ChatMessage>& messages) {
    QStringList result;
    for (const auto& message : messages)
        result.append(message.id);
    return result;
}

} // namespace

// Declared apart from the bodies: moc cannot read JSON raw strings inside a class body.
class MatrixStateTests : public QObject {
    Q_OBJECT

private slots:
    void replaysInitialIncrementalAndHistory();
    void invitations_data();
    void invitations();
    void invitationForOthersKeepsEarlierRecord();
    void joinAndLeaveInOneReply();
    void laterDirectRoomsReplaceEarlier();
    void limitedTimelineResetsTheRoom();
    void nonLimitedTimelineKeepsAnExhaustedCursor();
    void applyingTakesTheKeptEventsOutOfTheReply();
    void avatarChanged_data();
    void avatarChanged();
    void groupReadStatus();
};

// One state runs through the initial reply, two incremental ones and a history page. The values
// expected at each stage rest on the stages before it, so a failure early on makes the later ones
// meaningless.
void MatrixStateTests::replaysInitialIncrementalAndHistory() {
    const auto replay = *JSONValue::decode(readFixture("sync-replay.json")).object();
    MatrixState state;
    state.apply(decodeValue<SyncResponse>(replay.value("initial")), QString("@me:x"));

    QCOMPARE(state.nextBatch, QString("s1"));
    // A person whose list of direct rooms is empty keeps an entry, as @old:x shows.
    QCOMPARE(state.directRooms,
             (QMap<QString, QStringList>{{"@friend:x", {"!dm:x"}}, {"@old:x", {}}}));
    QCOMPARE(state.invites, (QMap<QString, QString>{{"!new:x", "新项目"}}));
    QCOMPARE(state.inviters.value("!new:x"), QString("@boss:x"));
    const ChatRoom* team = &state.rooms.find("!team:x").value();
    QCOMPARE(team->name, QString("研发团队"));
    QVERIFY(team->canPostMessage("@me:x"));
    QVERIFY(!team->canPostMessage("@bot:x"));
    QCOMPARE(ids(team->messages()), QStringList({"$t1", "$t2", "$t3"}));
    QCOMPARE(team->unread, 2);
    QCOMPARE(team->highlights, 1);
    QCOMPARE(team->previousBatch, QString("p-team-1"));
    // The batch token is held twice: as previousBatch of the room and as a cursor at $t1, the
    // first message shown.
    QCOMPARE(team->historyCursors, (QHash<QString, QString>{{"$t1", "p-team-1"}}));
    QCOMPARE(team->fullyRead, QString("$t1"));
    QCOMPARE(state.rooms.find("!dm:x")->previousBatch, QString("p-dm-1"));

    const auto incremental = *replay.value("incremental").array();
    state.apply(decodeValue<SyncResponse>(incremental[0]), QString("@me:x"));
    // Looked up again because apply may have changed the container that the earlier pointer leads
    // into.
    team = &state.rooms.find("!team:x").value();
    const auto messages = team->messages();
    // The edit $t3e does not show up as a message of its own. It is folded into $t3, which keeps
    // its id and place, takes the new body and names the edit in latestID.
    QCOMPARE(ids(messages), QStringList({"$t2", "$t3", "$t4"}));
    QCOMPARE(messages[1].body, QString("总结完成"));
    QCOMPARE(messages[1].latestID, QString("$t3e"));
    QCOMPARE(team->latestEventID(), QString("$t4"));
    // The new batch does not move previousBatch, since older history still continues from
    // p-team-1. Its own token p-team-2 is recorded at $t4 instead, and the edit $t3e gets no
    // cursor.
    QCOMPARE(team->previousBatch, QString("p-team-1"));
    QCOMPARE(team->historyCursors.value("$t4"), QString("p-team-2"));
    QVERIFY(!team->historyCursors.contains("$t3e"));
    QCOMPARE(team->unread, 2);
    QCOMPARE(team->highlights, 0);

    state.apply(decodeValue<SyncResponse>(incremental[1]), QString("@me:x"));
    // With !new:x now among the rooms, both its invitation and the record of who sent it must be
    // gone.
    QVERIFY(state.invites.isEmpty());
    QVERIFY(state.inviters.isEmpty());
    QVERIFY(state.rooms.contains("!new:x"));
    QVERIFY(!state.rooms.contains("!dm:x"));
    QCOMPARE(state.nextBatch, QString("s3"));

    const auto history = *replay.value("history").object();
    // A reference into the state, not a copy, so that prepend changes the stored room.
    ChatRoom& room = state.rooms.find(*history.value("room").string()).value();
    // The page goes in together with the token it was requested from, as the room needs both that
    // token and the one where the page ends.
    room.prepend(decodeValue<MessagePage>(history.value("page")), *history.value("from").string());
    QCOMPARE(ids(room.messages()), QStringList({"$h1", "$h2", "$t2", "$t3", "$t4"}));
    // Paging can go on from p-team-0, while $h2, the newest message of the page, is given
    // p-team-1, which was previousBatch until now.
    QCOMPARE(room.previousBatch, QString("p-team-0"));
    QCOMPARE(room.historyCursors.value("$h2"), QString("p-team-1"));
}

void MatrixStateTests::invitations_data() {
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<std::optional<QString>>("user");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("inviter");
    // An invitation without any membership event is still recorded. With no name event the room id
    // serves as the name, and no inviter is entered.
    QTest::newRow("no name, no membership") << QByteArray("[]") << std::optional<QString>("@me:x")
                                            << "!i:x" << std::optional<QString>();
    // The last name event decides even when it is blank: " \n " leads to the room id, not back to
    // the earlier usable name.
    QTest::newRow("last name blank, earlier usable")
        << QByteArray(
               R"([{"type": "m.room.name", "content": {"name": "好名"}}, {"type": "m.room.name", "content": {"name": " \n "}}])")
        << std::optional<QString>("@me:x") << "!i:x" << std::optional<QString>();
    // Both invitations are for this user, so the later sender @b:x replaces @a:x.
    QTest::newRow("own invitation, last one wins")
        << QByteArray(
               R"([{"type": "m.room.member", "state_key": "@me:x", "sender": "@a:x", "content": {"membership": "invite"}},
                         {"type": "m.room.member", "state_key": "@me:x", "sender": "@b:x", "content": {"membership": "invite"}}])")
        << std::optional<QString>("@me:x") << "!i:x" << std::optional<QString>("@b:x");
    // With no user id to match against state_key, the rule turns round: the first invitation
    // counts, which gives @a:x and not @b:x.
    QTest::newRow("without user id: first invite member's sender")
        << QByteArray(
               R"([{"type": "m.room.member", "state_key": "@o:x", "sender": "@a:x", "content": {"membership": "invite"}},
                         {"type": "m.room.member", "state_key": "@p:x", "sender": "@b:x", "content": {"membership": "invite"}}])")
        << std::optional<QString>() << "!i:x" << std::optional<QString>("@a:x");
}

void MatrixStateTests::invitations() {
    QFETCH(QByteArray, state);
    QFETCH(std::optional<QString>, user);
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, inviter);
    MatrixState matrix;
    // The row's text is pasted in as the value of events, so each row must supply a complete JSON
    // array.
    const QByteArray reply =
        R"({"next_batch": "s", "rooms": {"invite": {"!i:x": {"invite_state": {"events": )" + state +
        "}}}}}";
    matrix.apply(decodeJSON<SyncResponse>(reply), user);
    QCOMPARE(matrix.invites.value("!i:x"), name);
    // Asking contains first keeps a missing inviter apart from an empty one, which value() alone
    // would return alike.
    QCOMPARE(matrix.inviters.contains("!i:x")
                 ? std::optional<QString>(matrix.inviters.value("!i:x"))
                 : std::nullopt,
             inviter);
}

// Membership events are present here but none is for @me:x, so the invitation is passed over. This
// differs from a list with no membership event at all, which is recorded.
void MatrixStateTests::invitationForOthersKeepsEarlierRecord() {
    MatrixState state;
    state.invites.insert("!i:x", "原来的");
    state.apply(
        sync(R"({"next_batch": "s", "rooms": {"invite": {"!i:x": {"invite_state": {"events": [
      {"type": "m.room.name", "content": {"name": "别人的"}},
      {"type": "m.room.member", "state_key": "@other:x", "sender": "@a:x", "content": {"membership": "invite"}}]}}}}})"),
        QString("@me:x"));
    // The name event in the same list must not get through either, or the record would now read
    // 别人的.
    QCOMPARE(state.invites.value("!i:x"), QString("原来的"));
    QVERIFY(!state.inviters.contains("!i:x"));
}

void MatrixStateTests::joinAndLeaveInOneReply() {
    MatrixState state;
    state.apply(sync(R"({"next_batch": "s", "rooms": {
      "join": {"!a:x": {}, "!b:x": {}},
      "invite": {"!b:x": {}},
      "leave": {"!a:x": {}}}})"));
    // Leaving wins over joining for !a:x, and joining wins over the invitation for !b:x, when one
    // reply carries both.
    QVERIFY(!state.rooms.contains("!a:x"));
    QVERIFY(state.rooms.contains("!b:x"));
    QVERIFY(state.invites.isEmpty());
}

void MatrixStateTests::laterDirectRoomsReplaceEarlier() {
    MatrixState state;
    state.apply(sync(R"({"next_batch": "s", "account_data": {"events": [
      {"type": "m.direct", "content": {"@a:x": ["!1:x"], "@b:x": ["!2:x"]}}]}})"));
    state.apply(sync(R"({"next_batch": "t", "account_data": {"events": [
      {"type": "m.direct", "content": {"@a:x": ["!3:x"]}}, {"type": "m.direct", "content": {"@c:x": ["!4:x"]}}]}})"));
    // Each m.direct event replaces the whole map instead of merging by person. The second reply
    // holds two of them, so @a:x and @b:x go and only the last one, with @c:x, remains.
    QCOMPARE(state.directRooms, (QMap<QString, QStringList>{{"@c:x", {"!4:x"}}}));
    // A reply without account data leaves the map alone and still moves nextBatch on.
    state.apply(sync(R"({"next_batch": "u"})"));
    QCOMPARE(state.directRooms.size(), 1);
    QCOMPARE(state.nextBatch, QString("u"));
}

void MatrixStateTests::limitedTimelineResetsTheRoom() {
    MatrixState state;
    // The third event is a receipt for $a, which puts evidence into the room's receipt book for
    // the reset to clear.
    state.apply(sync(
        R"({"next_batch": "s", "rooms": {"join": {"!r:x": {"timeline": {"prev_batch": "p1", "events": [
      {"event_id": "$a", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 1, "content": {"body": "甲"}},
      {"event_id": "$b", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 2, "content": {"body": "乙"}},
      {"event_id": "$k", "sender": "@bot:x", "type": "com.orvanta.session_receipt", "content": {"version": 1, "status": "read", "m.relates_to": {"rel_type": "com.orvanta.session_receipt", "event_id": "$a"}}}]}}}}})"));
    ChatRoom& before = state.rooms.find("!r:x").value();
    // Puts the room in the condition of one whose history has been read to its start, with no
    // token left.
    before.historyExhausted = true;
    before.previousBatch.reset();
    // Without this check the later test for empty evidence would also pass if the receipt had
    // never been booked.
    QVERIFY(!before.messageReceipts.evidence.isEmpty());
    // A limited timeline means the server left out events before it, so what the room held may no
    // longer join up with the new batch.
    state.apply(sync(
        R"({"next_batch": "t", "rooms": {"join": {"!r:x": {"timeline": {"limited": true, "prev_batch": "p9", "events": [
      {"event_id": "$e", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 5, "content": {"m.new_content": {"body": "甲改"}, "m.relates_to": {"rel_type": "m.replace", "event_id": "$a"}}},
      {"event_id": "$c", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 6, "content": {"body": "丙"}}]}}}}})"));
    const ChatRoom& room = state.rooms.find("!r:x").value();
    // $b is gone with the old timeline. $a is shown although the new batch holds only its edit $e,
    // under the id of the edited message and with the edit's body.
    QCOMPARE(ids(room.messages()), QStringList({"$a", "$c"}));
    QCOMPARE(room.messages().first().body, QString("甲改"));
    QVERIFY(room.messageReceipts.evidence.isEmpty());
    QCOMPARE(room.previousBatch, QString("p9"));
    // There is history to fetch again before the new batch, so the exhausted mark must fall and p9
    // becomes the place to continue.
    QVERIFY(!room.historyExhausted);
    // The batch starts with the edit $e, yet the cursor is placed at $c, the first event in it
    // that is a message of its own. Cursors from before the reset are gone.
    QCOMPARE(room.historyCursors, (QHash<QString, QString>{{"$c", "p9"}}));
}

void MatrixStateTests::nonLimitedTimelineKeepsAnExhaustedCursor() {
    MatrixState state;
    state.rooms.insert("!r:x", ChatRoom("!r:x"));
    state.rooms.find("!r:x")->historyExhausted = true;
    state.apply(sync(
        R"({"next_batch": "s", "rooms": {"join": {"!r:x": {"timeline": {"prev_batch": "p1", "events": []}}}}})"));
    // The room is already read to its start, so p1 must not be taken over; it would make older
    // history look available again.
    QCOMPARE(state.rooms.find("!r:x")->previousBatch, std::nullopt);
}

void MatrixStateTests::applyingTakesTheKeptEventsOutOfTheReply() {
    // The three events differ in what becomes of them: the name is read into the room, the message
    // is stored, and the topic is not kept.
    SyncResponse reply = sync(R"({"next_batch": "s", "rooms": {"join": {"!r:x": {
      "state": {"events": [{"type": "m.room.name", "state_key": "", "content": {"name": "房间"}}]},
      "timeline": {"events": [
      {"event_id": "$a", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 1, "content": {"body": "甲"}},
      {"event_id": "$t", "sender": "@u:x", "type": "m.room.topic", "state_key": "", "content": {"topic": "题"}}]}}}}})");
    MatrixState state;
    state.applyTaking(reply);
    const ChatRoom& room = *state.rooms.constFind("!r:x");
    QCOMPARE(room.name, QString("房间"));
    QCOMPARE(ids(room.messages()), QStringList({"$a"}));
    // What the room stored has left the reply; what it does not keep stays there.
    const auto& joined = *std::as_const(*reply.rooms->join).constFind("!r:x");
    QCOMPARE(room.events().constFind("$a")->content.value("body"), JSONValue("甲"));
    // Reading the name does not use up its event: it stays in the reply with its content intact.
    QCOMPARE(joined.state->events->size(), 1);
    QCOMPARE(joined.state->events->first().content.value("name"), JSONValue("房间"));
    // Of the two timeline events only the topic is left, so $a was removed from the list and not
    // just emptied.
    QCOMPARE(joined.timeline->events->size(), 1);
    QCOMPARE(joined.timeline->events->first().content.value("topic"), JSONValue("题"));
}

void MatrixStateTests::avatarChanged_data() {
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<std::optional<QString>>("current");
    QTest::addColumn<bool>("changed");
    QTest::newRow("new avatar") << QByteArray(
                                       R"({"membership": "join", "avatar_url": "mxc://x/new"})")
                                << std::optional<QString>("mxc://x/old") << true;
    QTest::newRow("same avatar") << QByteArray(
                                        R"({"membership": "join", "avatar_url": "mxc://x/old"})")
                                 << std::optional<QString>("mxc://x/old") << false;
    // Only a join counts: the new address in a leave event is ignored.
    QTest::newRow("leave with new avatar")
        << QByteArray(R"({"membership": "leave", "avatar_url": "mxc://x/new"})")
        << std::optional<QString>("mxc://x/old") << false;
    // A join without an avatar is a change when there was one before. In the next row the number 3
    // is read as no avatar, so nothing has changed from having none.
    QTest::newRow("avatar removed")
        << QByteArray(R"({"membership": "join"})") << std::optional<QString>("mxc://x/old") << true;
    QTest::newRow("still none") << QByteArray(R"({"membership": "join", "avatar_url": 3})")
                                << std::optional<QString>() << false;
}

void MatrixStateTests::avatarChanged() {
    QFETCH(QByteArray, member);
    QFETCH(std::optional<QString>, current);
    QFETCH(bool, changed);
    const QByteArray reply =
        R"({"next_batch": "s", "rooms": {"join": {"!r:x": {"timeline": {"events": [
      {"type": "m.room.member", "state_key": "@me:x", "content": )" +
        member + "}]}}}}}";
    // The reply answers this by itself, with the current avatar passed in; no MatrixState takes
    // part.
    QCOMPARE(decodeJSON<SyncResponse>(reply).avatarChanged("@me:x", current), changed);
}

void MatrixStateTests::groupReadStatus() {
    MatrixState state;
    // Two of the three rooms are listed as direct. !pair:x has the same two members as !dm:x but
    // is left out, so the list and the member count are tested apart.
    state.directRooms.insert("@f:x", {"!dm:x", "!big:x"});
    ChatRoom dm("!dm:x"), big("!big:x"), pair("!pair:x");
    dm.members = {{"@me:x", "我"}, {"@f:x", "友"}};
    big.members = {{"@me:x", "我"}, {"@f:x", "友"}, {"@g:x", "另"}};
    pair.members = dm.members;
    for (const auto& room : {dm, big, pair})
        state.rooms.insert(room.id, room);
    // For the direct room with three members the second argument decides: true gives false and
    // false gives true.
    QVERIFY(!state.usesGroupReadStatus("!big:x", true));
    QVERIFY(state.usesGroupReadStatus("!big:x", false));
    // With the argument false, only the listed room with two members is not treated as a group.
    // Being a pair is not enough, and an unknown room counts as a group.
    QVERIFY(!state.usesGroupReadStatus("!dm:x", false));
    QVERIFY(state.usesGroupReadStatus("!pair:x", false));
    QVERIFY(state.usesGroupReadStatus("!unknown:x", false));
}

QTEST_GUILESS_MAIN(MatrixStateTests)
#include "MatrixStateTests.moc"
