/*
 * Tests how TimelineCache derives conversation rows from a room and what it keeps between calls.
 * Helpers build agent messages of one run, and a preview among them gives a turn its starting
 * time. A test calls rows() first, because the durations, the generation and the progressive reply
 * are read as results of that derivation; several then ingest further events and ask again. Each
 * test builds its own room and cache, so nothing carries over.
 */
#include "TimelineCacheTests.h"

#include "Chat/TimelineCache.h"
#include "Conversation/ConversationRow.h"
#include "Support/RoomSupport.h"

#include <QTest>

namespace {

using rooms::kAgent;

//! An agent's message of run "r1"; `extra` is merged into its content.
MatrixEvent agentText(const QString& id, qint64 ts, JSONObject extra = {}) {
    MatrixEvent event = rooms::message(id, ts, kAgent);
    event.content = {{"msgtype", "m.text"}, {"body", "答复 " + id}, {"org.orvanta.run_id", "r1"}};
    // Inserting under an existing key overwrites it, so `extra` can replace the defaults above as
    // well as add to them.
    for (auto member = extra.cbegin(); member != extra.cend(); ++member)
        event.content.insert(member.key(), member.value());
    return event;
}

MatrixEvent preview(const QString& id, qint64 ts) {
    return agentText(id, ts, {{"org.orvanta.answer_preview", true}});
}

const QSet<QString> kAgents{kAgent};

} // namespace

void TimelineCacheTests::durationText_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a second") << qint64(0) << "用时不到 1 秒";
    QTest::newRow("59") << qint64(59) << "用时 59 秒";
    // Once minutes appear the seconds take two digits, and smaller units stay visible even at
    // zero. Hours and minutes are not padded.
    QTest::newRow("a minute") << qint64(60) << "用时 1 分 00 秒";
    QTest::newRow("minutes") << qint64(65) << "用时 1 分 05 秒";
    QTest::newRow("an hour") << qint64(3600) << "用时 1 小时 0 分 00 秒";
    QTest::newRow("a day") << qint64(86400) << "用时 1 天 0 小时 0 分 00 秒";
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit.
    QTest::newRow("everything") << qint64(90061) << "用时 1 天 1 小时 1 分 01 秒";
}

void TimelineCacheTests::durationText() {
    QFETCH(qint64, seconds);
    QTEST(TimelineCache::durationText(seconds), "text");
}

