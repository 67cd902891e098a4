/*
 * Checks how a room's messages are cut to a cached part, written to one file per account and room,
 * read back and merged into a freshly synced room. Small builders make numbered events, so an
 * expected message or cursor follows from its index. The cache works on a serial queue: before
 * looking at files, a test calls flush(), awaits a read, or lets the MessageCache leave its scope.
 * Tests that touch the disk share the default directory, which init() removes before each test and
 * each data row.
 */
#include "MessageCacheTests.h"

#include "Network/AccountSession.h"
#include "Store/MessageCache.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

namespace {

const QUuid kAccount("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
const QString kRoom = QStringLiteral("!room:example.org");

QString messageID(int index) {
    return QStringLiteral("$m%1").arg(index);
}

// The timestamp is a fixed base plus the number that follows the second character of the id, so
// "$m12" lies 12 ms after the base and "$e500" 500 ms. An id without a number there, such as
// "$join", makes toInt() return 0 and falls on the base itself.
MatrixEvent makeEvent(const QString& id, const QString& type, JSONObject content) {
    MatrixEvent result;
    result.event_id = id;
    result.sender = QStringLiteral("@alice:example.org");
    result.type = type;
    result.origin_server_ts = 1'700'000'000'000.0 + id.mid(2).toInt();
    result.content = std::move(content);
    return result;
}

// The body defaults to the event id. Tests pass a body of their own when two versions of one id
// must be told apart.
MatrixEvent message(int index, const QString& body = QString()) {
    return makeEvent(messageID(index), "m.room.message",
                     {{"msgtype", "m.text"}, {"body", body.isEmpty() ? messageID(index) : body}});
}

// The outer body holds the fallback text "* edited", while m.new_content holds the replacement
// "edited"; since they differ, a comparison of bodies shows which one was used.
MatrixEvent edit(const QString& id, int target) {
    const JSONObject relation{{"rel_type", "m.replace"}, {"event_id", messageID(target)}};
    return makeEvent(id, "m.room.message",
                     {{"msgtype", "m.text"},
                      {"body", "* edited"},
                      {"m.new_content", JSONObject{{"msgtype", "m.text"}, {"body", "edited"}}},
                      {"m.relates_to", relation}});
}

// The target goes into the event's redacts member and the content stays empty, unlike an edit,
// which names its target inside the content.
MatrixEvent redaction(const QString& id, const QString& target) {
    MatrixEvent result = makeEvent(id, "m.room.redaction", {});
    result.redacts = target;
    return result;
}

//! A room of messages $m<first> … $m<first + count - 1>, with a cursor "c<i>" on each of
//! `cursors`.
ChatRoom roomWith(int count, const QList<int>& cursors = {}, int first = 0,
                  const QString& id = kRoom) {
    ChatRoom room(id);
    QList<MatrixEvent> events;
    for (int i = first; i < first + count; ++i)
        events.append(message(i));
    // Events carry no cursors, so these are put into the map directly, keyed by event id. For
    // example, roomWith(2, {}, 999) holds $m999 and $m1000 and has no cursor.
    room.ingest(events);
    for (int index : cursors)
        room.historyCursors.insert(messageID(index), QStringLiteral("c%1").arg(index));
    return room;
}

QString accountFolder(const QUuid& account = kAccount) {
    return MessageCache::defaultDirectory() + '/' + uuidText(account);
}

QString digest(const QString& roomID) {
    return QString::fromLatin1(
        QCryptographicHash::hash(roomID.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Builds the path by hand as directory, account, then the SHA-256 of the room id in 64 hex digits.
// A change to the layout of the cache has to be repeated here.
QString fileOf(const QString& roomID, const QUuid& account = kAccount) {
    return accountFolder(account) + '/' + digest(roomID);
}

//! Returns once the queue has run everything submitted before: it is serial, and this read of
//! an account that has no folder changes nothing.
void flush(MessageCache& cache) {
    awaitTask(cache.read(QUuid::createUuid(), {}));
}

// A file that cannot be opened reads like an empty one, so a check for absence needs
// QFile::exists() or filesIn() instead.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

JSONObject readObject(const QString& path) {
    return decodeValue<JSONObject>(JSONValue::decode(readBytes(path)));
}

// A failed check returns from this helper alone: the failure is recorded, but the calling test
// runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Follows links and keeps the permission bits together with setuid, setgid and sticky, so a stray
// special bit also fails a comparison. A path that cannot be examined gives 0, which matches none
// of the expected modes.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Hidden and system entries are listed too, so a leftover temporary file or a broken link shows up
// in the comparisons. The result is sorted by name, and a missing folder gives an empty list.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Turns a history into one JSON value, so that two of them can be compared whole, with their
// optional members included.
JSONValue encoded(const std::optional<CachedHistory>& history) {
    return history ? JSONValue(history->encode()) : JSONValue();
}

QStringList messageIDs(const ChatRoom& room) {
    QStringList ids;
    for (const auto& message : room.messages())
        ids.append(message.id);
    return ids;
}

} // namespace

// Runs once, ahead of the first init(). Test mode makes QStandardPaths return locations set apart
// from the user's own, and it must be on before a path is asked for.
void MessageCacheTests::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

// Qt Test calls this before each test function and again before each data row, so no row sees
// files left by the one before it.
void MessageCacheTests::init() {
    QDir(MessageCache::defaultDirectory()).removeRecursively();
}

void MessageCacheTests::namesFilesByAccountAndRoomDigest_data() {
    QTest::addColumn<QString>("roomID");
    QTest::newRow("room id") << "!abc:example.org";
    // This id would climb out of the account folder if it were used as a file name; its digest
    // holds hex digits and no separator.
    QTest::newRow("path characters") << "../../etc/passwd";
    QTest::newRow("non-Latin") << "!房间:例子.org";
}

void MessageCacheTests::namesFilesByAccountAndRoomDigest() {
    QFETCH(QString, roomID);
    {
        // The save is only queued when save() returns. The inner scope ends the cache's life
        // before the checks, which rely on the queued write being finished by then.
        MessageCache cache(MessageCache::defaultDirectory());
        cache.save(roomWith(3, {}, 0, roomID), kAccount, false);
    }
    QCOMPARE(QDir(MessageCache::defaultDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{"6F9619FF-8B86-D011-B42D-00C04FC964FF"});
    QCOMPARE(filesIn(accountFolder()), QStringList{digest(roomID)});
    // The digest cannot be turned back into an id, so the file has to carry the room id itself;
    // reading compares it with the room asked for.
    QCOMPARE(readObject(fileOf(roomID)).value("roomID"), JSONValue(roomID));
}

void MessageCacheTests::foldersAndFilesAreOwnerOnly() {
    // The permissions must not come from the process's umask.
    const mode_t previous = ::umask(0);
    {
        MessageCache cache(MessageCache::defaultDirectory());
        cache.save(roomWith(3), kAccount, false);
        // The file must exist before its mode can be loosened. The second save then has to give
        // 0600 again, so the mode of the file being replaced must not carry over.
        flush(cache);
        QVERIFY(::chmod(QFile::encodeName(fileOf(kRoom)).constData(), 0644) == 0);
        cache.save(roomWith(4), kAccount, false);
    }
    ::umask(previous);
    // The umask belongs to the whole process, so it is put back only after the cache is gone and
    // its queue can create nothing more. With a umask of 0, these modes can come only from the
    // cache itself.
    QCOMPARE(modeOf(MessageCache::defaultDirectory()), mode_t(0700));
    QCOMPARE(modeOf(accountFolder()), mode_t(0700));
    QCOMPARE(modeOf(fileOf(kRoom)), mode_t(0600));
}

void MessageCacheTests::existingFoldersBecomeOwnerOnly_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("cache folder") << MessageCache::defaultDirectory();
    QTest::newRow("account folder") << accountFolder();
}

void MessageCacheTests::existingFoldersBecomeOwnerOnly() {
    QFETCH(QString, folder);
    QVERIFY(QDir().mkpath(folder));
    // Opens the folder to everyone before the cache first sees it: a mode that is set only when a
    // folder is created would leave 0777 here.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    {
        MessageCache cache(MessageCache::defaultDirectory());
        cache.save(roomWith(3), kAccount, false);
    }
    QCOMPARE(modeOf(folder), mode_t(0700));
    // Shows that the save went through, and that tightening the mode was not paired with refusing
    // the folder.
    QCOMPARE(filesIn(accountFolder()), QStringList{digest(kRoom)});
}

void MessageCacheTests::linkedAccountFolderIsLeftAlone() {
    // The link leads to someone else's files, among them one under the room's file name.
    const QString elsewhere = MessageCache::defaultDirectory() + "-elsewhere";
    // This folder lies beside the cache directory, where init() does not reach. It is removed at
    // the start as well as at the end, because a failed check leaves the test early.
    QDir(elsewhere).removeRecursively();
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QDir().mkpath(MessageCache::defaultDirectory()));
    writeBytes(elsewhere + '/' + digest(kRoom), "theirs");
    writeBytes(elsewhere + "/notes.txt", "theirs too");
    // 0755 differs from the 0700 that the cache gives its own folders, so a chmod that followed
    // the link would be noticed.
    QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0755) == 0);
    QVERIFY(QFile::link(elsewhere, accountFolder()));
    const QUuid other = QUuid::createUuid();
    {
        MessageCache cache(MessageCache::defaultDirectory());
        cache.save(roomWith(3), kAccount, false);
        cache.save(roomWith(3), other, false);
        // Reading, writing, removing a room and removing the account are each tried through the
        // link, since each could reach the files behind it. None may change them, and the read
        // finds nothing although a file of the right name is there.
        QVERIFY(awaitTask(cache.read(kAccount, {kRoom})).isEmpty());
        cache.remove(kRoom, kAccount);
        cache.removeAccount(kAccount);
        // The other account has a real folder in the same cache directory, so its save and read
        // must still work: one linked folder does not stop the whole cache.
        QCOMPARE(awaitTask(cache.read(other, {kRoom})).keys(), QStringList{kRoom});
        QCOMPARE(cache.refusal(),
                 QString("消息缓存文件夹是一个链接，为保护其他文件，未读写其中的内容。"));
    }
    QCOMPARE(filesIn(elsewhere), (QStringList{digest(kRoom), "notes.txt"}));
    QCOMPARE(readBytes(elsewhere + '/' + digest(kRoom)), QByteArray("theirs"));
    QCOMPARE(modeOf(elsewhere), mode_t(0755));
    // The link itself also stays, even after removeAccount().
    QVERIFY(QFileInfo(accountFolder()).isSymLink());
    QDir(elsewhere).removeRecursively();
}

