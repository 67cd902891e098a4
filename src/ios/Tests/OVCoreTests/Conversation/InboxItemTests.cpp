/*
 * Checks how questions, approvals, reminders, mentions and work become inbox items, and which of
 * them are shown at a given time. Small builders create the source objects with fixed ids, and
 * item() writes out the expected result, so a row reads as source against outcome. The title and
 * visibility tests are separate: reminderTitle() covers text shortening, while visibleAt() feeds
 * finished items through visible() and checks the surviving ids, titles and order together.
 */
#include "InboxItemTests.h"

#include "Conversation/InboxItem.h"
#include "JSON/JSONDecoding.h"

#include <QTest>

//! Readable failures for whole items.
char* toString(const InboxItem& item) {
    const QString text =
        QStringLiteral("{%1 | %2 | %3 | kind %4 | %5 | count %6 | %7}")
            .arg(item.id, item.room, item.event.value_or(QStringLiteral("<none>")))
            .arg(int(item.kind))
            .arg(item.title)
            .arg(item.count)
            .arg(item.deadline ? QString::number(*item.deadline) : QStringLiteral("<none>"));
    // Qt Test frees the returned text with delete[], so it must be a heap copy made by qstrdup and
    // not a pointer into the temporary byte array.
    return qstrdup(text.toUtf8().constData());
}

namespace {

using Kind = InboxItem::Kind;

const QString kRoom = QStringLiteral("!r:x");
const QString kMe = QStringLiteral("@me:x");
const QString kAgent = QStringLiteral("@agent:x");

// Dereferences the decoded object unchecked, so the text must be a JSON object.
JSONObject object(const QByteArray& json) {
    return *JSONValue::decode(json).object();
}

MatrixEvent event(const QString& id, const QByteArray& content, qint64 ts = 1000,
                  const QString& sender = kAgent) {
    MatrixEvent e;
    e.event_id = id;
    e.sender = sender;
    e.room_id = kRoom;
    e.type = QStringLiteral("m.room.message");
    e.origin_server_ts = double(ts);
    e.content = object(content);
    return e;
}

ChatMessage message(const QString& body, const QByteArray& extra = "{}") {
    ChatMessage m;
    m.id = m.latestID = QStringLiteral("$m");
    m.sender = kAgent;
    m.timestamp = m.updatedAt = 1000;
    m.content = object(extra);
    // The body is inserted after the extra content, so it replaces any body given there and agrees
    // with m.body.
    m.content.insert(QStringLiteral("body"), body);
    m.body = body;
    return m;
}

QuestionRequest question(QList<HumanQuestion> questions, double deadline) {
    QuestionRequest request;
    // Room, sender and this id together make up the expected item id
    // "question/!r:x/@agent:x/ask-1".
    request.requestID = QStringLiteral("ask-1");
    request.roomID = kRoom;
    request.eventID = QStringLiteral("$q");
    request.sender = kAgent;
    request.questions = std::move(questions);
    request.responseDeadline = deadline;
    return request;
}

Approval approval(std::optional<double> expiresAt) {
    Approval a;
    // The approval's own id already contains the room, so the item id is just this with
    // "approval/" in front.
    a.id = kRoom + QStringLiteral("/@agent:x/zudar/ctx/req");
    a.roomID = kRoom;
    a.eventID = QStringLiteral("$a");
    a.tool = QStringLiteral("shell");
    a.expiresAt = expiresAt;
    return a;
}

WorkItem work(const QByteArray& attention) {
    Project project;
    // Team and project supply the "work/dev/P" part of each expected work id; the task and the
    // rest come from the attention JSON.
    project.project_id = QStringLiteral("P");
    project.team_id = QStringLiteral("dev");
    return WorkItem(project, decodeJSON<AttentionItem>(attention));
}

//! A room holding "$orig" and its edit "$edit".
MatrixState stateWithEdit() {
    ChatRoom room(kRoom);
    // The edit is a separate, later event that points at $orig through m.replace. Work rows use it
    // to tell the id that was referred to from the message that is shown.
    room.ingest({event("$orig", R"({"msgtype": "m.text", "body": "原文"})"),
                 event("$edit", R"({"msgtype": "m.text", "body": "* 新",
                      "m.new_content": {"msgtype": "m.text", "body": "新"},
                      "m.relates_to": {"rel_type": "m.replace", "event_id": "$orig"}})",
                       2000)});
    MatrixState state;
    state.rooms.insert(room.id, room);
    return state;
}