void TimelineCacheTests::turnDurations_data() {
    QTest::addColumn<QList<MatrixEvent>>("events");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("text");
    // 400 ms is zero whole seconds, which reads as less than a second rather than as 0.
    QTest::newRow("0.4 s after the preview")
        << QList<MatrixEvent>{preview("$p", 10'000), agentText("$a", 10'400)} << "$a"
        << "用时不到 1 秒";
    // 59,900 ms is cut to 59 seconds, not rounded up to a minute.
    QTest::newRow("59.9 s") << QList<MatrixEvent>{preview("$p", 10'000), agentText("$a", 69'900)}
                            << "$a"
                            << "用时 59 秒";
    // Counting from $p1 gives 70 - 10 = 60 seconds; counting from $p2 would give 30.
    QTest::newRow("earlier preview wins")
        << QList<MatrixEvent>{preview("$p1", 10'000), preview("$p2", 40'000),
                              agentText("$a", 70'000)}
        << "$a"
        << "用时 1 分 00 秒";
    QTest::newRow("measured to the newest edit")
        << QList<MatrixEvent>{preview("$p", 10'000), agentText("$a", 20'000),
                              [] {
                                  // The edit points at $a, so its time ends that turn: 130 - 10 =
                                  // 120 seconds. The time of $a itself would give only 10.
                                  MatrixEvent edit = agentText("$e", 130'000);
                                  edit.content.insert("m.new_content",
                                                      JSONObject{{"msgtype", "m.text"},
                                                                 {"body", "改"},
                                                                 {"org.orvanta.run_id", "r1"}});
                                  edit.content.insert(
                                      "m.relates_to",
                                      JSONObject{{"rel_type", "m.replace"}, {"event_id", "$a"}});
                                  return edit;
                              }()}
        << "$a"
        << "用时 2 分 00 秒";
    // Without a preview there is no start to measure from.
    QTest::newRow("no start, no text") << QList<MatrixEvent>{agentText("$a", 20'000)} << "$a"
                                       << "";
    QTest::newRow("stopped reply")
        << QList<MatrixEvent>{preview("$p", 10'000),
                              [] {
                                  MatrixEvent stopped = agentText("$a", 20'000);
                                  // This flag alone suppresses the text; the 10 seconds since the
                                  // preview would otherwise be shown.
                                  stopped.content.insert("org.orvanta.progress_only", true);
                                  return stopped;
                              }()}
        << "$a"
        << "";
}

void TimelineCacheTests::turnDurations() {
    QFETCH(QList<MatrixEvent>, events);
    QFETCH(QString, row);
    const ChatRoom room = rooms::room(events);
    TimelineCache cache;
    // Called for its effect: it derives the durations read on the next line.
    cache.rows(&room, kAgents, std::nullopt);
    // Durations are keyed by row id, and a missing key yields an empty string, which is what the
    // rows expecting no text compare with.
    QTEST(cache.turnDurations().value(row), "text");
}

void TimelineCacheTests::rowsAreCachedPerRevision() {
    ChatRoom room = rooms::room(rooms::messages(1, 3));
    TimelineCache cache;
    // Keeps the address, not a copy, so that the comparison below can tell reused rows from equal
    // ones derived again.
    const QList<ConversationRow>* first = &cache.rows(&room, kAgents, std::nullopt);
    QCOMPARE(first->size(), 3);
    // The same revision returns the very same rows.
    QCOMPARE(&cache.rows(&room, kAgents, std::nullopt), first);
    // New events move the room to another revision, so the next call has to show the fourth
    // message.
    room.ingest({rooms::message("$4", 4 * 60'000)});
    QCOMPARE(cache.rows(&room, kAgents, std::nullopt).size(), 4);
    // A null room is accepted and gives no rows.
    QVERIFY(cache.rows(nullptr, kAgents, std::nullopt).isEmpty());
    QVERIFY(!cache.progressiveID());
}

void TimelineCacheTests::currentRowsOnlyWhileTheRoomIsUnchanged() {
    ChatRoom room = rooms::room(rooms::messages(1, 3));
    TimelineCache cache;
    // current() only looks up what rows() has derived; before the first derivation it returns null
    // instead of deriving.
    QCOMPARE(cache.current(room, kAgents, std::nullopt), nullptr);
    const QList<ConversationRow>* rows = &cache.rows(&room, kAgents, std::nullopt);
    QCOMPARE(cache.current(room, kAgents, std::nullopt), rows);
    // Other agents, another thread or another room were never derived.
    QCOMPARE(cache.current(room, {}, std::nullopt), nullptr);
    QCOMPARE(cache.current(room, kAgents, QStringLiteral("$1")), nullptr);
    // The events are the same as in the first room, so only the id can tell the two apart.
    ChatRoom other = rooms::room(rooms::messages(1, 3));
    other.id = QStringLiteral("!other:x");
    QCOMPARE(cache.current(other, kAgents, std::nullopt), nullptr);
    // A new message leaves them behind until they are derived again.
    room.ingest({rooms::message("$4", 4 * 60'000)});
    QCOMPARE(cache.current(room, kAgents, std::nullopt), nullptr);
    rows = &cache.rows(&room, kAgents, std::nullopt);
    QCOMPARE(cache.current(room, kAgents, std::nullopt), rows);
    QCOMPARE(rows->size(), 4);
}

void TimelineCacheTests::aPersonsMessageOnlyAddsItsRow() {
    ChatRoom room = rooms::room({preview("$p", 10'000), agentText("$a", 75'000)});
    TimelineCache cache;
    cache.rows(&room, kAgents, std::nullopt);
    // The generation tells a cheap append from a full derivation: it must stay the same for a
    // person's message and change when everything is derived again.
    const quint64 generation = cache.generation();
    room.ingest({rooms::message("$n", 80'000, rooms::kMe)});
    const QList<ConversationRow>& rows = cache.rows(&room, kAgents, std::nullopt);
    QCOMPARE(cache.generation(), generation);
    QStringList ids;
    QStringList expected;
    for (const ConversationRow& row : rows)
        ids << row.id();
    // A fresh derivation is the reference: the shortcut must end with the same ids in the same
    // order.
    for (const ConversationRow& row : conversationRows(room, kAgents))
        expected << row.id();
    QCOMPARE(ids, expected);
    QCOMPARE(ids.last(), QStringLiteral("$n"));
    // The durations must also match a fresh computation, so appending cannot leave them stale.
    QCOMPARE(cache.turnDurations(),
             TimelineCache::durations(conversationRows(room, kAgents), room.messages()));
    // From the preview at 10,000 to the answer at 75,000 is 65 seconds; the person's later message
    // does not extend the turn.
    QCOMPARE(cache.turnDurations().value("$a"), QStringLiteral("用时 1 分 05 秒"));
    // An agent's message may fold into earlier rows: everything is derived again.
    room.ingest({agentText("$b", 90'000)});
    cache.rows(&room, kAgents, std::nullopt);
    QVERIFY(cache.generation() != generation);
}

void TimelineCacheTests::progressiveReply_data() {
    QTest::addColumn<bool>("watchedStreaming");
    QTest::addColumn<bool>("chosen");
    // The final reply is picked for progressive display only if no streaming message of its run
    // was in the rows before it.
    QTest::newRow("arrives whole") << false << true;
    QTest::newRow("was watched while streaming") << true << false;
}

void TimelineCacheTests::progressiveReply() {
    QFETCH(bool, watchedStreaming);
    QList<MatrixEvent> events = rooms::messages(1, 2);
    if (watchedStreaming) {
        // Same run as the final reply but another event id, so the link between them is the run.
        MatrixEvent streaming = agentText("$s", 3 * 60'000, {{"org.orvanta.streaming", true}});
        events.append(streaming);
    }
    ChatRoom room = rooms::room(events);
    TimelineCache cache;
    // This first derivation sets what has already been seen; without it $final would not count as
    // newly arrived.
    cache.rows(&room, kAgents, std::nullopt);
    room.ingest({agentText("$final", 4 * 60'000)});
    cache.rows(&room, kAgents, std::nullopt);
    QFETCH(bool, chosen);
    // False covers both no chosen reply and a different one.
    QCOMPARE(cache.progressiveID() == std::optional<QString>("$final"), chosen);
}

QTEST_GUILESS_MAIN(TimelineCacheTests)