void MessageCacheTests::keepsTheNewestMessages_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("cursors");
    QTest::addColumn<int>("firstKept");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<bool>("exhausted");
    QTest::addColumn<int>("keptCursors");
    // At most 1,000 messages are kept. With exactly 1,000 nothing is cut, so the room's own "back"
    // and its exhausted flag still describe the start of the list.
    QTest::newRow("exactly the limit") << 1000 << QList<int>{0, 5} << 0 << "back" << true << 2;
    // $m0 is cut and its cursor goes with it. The oldest cursor still among the kept messages is
    // c3, which becomes the point to load older messages from; exhausted turns false because $m0
    // now lies before the cached part.
    QTest::newRow("one more") << 1001 << QList<int>{0, 3, 700} << 1 << "c3" << false << 2;
    // 1500 - 1000 = 500, so $m500 is the first kept. The cursor at $m20 is dropped and c600 is the
    // oldest left.
    QTest::newRow("many more") << 1500 << QList<int>{20, 600, 900} << 500 << "c600" << false << 2;
}

void MessageCacheTests::keepsTheNewestMessages() {
    QFETCH(int, count);
    QFETCH(QList<int>, cursors);
    QFETCH(int, firstKept);
    QFETCH(QString, previous);
    QFETCH(bool, exhausted);
    QFETCH(int, keptCursors);
    ChatRoom room = roomWith(count, cursors);
    room.previousBatch = "back";
    room.historyExhausted = true;

    const auto history = cachedHistory(room);
    QVERIFY(history);
    QCOMPARE(history->roomID, kRoom);
    QCOMPARE(history->latest, messageID(count - 1));
    QCOMPARE(history->events.size(), 1000);
    QVERIFY(history->events.contains(messageID(firstKept)));
    // For the first row this asks for "$m-1", which no room holds, so the check has weight only
    // where something was cut.
    QVERIFY(!history->events.contains(messageID(firstKept - 1)));
    QCOMPARE(history->cursors.size(), keptCursors);
    QCOMPARE(history->previous, std::optional<QString>(previous));
    QCOMPARE(history->exhausted, exhausted);
}

