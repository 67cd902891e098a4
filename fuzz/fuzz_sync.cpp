// Arbitrary bytes as a sync reply, applied to an account that already holds a room, followed by
// the queries the screens make of every joined room.
#include "Room/MatrixState.h"
#include "JSON/JSONDecoding.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* kSeed = R"({"next_batch": "s0", "rooms": {"join": {"!r:x": {
  "state": {"events": [{"type": "m.room.member", "state_key": "@me:x", "content": {"membership": "join"}}]},
  "timeline": {"prev_batch": "p0", "events": [
    {"event_id": "$a", "sender": "@me:x", "type": "m.room.message", "origin_server_ts": 1, "content": {"msgtype": "m.text", "body": "你好"}},
    {"event_id": "$b", "sender": "@bot:x", "type": "m.room.message", "origin_server_ts": 2, "content": {"body": "在", "org.orvanta.run_id": "r"}}]}}}}})";

const MatrixState& seedState() {
    static const MatrixState state = [] {
        MatrixState seeded;
        seeded.apply(decodeJSON<SyncResponse>(kSeed), QString("@me:x"));
        return seeded;
    }();
    return state;
}

void query(const ChatRoom& room) {
    const QSet<QString> agents{"@bot:x"};
    const auto messages = room.messages();
    (void)room.latestEventID();
    (void)room.receiptEventID();
    (void)room.reminders("@me:x");
    (void)room.latestMention("@me:x");
    (void)room.lastActivity();
    (void)room.missingEditRoots();
    (void)room.awaitingAssistantReply(messages, "@me:x", agents);
    for (qsizetype i = 0; i < messages.size() && i < 32; ++i) {
        (void)room.readers(messages[i], agents, {"@me:x"}, true);
        (void)room.supplementReceipts(messages[i]);
        (void)room.canonicalID(messages[i].latestID);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    MatrixState state = seedState();
    try {
        const auto reply = decodeJSON<SyncResponse>(bytes);
        state.apply(reply, QString("@me:x"));
        (void)reply.avatarChanged("@me:x", std::nullopt);
    } catch (const DecodingError&) {
        return 0;
    }
    for (const auto& room : std::as_const(state.rooms))
        query(room);
    return 0;
}
