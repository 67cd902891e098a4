/*
 * Runs one room per row of reading.json and compares what ChatRoom reports about reading with the
 * row's "expect" object. The room is built from the row first and its unread count set on top,
 * before any query runs. The five answers go into one object compared as encoded text, so one
 * comparison covers them all.
 */
#include "Room/ChatRoom.h"
#include "RoomFixtures.h"

#include <QTest>

Q_DECLARE_METATYPE(JSONObject)

namespace {

JSONValue optionalText(const std::optional<QString>& text) {
    return text ? JSONValue(*text) : JSONValue();
}

} // namespace

class ChatRoomReadingTests : public QObject {
    Q_OBJECT

private slots:
    void readingPosition_data();
    void readingPosition();
};

void ChatRoomReadingTests::readingPosition_data() {
    addFixtureRows("reading.json");
}

void ChatRoomReadingTests::readingPosition() {
    QFETCH(JSONObject, testCase);
    ChatRoom room = roomFrom(testCase);
    // The row must hold a numeric "unread" and a text "user", since both are dereferenced without
    // a check.
    room.unread = qint64(*testCase.value("unread").number());
    const QString user = *testCase.value("user").string();
    JSONArray reminders;
    for (const auto& message : room.reminders(user))
        reminders.append(message.id);
    const JSONObject actual{{"latestEventID", optionalText(room.latestEventID())},
                            {"receiptEventID", optionalText(room.receiptEventID())},
                            {"lastActivity", room.lastActivity()},
                            {"latestMention", optionalText(room.latestMention(user))},
                            {"reminders", reminders}};
    QCOMPARE(JSONValue(actual).encode(), testCase.value("expect").encode());
}

QTEST_GUILESS_MAIN(ChatRoomReadingTests)
#include "ChatRoomReadingTests.moc"