void MessageCacheTests::keepsEditsOfKeptMessagesAndEveryRedaction() {
    // The single cursor sits on $m1, the first message kept after the cut. The room can therefore
    // be cached at all, and its previous batch becomes c1.
    ChatRoom room = roomWith(1002, {1});
    MatrixEvent control = makeEvent("$g1", "com.orvanta.group_control", {{"action", "steer"}});
    MatrixEvent member = makeEvent("$join", "m.room.member", {{"membership", "join"}});
    member.state_key = "@bob:example.org";
    // Redacting $m900 leaves 1,001 displayed messages, so $m0 is the one cut off.
    room.ingest({edit("$e0", 0), edit("$e500", 500), redaction("$r900", messageID(900)),
                 redaction("$r-unknown", "$elsewhere"), control, member});

    const auto history = cachedHistory(room);
    QVERIFY(history);
    QVERIFY(!history->events.contains(messageID(0)));
    // An edit goes with its message: $e0 edits $m0, which is cut, while $e500 edits $m500, which
    // stays.
    QVERIFY(!history->events.contains("$e0"));
    QVERIFY(history->events.contains("$e500"));
    QVERIFY(history->events.contains("$r900"));
    // A redaction is kept even when its target is not in the room, as with "$elsewhere".
    QVERIFY(history->events.contains("$r-unknown"));
    QVERIFY(!history->events.contains("$g1"));
    QVERIFY(!history->events.contains("$join"));
    QCOMPARE(history->previous, std::optional<QString>("c1"));
}

void MessageCacheTests::roomWithoutCachedPartLosesItsFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("encrypted") << "encrypted";
    QTest::newRow("no messages") << "empty";
    QTest::newRow("no cursor among the kept") << "uncursored";
}

