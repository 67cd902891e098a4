#pragma once

#include "Room/ChatRoom.h"
#include "Store/AppStore.h"
#include "StoreSupport.h"

#include <QString>

//! Run messages for the run views' tests: an agent "@agent:h" in room "!r:h" of "@me:h", with
//! run content built from JSON text.
namespace runs {

inline const QString kRoom = QStringLiteral("!r:h");
inline const QString kMe = QStringLiteral("@me:h");
inline const QString kAgent = QStringLiteral("@agent:h");

inline JSONObject object(const QString& json) {
    return *JSONValue::decode(json.toUtf8()).object();
}

//! An agent message of run `run` whose run blocks are the JSON array `blocks`; `extra` members
//! (a JSON object's text) join its content.
inline MatrixEvent runEvent(const QString& id, const QString& blocks, const QString& run = "run-1",
                            qint64 ts = 1'699'999'000'000, const QString& extra = "{}") {
    MatrixEvent event;
    event.event_id = id;
    event.sender = kAgent;
    event.room_id = kRoom;
    event.type = QStringLiteral("m.room.message");
    event.origin_server_ts = double(ts);
    JSONObject content = object(extra);
    content.insert("msgtype", "m.text");
    content.insert("body", "正文 " + id);
    content.insert("org.orvanta.run",
                   JSONObject{{"version", "1"},
                              {"run_id", run},
                              {"blocks", *JSONValue::decode(blocks.toUtf8()).array()}});
    event.content = content;
    return event;
}

//! A store signed in as "@me:h" that knows the agent as a worker and holds the room.
struct RunStore : TestStore {
    explicit RunStore(const QList<MatrixEvent>& events) : TestStore(sessionFor(kMe)) {
        Assistant worker;
        worker.name = QStringLiteral("执行者");
        worker.matrixUserID = kAgent;
        store->setWorkers({worker});
        show(events);
    }
    void show(const QList<MatrixEvent>& events) {
        ChatRoom room(kRoom);
        room.ingest(events);
        room.members = {{kMe, QStringLiteral("我")}, {kAgent, QStringLiteral("执行者")}};
        MatrixState state;
        state.rooms.insert(kRoom, room);
        store->setMatrix(state);
    }
};

} // namespace runs
