// Arbitrary bytes as one event of a sync reply, between two ordinary events: bytes that stand as
// JSON values of their own never fail the reply, and the ordinary events and the room's state are
// applied around them. Bytes that close the reply's own brackets may fail it, or move the last
// event out of the timeline; they must only never crash.
#include "Room/MatrixState.h"
#include "JSON/JSONDecoding.h"

#include <cstddef>
#include <cstdint>

namespace {

const QByteArray kBefore = R"({"next_batch": "s1", "rooms": {"join": {"!r:x": {
  "state": {"events": [{"type": "m.room.name", "state_key": "", "content": {"name": "群"}}]},
  "timeline": {"events": [
    {"event_id": "$first", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 1, "content": {"body": "一"}},
)";
const QByteArray kAfter = R"(,
    {"event_id": "$last", "sender": "@u:x", "type": "m.room.message", "origin_server_ts": 3, "content": {"body": "三"}}]}}}}})";

bool decodes(const QByteArray& json) {
    try {
        JSONValue::decode(json);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray event(reinterpret_cast<const char*>(data), qsizetype(size));
    // A value nested too deep, a bad number or text stands alone too: it is left out instead.
    const bool standsAlone = decodes("[" + event + "]") && !event.trimmed().isEmpty();
    MatrixState state;
    try {
        state.apply(decodeJSON<SyncResponse>(kBefore + event + kAfter), QString("@me:x"));
    } catch (const DecodingError&) {
        if (standsAlone)
            __builtin_trap();
        return 0;
    }
    if (!standsAlone)
        return 0;
    if (state.nextBatch != QString("s1") || !state.rooms.contains("!r:x"))
        __builtin_trap();
    const ChatRoom& room = state.rooms.find("!r:x").value();
    if (!room.events().contains("$first") || !room.events().contains("$last"))
        __builtin_trap();
    (void)room.messages();
    return 0;
}