// A room that may not or cannot be cached must also lose what was cached earlier; otherwise the
// next start would bring back an outdated or now encrypted room's history.
void MessageCacheTests::roomWithoutCachedPartLosesItsFile() {
    QFETCH(QString, kind);
    ChatRoom room = roomWith(3);
    if (kind == "encrypted") {
        MatrixEvent encryption = makeEvent("$enc", "m.room.encryption", {});
        // An empty state key is still a set one, which makes this a state event.
        encryption.state_key = "";
        room.ingest({encryption});
    } else if (kind == "empty") {
        room = ChatRoom(kRoom);
    } else {
        // $m0 is cut from the 1,001 messages and takes the only cursor with it, so nothing would
        // say where to load older messages from.
        room = roomWith(1001, {0});
    }
    QVERIFY(!cachedHistory(room));

    MessageCache cache(MessageCache::defaultDirectory());
    // This room has no cursor either, but its three messages fit whole, so nothing is cut and it
    // can be cached. The flush makes sure that there is a file to lose.
    cache.save(roomWith(3), kAccount, false);
    flush(cache);
    QVERIFY(QFile::exists(fileOf(kRoom)));
    cache.save(room, kAccount, false);
    flush(cache);
    QVERIFY(!QFile::exists(fileOf(kRoom)));
}

void MessageCacheTests::writesTheEventsCacheForm() {
    ChatRoom room = roomWith(2);
    MatrixEvent echoed = message(2);
    // Only the transaction id is set; the second member stays empty and must not appear in the
    // file as a null.
    echoed.unsignedData = MatrixEvent::Unsigned{JSONValue("txn-1"), std::nullopt};
    room.ingest({echoed});
    {
        MessageCache cache(MessageCache::defaultDirectory());
        cache.save(room, kAccount, true);
    }
    const JSONObject file = readObject(fileOf(kRoom));
    // The room has no previous batch, and "previous" is missing from the keys: an unset optional
    // is left out, not written as null. The same holds for the event members checked below.
    QCOMPARE(file.keys(), (QStringList{"cursors", "events", "exhausted", "latest",
                                       "requiresDirectory", "roomID"}));
    QCOMPARE(file.value("requiresDirectory"), JSONValue(true));
    QCOMPARE(file.value("latest"), JSONValue("$m2"));
    const JSONObject events = decodeValue<JSONObject>(file.value("events"));
    const JSONObject plain = decodeValue<JSONObject>(events.value("$m0"));
    QCOMPARE(plain.keys(),
             (QStringList{"content", "event_id", "origin_server_ts", "sender", "type"}));
    QCOMPARE(plain.value("origin_server_ts"), JSONValue(1'700'000'000'000.0));
    const JSONObject withUnsigned = decodeValue<JSONObject>(events.value("$m2"));
    QCOMPARE(withUnsigned.value("unsigned"), JSONValue(JSONObject{{"transaction_id", "txn-1"}}));
}

void MessageCacheTests::readRestoresWhatWasWritten() {
    const ChatRoom written = roomWith(1001, {1, 400});
    MessageCache cache(MessageCache::defaultDirectory());
    cache.save(written, kAccount, false);
    // Needs no flush: the queue is serial, so the read runs after the save submitted before it.
    const auto histories = awaitTask(cache.read(kAccount, {kRoom}));
    QCOMPARE(histories.keys(), QStringList{kRoom});
    // Compares with a freshly computed cached part and not with the room, since $m0 of the 1,001
    // messages is never written.
    QCOMPARE(encoded(histories.value(kRoom)), encoded(cachedHistory(written)));

    // After a cold start the first sync carries only the newest messages.
    ChatRoom synced = roomWith(2, {}, 999);
    synced.previousBatch = "sync-back";
    restoreHistory(synced, histories.value(kRoom));
    QCOMPARE(synced.messages().size(), 1000);
    QCOMPARE(synced.messages().first().id, messageID(1));
    // The synced room held $m999 and $m1000, and "sync-back" pointed just before $m999. With the
    // list now reaching back to $m1, the next older page starts at c1.
    QCOMPARE(synced.previousBatch, std::optional<QString>("c1"));
    QVERIFY(!synced.historyExhausted);
    QCOMPARE(synced.historyCursors.value(messageID(400)), QString("c400"));
}

void MessageCacheTests::readDeletesForeignStaleAndBrokenFiles() {
    MessageCache cache(MessageCache::defaultDirectory());
    for (const char* id : {"!a:x", "!b:x", "!c:x", "!d:x"})
        cache.save(roomWith(2, {}, 0, id), kAccount, false);
    // The files are changed by hand below, so the saves must be on disk first, or they would
    // overwrite the changes.
    flush(cache);
    // Under another room's name, invalid JSON, a required key missing.
    QFile::remove(fileOf("!b:x"));
    // QFile::copy() does not overwrite, hence the removal before it. The copy is valid JSON, but
    // its roomID says !a:x under the file name of !b:x.
    QVERIFY(QFile::copy(fileOf("!a:x"), fileOf("!b:x")));
    writeBytes(fileOf("!c:x"), "{\"roomID\":");
    JSONObject incomplete = readObject(fileOf("!d:x"));
    incomplete.remove("exhausted");
    writeBytes(fileOf("!d:x"), encodeJSON(incomplete));
    // This file is sound but its room is not in the list passed to read(), which marks it as
    // stale.
    cache.save(roomWith(2, {}, 0, "!left:x"), kAccount, false);

    const auto histories =
        awaitTask(cache.read(kAccount, {"!a:x", "!b:x", "!c:x", "!d:x", "!never:x"}));
    // !never:x has no file and is simply absent from the result; it is not an error.
    QCOMPARE(histories.keys(), QStringList{"!a:x"});
    QCOMPARE(filesIn(accountFolder()), QStringList{digest("!a:x")});
}

