/*
 * Turns JSON fixtures into events, rooms and Qt Test data rows. Cases in short form are first
 * expanded to full Matrix events by fullEvent(), then take the same decoding path through
 * eventsFrom() as cases with complete events.
 */
#include "RoomFixtures.h"

#include <QTest>

#include "TestSupport.h"
#include "JSON/JSONDecoding.h"

JSONArray fixtureCases(const QString& name) {
    return decodeValue<JSONArray>(JSONValue::decode(readFixture(name)));
}

QList<MatrixEvent> eventsFrom(const JSONValue& list) {
    return decodeValue<QList<MatrixEvent>>(list);
}

ChatRoom roomFrom(const JSONObject& testCase) {
    ChatRoom room(testCase.value("room").string().value_or(QStringLiteral("!room:x")));
    room.ingest(eventsFrom(testCase.value("events")));
    return room;
}

QSet<QString> stringSet(const JSONValue& list) {
    const auto texts = list.strings();
    return QSet<QString>(texts.cbegin(), texts.cend());
}

namespace {

// An "event" member is passed on unchanged and the entry's other members are ignored; otherwise
// the short names are mapped to Matrix ones, with m.room.message as the type when none is given.
JSONValue fullEvent(const JSONObject& entry) {
    if (entry.contains("event"))
        return entry.value("event");
    return JSONObject{{"event_id", entry.value("id")},
                      {"sender", entry.value("from")},
                      {"type", entry.value("type").string().value_or("m.room.message")},
                      {"origin_server_ts", entry.value("ts")},
                      {"content", entry.value("content")}};
}

} // namespace

QList<MatrixEvent> eventsFromMessages(const JSONValue& messages) {
    JSONArray events;
    // Needs an array of objects, as both are dereferenced unchecked.
    for (const auto& entry : *messages.array())
        events.append(fullEvent(*entry.object()));
    return eventsFrom(JSONValue(events));
}

ChatRoom roomFromMessages(const JSONObject& testCase) {
    ChatRoom room(testCase.value("room").string().value_or(QStringLiteral("!room:x")));
    room.ingest(eventsFromMessages(testCase.value("messages")));
    // Each member's display value is simply the user id.
    for (const auto& member : testCase.value("members").strings())
        room.members.insert(member, member);
    return room;
}

void addFixtureRows(const QString& name) {
    // The column name must equal the variable that a test names in QFETCH.
    QTest::addColumn<JSONObject>("testCase");
    for (const auto& value : fixtureCases(name))
        QTest::newRow(value.object()->value("name").string()->toUtf8().constData())
            << *value.object();
}