ChatRoom mentionRoom(bool withMention) {
    ChatRoom room(kRoom, QStringLiteral("研发群"));
    // The count is set independently of the loaded messages, so a room can report three mentions
    // without holding any message that mentions the user.
    room.highlights = 3;
    room.members = {{kMe, kMe}, {kAgent, kAgent}};
    QList<MatrixEvent> events{event("$plain", R"({"msgtype": "m.text", "body": "hi"})")};
    // Only $at lists the user under m.mentions; $plain is there as a message that must not be
    // chosen.
    if (withMention)
        events.append(event("$at", R"({"msgtype": "m.text", "body": "@me 看看",
                                       "m.mentions": {"user_ids": ["@me:x"]}})",
                            2000));
    room.ingest(events);
    return room;
}

InboxItem item(QString id, Kind kind, QString title, std::optional<QString> event = {},
               std::optional<qint64> deadline = {}, QString room = kRoom) {
    // The count is fixed at 1, so a row that expects another count has to set it afterwards, as
    // the mention rows do.
    return {std::move(id), std::move(room), std::move(event), kind, std::move(title), 1, deadline};
}

} // namespace

void InboxItemTests::items_data() {
    QTest::addColumn<InboxItem>("built");
    QTest::addColumn<InboxItem>("expected");

    const QString questionID = QStringLiteral("question/!r:x/@agent:x/ask-1");
    // The fraction .4 pushes the deadline up to the next whole millisecond, so the item does not
    // lapse before the question does.
    QTest::newRow("question titled by its first question, deadline rounded up")
        << InboxItem::question(question({{"a", "用哪个？", {}, false}, {"b", "第二个", {}, false}},
                                        1'700'000'000'000.4))
        << item(questionID, Kind::Decision, "用哪个？", "$q", 1'700'000'000'001);
    QTest::newRow("question without questions")
        << InboxItem::question(question({}, 5000))
        << item(questionID, Kind::Decision, "待回答", "$q", 5000);
    // The placeholder title is used only when the question list is empty. A first question with
    // empty text keeps its empty title.
    QTest::newRow("question whose first text is empty")
        << InboxItem::question(question({{"a", "", {}, false}}, 5000))
        << item(questionID, Kind::Decision, "", "$q", 5000);

    const QString approvalID = QStringLiteral("approval/!r:x/@agent:x/zudar/ctx/req");
    QTest::newRow("approval with expiry")
        << InboxItem::approval(approval(7000.0))
        << item(approvalID, Kind::Decision, "审批 · shell", "$a", 7000);
    // No expiry means no deadline at all, not a deadline of zero, which would already have passed.
    QTest::newRow("approval without expiry never lapses")
        << InboxItem::approval(approval(std::nullopt))
        << item(approvalID, Kind::Decision, "审批 · shell", "$a");

    QTest::newRow("reminder") << InboxItem::reminder(kRoom, message("该写日报了"))
                              << item("reminder/$m", Kind::Reminder, "助手提醒 · 该写日报了", "$m");

    InboxItem mentions =
        item("mention/!r:x", Kind::Mention, QStringLiteral("@我 · 研发群 · 3 条"), "$at");
    // Matches the highlights set in mentionRoom(), the same number that appears in the title.
    mentions.count = 3;
    QTest::newRow("mention opens at the latest unread mention")
        << InboxItem::mention(mentionRoom(true), kMe) << mentions;
    // The previous row holds its own copy, so the item can be reused here. Title and count stay
    // the same because they come from the room; only the event to open is missing.
    mentions.event.reset();
    QTest::newRow("mention without a loaded mentioning message")
        << InboxItem::mention(mentionRoom(false), kMe) << mentions;

    const MatrixState edited = stateWithEdit();
    // The closing brace is left off on purpose: each row appends its room, event or expiry and
    // then closes the object.
    const QByteArray base = R"({"task_id": "T", "task_title": "t", "kind": "review",
                                "question": "请审阅", "resolved": false)";
    // The item id keeps the referenced $edit, while the event to open becomes $orig, the message
    // the room displays.
    QTest::newRow("work at an edit opens the edited message")
        << InboxItem::work(work(base + R"(, "room_id": "!r:x", "event_id": "$edit"})"), 4, edited)
        << item("work/dev/P/T/$edit", Kind::Work, "请审阅", "$orig");
    QTest::newRow("work at an event the room does not show keeps it")
        << InboxItem::work(work(base + R"(, "room_id": "!r:x", "event_id": "$gone"})"), 4, edited)
        << item("work/dev/P/T/$gone", Kind::Work, "请审阅", "$gone");
    // The empty state has no room in which to look up the edit, so $edit itself remains the event
    // to open.
    QTest::newRow("work in a room not synced keeps its event")
        << InboxItem::work(work(base + R"(, "room_id": "!r:x", "event_id": "$edit"})"), 0, {})
        << item("work/dev/P/T/$edit", Kind::Work, "请审阅", "$edit");
    // Without an event id, the kind and the position passed in take its place in the item id, here
    // review/3, so that several such items of one task stay distinct.
    QTest::newRow("work without event counts its position")
        << InboxItem::work(work(base + R"(, "room_id": "!r:x"})"), 3, edited)
        << item("work/dev/P/T/review/3", Kind::Work, "请审阅");
    // 22:13:20 UTC on that day is 1,700,000,000 seconds after the epoch, so with the half second
    // the deadline is 1,700,000,000,500 milliseconds.
    QTest::newRow("work expiring at an ISO time")
        << InboxItem::work(
               work(base + R"(, "room_id": "!r:x", "expires_at": "2023-11-14T22:13:20.500Z"})"), 0,
               edited)
        << item("work/dev/P/T/review/0", Kind::Work, "请审阅", {}, 1'700'000'000'500);
    QTest::newRow("work expiring at milliseconds")
        << InboxItem::work(work(base + R"(, "room_id": "!r:x", "expires_at": 9000})"), 1, edited)
        << item("work/dev/P/T/review/1", Kind::Work, "请审阅", {}, 9000);
    // Text that cannot be read as a time leaves the deadline unset, and the item is still built.
    QTest::newRow("work with an unreadable expiry never lapses")
        << InboxItem::work(work(base + R"(, "room_id": "!r:x", "expires_at": "soon"})"), 1, edited)
        << item("work/dev/P/T/review/1", Kind::Work, "请审阅");
}