void MessageCacheTests::readsFilesAsTheGenericDecoderDoes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("readable");
    const QByteArray event =
        R"({"event_id":"$1","sender":"@a:x","type":"m.room.message","origin_server_ts":17,)"
        R"("content":{"body":"hi","n":[1,2.5,-3,true,null,{"k":"v"}],"m.relates_to":)"
        R"({"rel_type":"m.replace","event_id":"$0"}},"room_id":"!r:x","state_key":"",)"
        R"("redacts":"$9","unsigned":{"transaction_id":"t1","redacted_because":{"x":1}},)"
        R"("extra":1})";
    // Wraps the events in an otherwise complete history with one cursor. The text in rest is put
    // before the closing brace, so it must start with a comma; it can add a key or repeat an
    // earlier one.
    auto file = [&](const QByteArray& events, const QByteArray& rest = {}) {
        return R"({"roomID":"!r:x","latest":"$1","events":)" + events +
               R"(,"cursors":{"$1":"c1"},"exhausted":false)" + rest + "}";
    };
    const QByteArray plain = file(R"({"$1":)" + event + "}");
    QTest::newRow("every member") << plain << true;
    QTest::newRow("optional members left out")
        << file(R"({"$1":{"type":"m.room.redaction","content":{}}})") << true;
    // Null stands for absence only in optional members; further down, a null "latest" and a null
    // event are refused.
    QTest::newRow("nulls count as absent")
        << file(R"({"$1":{"type":"t","content":{},"event_id":null,"sender":null,)"
                R"("origin_server_ts":null,"unsigned":{"transaction_id":null}}})",
                R"(,"previous":null)")
        << true;
    QTest::newRow("previous, unknown and ignored keys")
        << file("{}", R"(,"previous":"p","requiresDirectory":true,"other":[1])") << true;
    // The first "type" is the number 1, which would be refused on its own. A reader that checks
    // values as they arrive must wait until a later one can no longer replace them.
    QTest::newRow("a repeated key keeps its last value")
        << file(R"({"$1":{"type":1,"type":"t","content":{"a":1,"a":2}}})", R"(,"latest":"$2")")
        << true;
    QTest::newRow("a repeated event keeps its last value")
        << file(R"({"$1":{"content":{}},"$1":{"type":"t","content":{}}})") << true;
    // The reverse case: the first value is good, but the last one lacks a type, and the last one
    // counts.
    QTest::newRow("a repeated event whose last value is bad")
        << file(R"({"$1":{"type":"t","content":{}},"$1":{"content":{}}})") << false;
    // The replacement turns the cursors into {"$1":1,"$1":"c2"}: a bad first value followed by a
    // good one.
    QTest::newRow("a repeated cursor keeps its last value")
        << file("{}").replace(R"("c1")", R"(1,"$1":"c2")") << true;
    const QByteArray deep = QByteArray(1100, '[') + QByteArray(1100, ']');
    // Puts the difficult value into the content of $0 with the intact $1 beside it, so one
    // unreadable event must not cost the whole file.
    const auto beside = [&](const QByteArray& hostile) {
        return file(R"({"$0":{"type":"t","content":{"x":)" + hostile + R"(}},"$1":)" + event + "}");
    };
    QTest::newRow("a deep event left out") << beside(deep) << true;
    QTest::newRow("a lone surrogate left out") << beside(R"("\ud800")") << true;
    QTest::newRow("a number beyond range left out") << beside("1e400") << true;
    // 18446744073709551616 is 2 to the power of 64, one more than the largest unsigned 64-bit
    // integer. It is still within the range of a double, so the event stays readable.
    QTest::newRow("an integer beyond 64 bits")
        << file(R"({"$1":{"type":"t","content":{"n":18446744073709551616}}})") << true;
    // The same lone surrogate that costs a single event inside "events" makes the whole file
    // unreadable here, because there is no event to leave out.
    QTest::newRow("unreadable outside the events")
        << file("{}", R"(,"previous":"\ud800")") << false;
    QTest::newRow("not JSON") << QByteArray(R"({"roomID":)") << false;
    QTest::newRow("not an object") << QByteArray("[1]") << false;
    QTest::newRow("room id missing")
        << QByteArray(R"({"latest":"$1","events":{},"cursors":{},"exhausted":false})") << false;
    QTest::newRow("latest null") << QByteArray(plain).replace(R"("latest":"$1")",
                                                              R"("latest":null)")
                                 << false;
    // "false" occurs once in this text, so the replacement touches the flag alone.
    QTest::newRow("exhausted not a boolean") << file("{}").replace("false", "0") << false;
    QTest::newRow("events not an object") << file("[]") << false;
    QTest::newRow("cursors missing")
        << QByteArray(R"({"roomID":"r","latest":"l","events":{},"exhausted":true})") << false;
    QTest::newRow("cursor not a text") << file("{}").replace(R"("c1")", "1") << false;
    QTest::newRow("previous not a text") << file("{}", R"(,"previous":5)") << false;
    QTest::newRow("event not an object") << file(R"({"$1":"x"})") << false;
    QTest::newRow("event null") << file(R"({"$1":null})") << false;
    QTest::newRow("event type missing") << file(R"({"$1":{"content":{}}})") << false;
    QTest::newRow("event content not an object")
        << file(R"({"$1":{"type":"t","content":[]}})") << false;
    QTest::newRow("event timestamp a text")
        << file(R"({"$1":{"type":"t","content":{},"origin_server_ts":"1"}})") << false;
    QTest::newRow("event sender a number")
        << file(R"({"$1":{"type":"t","content":{},"sender":1}})") << false;
    QTest::newRow("unsigned not an object")
        << file(R"({"$1":{"type":"t","content":{},"unsigned":[]}})") << false;
}

