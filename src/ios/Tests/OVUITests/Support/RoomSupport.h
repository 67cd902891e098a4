#pragma once

#include "LoopbackServer.h"
#include "Store/AppStore.h"

#include <QString>

//! Room-operation fixtures shared by the store's room tests: one room "!r:h" of "@me:h" and a
//! peer, events built in code, and replies shaped as the homeserver sends them.
namespace rooms {

inline const QString kRoom = QStringLiteral("!r:h");
inline const QString kMe = QStringLiteral("@me:h");
inline const QString kPeer = QStringLiteral("@peer:h");
inline const QString kAgent = QStringLiteral("@agent:h");

inline MatrixEvent message(const QString& id, qint64 ts, const QString& sender = kPeer) {
    MatrixEvent event;
    event.event_id = id;
    event.sender = sender;
    event.room_id = kRoom;
    event.type = QStringLiteral("m.room.message");
    event.origin_server_ts = double(ts);
    event.content = {{"msgtype", "m.text"}, {"body", id}};
    return event;
}

//! An edit by the peer of `original`, which the room may not hold.
inline MatrixEvent edit(const QString& id, const QString& original, qint64 ts) {
    MatrixEvent event = message(id, ts);
    event.content = {
        {"msgtype", "m.text"},
        {"body", "* " + id},
        {"m.new_content", JSONObject{{"msgtype", "m.text"}, {"body", id}}},
        {"m.relates_to", JSONObject{{"rel_type", "m.replace"}, {"event_id", original}}}};
    return event;
}

//! An agent's execution notice: part of a run, not a plain message.
inline MatrixEvent notice(const QString& id, qint64 ts) {
    MatrixEvent event = message(id, ts, kAgent);
    event.content = {
        {"msgtype", "m.notice"},
        {"body", "执行状态：进行中"},
        {"com.orvanta.execution", JSONObject{{"run_id", "run-" + id}, {"status", "running"}}}};
    return event;
}

//! The agent of the room as the store knows it: a worker.
inline Assistant agent() {
    Assistant worker;
    worker.name = QStringLiteral("worker");
    worker.matrixUserID = kAgent;
    return worker;
}

//! Messages "$1" … "$n", a minute apart, oldest first.
inline QList<MatrixEvent> messages(int first, int last) {
    QList<MatrixEvent> events;
    for (int n = first; n <= last; ++n)
        events.append(message(u'$' + QString::number(n), n * 60'000));
    return events;
}

inline ChatRoom room(const QList<MatrixEvent>& events, std::optional<QString> marker = {},
                     qint64 unread = 0, std::optional<QString> cursor = {}) {
    ChatRoom room(kRoom);
    room.ingest(events);
    room.members = {{kMe, kMe}, {kPeer, kPeer}, {kAgent, kAgent}};
    room.fullyRead = std::move(marker);
    room.unread = unread;
    room.previousBatch = std::move(cursor);
    return room;
}

inline void put(AppStore& store, const ChatRoom& chat) {
    MatrixState state;
    state.rooms.insert(chat.id, chat);
    store.setMatrix(state);
}

inline QByteArray pageBody(const QList<MatrixEvent>& newestFirst,
                           const std::optional<QString>& end) {
    JSONArray chunk;
    for (const MatrixEvent& event : newestFirst)
        chunk.append(event.encode());
    JSONObject page{{"chunk", chunk}};
    if (end)
        page.insert("end", *end);
    return encodeJSON(page);
}

inline int requestsTo(const LoopbackServer& server, const QByteArray& pathPart) {
    int count = 0;
    for (const RecordedRequest& request : server.requests())
        count += request.path().contains(pathPart);
    return count;
}

} // namespace rooms