void InboxItemTests::items() {
    QFETCH(InboxItem, built);
    QFETCH(InboxItem, expected);
    QCOMPARE(built, expected);
}

void InboxItemTests::reminderTitle_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("title");

    const QByteArray none = "{}";
    // Outer white space is dropped, the two lines before the blank line are joined with one space,
    // and everything after the blank line is left out.
    QTest::newRow("first paragraph on one line")
        << QStringLiteral("  第一行\n第二行\n\n第三行\n第四行") << none
        << QStringLiteral("助手提醒 · 第一行 第二行");
    QTest::newRow("a blank line of spaces ends the paragraph")
        << QStringLiteral("甲\n   \n乙") << none << QStringLiteral("助手提醒 · 甲");
    QTest::newRow("CRLF is one line end")
        << QStringLiteral("甲\r\n乙\r\n\r\n丙") << none << QStringLiteral("助手提醒 · 甲 乙");
    // U+2028 ends a line like a newline does, and two U+2029 in a row make the empty line that
    // ends the paragraph.
    QTest::newRow("line separators end lines too")
        << QStringLiteral("甲\u2028乙\u2029\u2029丙") << none << QStringLiteral("助手提醒 · 甲 乙");
    // With no text left, the separator is dropped too and the default title stands alone.
    QTest::newRow("white space only")
        << QStringLiteral(" \n\t ") << none << QStringLiteral("助手提醒");
    QTest::newRow("runs of white space become one space")
        << QStringLiteral("看\t\t一下   这个") << none << QStringLiteral("助手提醒 · 看 一下 这个");
    QTest::newRow("markdown link keeps its label")
        << QStringLiteral("打开[任务面板](#workbench/tasks/T-1)继续") << none
        << QStringLiteral("助手提醒 · 打开任务面板继续");
    QTest::newRow("own title") << QStringLiteral("内容")
                               << QByteArray(
                                      R"({"org.orvanta.assistant_reminder": {"title": "日报"}})")
                               << QStringLiteral("日报 · 内容");
    // A title that is present but empty is used as it is, so the result begins with the separator.
    // Only a missing or non-text title falls back to the default.
    QTest::newRow("empty own title stays empty")
        << QStringLiteral("内容")
        << QByteArray(R"({"org.orvanta.assistant_reminder": {"title": ""}})")
        << QStringLiteral(" · 内容");
    QTest::newRow("title that is not text")
        << QStringLiteral("内容")
        << QByteArray(R"({"org.orvanta.assistant_reminder": {"title": 3}})")
        << QStringLiteral("助手提醒 · 内容");
    QTest::newRow("own title without text")
        << QStringLiteral("")
        << QByteArray(R"({"org.orvanta.assistant_reminder": {"title": "日报"}})")
        << QStringLiteral("日报");

    // The limit applies to the text after the separator; the title in front is not counted.
    QTest::newRow("160 characters stay whole")
        << QString(160, u'字') << none << QStringLiteral("助手提醒 · ") + QString(160, u'字');
    // 159 characters plus the ellipsis make 160, so a shortened text is no longer than the longest
    // uncut one.
    QTest::newRow("161 characters are cut to 159 and an ellipsis")
        << QString(161, u'字') << none
        << QStringLiteral("助手提醒 · ") + QString(159, u'字') + QStringLiteral("…");
    // A thumb with a skin tone is two code points and four UTF-16 units but one visible character.
    // Counting units would cut 160 of them, which are 640 units, and could split one in the
    // middle.
    const QString thumb = QStringLiteral("👍🏽");
    QTest::newRow("characters are counted as people see them")
        << thumb.repeated(161) << none
        << QStringLiteral("助手提醒 · ") + thumb.repeated(159) + QStringLiteral("…");
    QTest::newRow("multi-unit characters under the limit stay whole")
        << thumb.repeated(160) << none << QStringLiteral("助手提醒 · ") + thumb.repeated(160);
}