// Files already on devices were read by the generic decoder: the direct reading must take and
// refuse the same files and give the same histories.
void MessageCacheTests::readsFilesAsTheGenericDecoderDoes() {
    QFETCH(QByteArray, file);
    QFETCH(bool, readable);
    // Both start empty and stay empty when a DecodingError is thrown, so has_value() tells whether
    // the file was accepted. An exception of another type is not caught and fails the test.
    std::optional<CachedHistory> generic;
    std::optional<CachedHistory> direct;
    try {
        generic = decodeJSON<CachedHistory>(file);
    } catch (const DecodingError&) {
    }
    try {
        direct = CachedHistory::read(file);
    } catch (const DecodingError&) {
    }
    QCOMPARE(generic.has_value(), readable);
    QCOMPARE(direct.has_value(), readable);
    if (!readable)
        return;
    // Compared member by member, so a failure names the member that differs.
    QCOMPARE(direct->roomID, generic->roomID);
    QCOMPARE(direct->latest, generic->latest);
    QCOMPARE(direct->events, generic->events);
    QCOMPARE(direct->cursors, generic->cursors);
    QCOMPARE(direct->previous, generic->previous);
    QCOMPARE(direct->exhausted, generic->exhausted);
}

// $0 nests 100,000 arrays, which a reader recursing without a limit could not survive, and $1
// holds a number beyond the range of a double. Both are dropped while $2 stays, and the file is
// accepted even though its "latest" names the dropped $1.
void MessageCacheTests::readLeavesOutUnreadableEvents() {
    const QByteArray file =
        R"({"roomID":"!r:x","latest":"$1","events":{"$0":{"type":"t",)"
        R"("content":{"deep":)" +
        QByteArray(100'000, '[') + QByteArray(100'000, ']') +
        R"(}},"$1":{"type":"m.room.message","content":{"n":1e999}},)"
        R"("$2":{"type":"m.room.message","content":{"n":18446744073709551616}}},)"
        R"("cursors":{"$2":"c2"},"exhausted":false})";
    const CachedHistory history = CachedHistory::read(file);
    QCOMPARE(history.events.keys(), QStringList{"$2"});
    // A power of two is exact in a double, so this comparison needs no tolerance.
    QCOMPARE(history.events.value("$2").content.value("n"), JSONValue(18446744073709551616.0));
    QCOMPARE(history.cursors.value("$2"), QString("c2"));
}

void MessageCacheTests::writeReplacesTheFileWhole() {
    MessageCache cache(MessageCache::defaultDirectory());
    cache.save(roomWith(3), kAccount, false);
    flush(cache);
    QFile old(fileOf(kRoom));
    // Opened before the second save and read only after it: the open handle stays with the old
    // file even when another one takes over its name.
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = readBytes(fileOf(kRoom));

    cache.save(roomWith(900), kAccount, false);
    flush(cache);
    // A write in place would have changed the file still open here; a replacement leaves it
    // whole, so a writer stopped midway never leaves a half-written file under the room's name.
    QCOMPARE(old.readAll(), before);
    QVERIFY(readBytes(fileOf(kRoom)) != before);
    // The temporary file used for the replacement must be gone as well.
    QCOMPARE(filesIn(accountFolder()), QStringList{digest(kRoom)});
}

// The partial file lies beside the real one under another name, so the read neither mistakes it
// for the room's history nor loses the good file. It also deletes it, because it belongs to no
// room in the list.
void MessageCacheTests::leftoverTemporaryFileLeavesThePreviousHistory() {
    MessageCache cache(MessageCache::defaultDirectory());
    const ChatRoom room = roomWith(3);
    cache.save(room, kAccount, false);
    flush(cache);
    const QByteArray previous = readBytes(fileOf(kRoom));
    // What a writer killed before its rename leaves: a partial temporary file beside the room's.
    writeBytes(fileOf(kRoom) + ".aB3xQz",
               encodeJSON(cachedHistory(roomWith(5))->encode()).left(80));

    const auto histories = awaitTask(cache.read(kAccount, {kRoom}));
    QCOMPARE(encoded(histories.value(kRoom)), encoded(cachedHistory(room)));
    QCOMPARE(readBytes(fileOf(kRoom)), previous);
    QCOMPARE(filesIn(accountFolder()), QStringList{digest(kRoom)});
}

void MessageCacheTests::trimCutsToTheCachedPart() {
    ChatRoom room = roomWith(1500, {20, 600});
    room.historyExhausted = true;
    // Taken before the trim, because the revision has to change along with the list of messages.
    const auto revision = room.messageRevision();
    trimHistory(room);
    QCOMPARE(room.messages().size(), 1000);
    QCOMPARE(room.messages().first().id, messageID(500));
    QCOMPARE(room.events().size(), 1000);
    // $m500 is the first message left; the cursor at $m20 is gone, and c600 is the oldest
    // remaining. Messages before the cut can be loaded again, so the room no longer counts as
    // exhausted.
    QCOMPARE(room.previousBatch, std::optional<QString>("c600"));
    QVERIFY(!room.historyExhausted);
    QCOMPARE(room.historyCursors.keys(), QStringList{messageID(600)});
    QVERIFY(room.messageRevision() != revision);

    // At exactly 1,000 messages nothing is cut, so the exhausted flag must survive.
    ChatRoom atLimit = roomWith(1000, {20});
    atLimit.historyExhausted = true;
    trimHistory(atLimit);
    QCOMPARE(atLimit.messages().size(), 1000);
    QVERIFY(atLimit.historyExhausted);
}

// The only cursor is on $m0, which a cut would remove. Older messages could then no longer be
// loaded, so the room keeps all 1,001 messages even though that is above the limit.
void MessageCacheTests::trimKeepsARoomWithoutCachedPart() {
    ChatRoom room = roomWith(1001, {0});
    trimHistory(room);
    QCOMPARE(room.messages().size(), 1001);
    QCOMPARE(room.historyCursors.size(), 1);
}

void MessageCacheTests::restoreNeedsTheLatestEvent_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("gap between cache and sync") << "gap";
    QTest::newRow("another room's history") << "other room";
    QTest::newRow("encrypted room") << "encrypted";
}

