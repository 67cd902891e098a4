#include "RoomFixtures.h"

#include "JSONDecoding.h"
#include "TestSupport.h"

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