void InboxItemTests::reminderTitle() {
    QFETCH(QString, body);
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QCOMPARE(InboxItem::reminderTitle(message(body, content)), title);
}

void InboxItemTests::visibleAt_data() {
    QTest::addColumn<QList<InboxItem>>("items");
    QTest::addColumn<QStringList>("shown");

    // Every case is read at 1000.
    const auto decision = [](QString id, std::optional<qint64> deadline) {
        // Decisions made here sit at event $e unless stated otherwise, so work placed at $e is
        // what they can cover.
        return item(std::move(id), Kind::Decision, "决定", "$e", deadline);
    };
    const auto workAt = [](QString id, std::optional<QString> event,
                           std::optional<qint64> deadline = {}, QString room = kRoom) {
        return item(std::move(id), Kind::Work, "工作", std::move(event), deadline, std::move(room));
    };

    // The deadline itself is already too late: at 1000 the item due at 1000 is gone, and the one
    // due at 1001 remains.
    QTest::newRow("a decision lapses exactly at its deadline")
        << QList<InboxItem>{decision("d-now", 1000), decision("d-later", 1001),
                            decision("d-never", std::nullopt)}
        << QStringList{"d-later|决定", "d-never|决定"};
    QTest::newRow("reminders and mentions without deadline stay")
        << QList<InboxItem>{item("r", Kind::Reminder, "提醒", "$e"),
                            item("m", Kind::Mention, "@我", "$e")}
        << QStringList{"r|提醒", "m|@我"};
    // Unlike decisions, work is kept after its deadline and gets a prefix in its title. The bound
    // is the same, so work due at 1000 is marked and work due at 1001 is not.
    QTest::newRow("overdue work stays marked, also exactly at its deadline")
        << QList<InboxItem>{workAt("w-now", "$1", 1000), workAt("w-past", "$2", 10),
                            workAt("w-later", "$3", 1001)}
        << QStringList{"w-now|已超时 · 工作", "w-past|已超时 · 工作", "w-later|工作"};
    // The work comes first in the input, so covering cannot depend on the decision having been
    // seen earlier.
    QTest::newRow("work covered by a decision of the same room and event")
        << QList<InboxItem>{workAt("w", "$e"), decision("d", std::nullopt)}
        << QStringList{"d|决定"};
    // Lapsed decisions must be removed before covering is worked out; otherwise the work at $e
    // would vanish along with the decision.
    QTest::newRow("a lapsed decision covers nothing")
        << QList<InboxItem>{decision("d", 1000), workAt("w", "$e")} << QStringList{"w|工作"};
    QTest::newRow("reminders and mentions at the same event do not cover")
        << QList<InboxItem>{item("r", Kind::Reminder, "提醒", "$e"),
                            item("m", Kind::Mention, "@我", "$e"), workAt("w", "$e")}
        << QStringList{"r|提醒", "m|@我", "w|工作"};
    // Input order decides here: w1 is kept although it is overdue and w2 is not.
    QTest::newRow("of two work items at one event only the first stays")
        << QList<InboxItem>{workAt("w1", "$e", 5), workAt("w2", "$e")}
        << QStringList{"w1|已超时 · 工作"};
    // Covering compares the room as well as the event id, so an equal event id alone is not
    // enough.
    QTest::newRow("the same event in another room is not covered")
        << QList<InboxItem>{decision("d", std::nullopt), workAt("w", "$e", {}, "!other:x")}
        << QStringList{"d|决定", "w|工作"};
    // Two absent events do not count as equal, so w1 and w2 do not displace each other.
    QTest::newRow("work without an event is never covered")
        << QList<InboxItem>{workAt("w1", std::nullopt), workAt("w2", std::nullopt),
                            decision("d", std::nullopt)}
        << QStringList{"d|决定", "w1|工作", "w2|工作"};
    // Only work is moved to the end. The reminder and the decision keep their input order, so this
    // is not a full sort by kind.
    QTest::newRow("work follows every other kind")
        << QList<InboxItem>{workAt("w", "$9"), item("r", Kind::Reminder, "提醒"),
                            decision("d", std::nullopt)}
        << QStringList{"r|提醒", "d|决定", "w|工作"};
}

void InboxItemTests::visibleAt() {
    QFETCH(QList<InboxItem>, items);
    QFETCH(QStringList, shown);
    QStringList result;
    // Joining id and title lets one list comparison check which items remain, their order and the
    // overdue prefix.
    for (const InboxItem& kept : visible(items, 1000))
        result.append(kept.id + u'|' + kept.title);
    QCOMPARE(result, shown);
}

// Runs the slots under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(InboxItemTests)