void MessageCacheTests::restoreNeedsTheLatestEvent() {
    QFETCH(QString, kind);
    // The history covers $m0 to $m9, so its latest event is $m9.
    auto history = *cachedHistory(roomWith(10, {0}));
    // For the gap the sync brings $m10 and $m11 without $m9, and nothing shows whether messages
    // are missing between the two sides. The other kinds bring $m9 and $m10, so only the room id
    // or the encryption can stop the restore.
    ChatRoom synced = roomWith(2, {}, kind == "gap" ? 10 : 9);
    synced.previousBatch = "sync-back";
    if (kind == "other room")
        history.roomID = "!other:example.org";
    if (kind == "encrypted")
        synced.encrypted = true;
    const QStringList before = messageIDs(synced);
    restoreHistory(synced, history);
    // A refused restore must change nothing: the messages, the previous batch and the cursors stay
    // as the sync left them.
    QCOMPARE(messageIDs(synced), before);
    QCOMPARE(synced.previousBatch, std::optional<QString>("sync-back"));
    QVERIFY(synced.historyCursors.isEmpty());
}

void MessageCacheTests::restoreKeepsTheSyncedEntries_data() {
    QTest::addColumn<int>("newer");
    // The merge starts from the larger side, so both sides are tried.
    QTest::newRow("sync smaller than the cache") << 1;
    QTest::newRow("sync larger than the cache") << 30;
}

void MessageCacheTests::restoreKeepsTheSyncedEntries() {
    QFETCH(int, newer);
    ChatRoom cachedRoom = roomWith(9, {5});
    // $m9 exists on both sides with different bodies and different cursors, which shows which side
    // wins.
    cachedRoom.ingest({message(9, "cached")});
    cachedRoom.historyCursors.insert(messageID(9), "cached-cursor");
    cachedRoom.previousBatch = "cached-back";
    cachedRoom.historyExhausted = true;
    const auto history = *cachedHistory(cachedRoom);

    ChatRoom synced(kRoom);
    QList<MatrixEvent> events{message(9, "synced")};
    for (int i = 0; i < newer; ++i)
        events.append(message(10 + i));
    synced.ingest(events);
    // Confirms that the row tests the side it is named for: the cache holds 10 events, and the
    // sync holds 2 when newer is 1 and 31 when it is 30.
    QCOMPARE(synced.events().size() > history.events.size(), newer > 1);
    synced.historyCursors.insert(messageID(9), "synced-cursor");
    synced.previousBatch = "sync-back";
    restoreHistory(synced, history);

    QCOMPARE(synced.messages().size(), 10 + newer);
    QCOMPARE(synced.messages().at(9).body, QString("synced"));
    // Where both sides have an entry for one event, the synced one wins; $m5 is known only to the
    // cache and is added. The previous batch and the exhausted flag come from the cache, because
    // its messages now form the start of the list.
    QCOMPARE(synced.historyCursors.value(messageID(9)), QString("synced-cursor"));
    QCOMPARE(synced.historyCursors.value(messageID(5)), QString("c5"));
    QCOMPARE(synced.previousBatch, std::optional<QString>("cached-back"));
    QVERIFY(synced.historyExhausted);
}

//! What a first sync brings into a room whose cache holds $m1 … $m9, by kind.
QList<MatrixEvent> syncedEventsFor(const QString& kind) {
    // Each list contains $m9, the latest cached event, since restoreHistory() would otherwise
    // leave the room unchanged.
    if (kind == "edit")
        return {message(9), edit("$m20", 3)};
    if (kind == "redaction")
        return {message(9), redaction("$m21", messageID(4))};
    if (kind == "other version")
        return {message(2, "synced"), message(9)};
    if (kind == "older")
        return {message(0), message(9)};
    return {message(9), message(10), message(11)};
}

void MessageCacheTests::restoreEqualsADerivationOfTheMergedEvents_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readFromDisk");
    const QList<std::pair<const char*, QString>> cases{
        {"newer plain messages", "newer"},
        {"an edit of a cached message", "edit"},
        {"a redaction of a cached message", "redaction"},
        {"another version of a cached event", "other version"},
        {"a message older than the cache", "older"},
    };
    // Each case runs with a history read back from the file and with one taken straight from the
    // room, because both forms must restore alike.
    for (const auto& [name, kind] : cases) {
        QTest::addRow("%s, read", name) << kind << true;
        QTest::addRow("%s, in memory", name) << kind << false;
    }
}

void MessageCacheTests::restoreEqualsADerivationOfTheMergedEvents() {
    QFETCH(QString, kind);
    QFETCH(bool, readFromDisk);
    const QList<MatrixEvent> syncedEvents = syncedEventsFor(kind);
    ChatRoom cachedRoom = roomWith(9, {1}, 1);
    auto history = *cachedHistory(cachedRoom);
    if (readFromDisk) {
        MessageCache cache(MessageCache::defaultDirectory());
        cache.save(cachedRoom, kAccount, false);
        // The read waits behind the save on the serial queue, and its result replaces the history
        // made in memory.
        history = awaitTask(cache.read(kAccount, {kRoom})).value(kRoom);
    }
    ChatRoom synced(kRoom);
    synced.ingest(syncedEvents);

    // The synced event stays where both hold one.
    QHash<QString, MatrixEvent> merged = history.events;
    for (const MatrixEvent& event : syncedEvents)
        merged.insert(event.id(), event);
    // The yardstick: a second room given the merged events in one go, against which the restored
    // room is compared.
    ChatRoom expected(kRoom);
    expected.setEvents(merged);
    expected.ingest({});

    const auto revision = synced.messageRevision();
    restoreHistory(synced, history);
    // For "edit" the cache holds 9 events and the sync adds $m20, which gives 10; $m9 is on both
    // sides and counts once.
    QCOMPARE(synced.events().keys().size(), merged.size());
    QVERIFY(synced.messageRevision() != revision);
    // Reduces each message to its id, latest id and body, in list order, so a difference in order,
    // in applied edits or in text shows up.
    const auto described = [](const ChatRoom& room) {
        QStringList lines;
        for (const ChatMessage& m : room.messages())
            lines.append(m.id + '|' + m.latestID + '|' + m.body);
        return lines;
    };
    QCOMPARE(described(synced), described(expected));
    // Later ingestion goes on from the restored list as from a derived one.
    synced.ingest({message(40)});
    expected.ingest({message(40)});
    QCOMPARE(described(synced), described(expected));
}

void MessageCacheTests::removeDeletesARoomOrAnAccount() {
    const QUuid other = QUuid::createUuid();
    MessageCache cache(MessageCache::defaultDirectory());
    cache.save(roomWith(2, {}, 0, "!a:x"), kAccount, false);
    cache.save(roomWith(2, {}, 0, "!b:x"), kAccount, false);
    // The same room id under a second account gives the same file name in another folder, so a
    // removal that ignored the account would be caught.
    cache.save(roomWith(2, {}, 0, "!a:x"), other, false);
    cache.remove("!a:x", kAccount);
    flush(cache);
    QCOMPARE(filesIn(accountFolder()), QStringList{digest("!b:x")});

    cache.removeAccount(kAccount);
    flush(cache);
    // The account's folder itself goes, not just the files in it, while the other account keeps
    // its own.
    QVERIFY(!QFileInfo::exists(accountFolder()));
    QCOMPARE(filesIn(accountFolder(other)), QStringList{digest("!a:x")});
}

void MessageCacheTests::clearDeletesEverything() {
    MessageCache cache(MessageCache::defaultDirectory());
    cache.save(roomWith(2), kAccount, false);
    cache.save(roomWith(2), QUuid::createUuid(), false);
    awaitTask(cache.clear());
    // The cache directory is removed along with its accounts. A later read finds nothing, and a
    // second clear() still completes with no directory there.
    QVERIFY(!QFileInfo::exists(MessageCache::defaultDirectory()));
    QVERIFY(awaitTask(cache.read(kAccount, {kRoom})).isEmpty());
    awaitTask(cache.clear());
}

// Provides a main() with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(MessageCacheTests)
