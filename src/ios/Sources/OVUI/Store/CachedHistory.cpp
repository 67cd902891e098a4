/*
 * Takes the newest part of a room, turns it into JSON and back, and joins it to a synced room.
 * Saving runs through cachedHistory and then encode. Loading runs through read or decode, then
 * restoreHistory, which calls prepareHistory itself when that was not done beforehand. trimHistory
 * applies the same cut to a room in memory, so disk and memory share one limit and one rule for
 * where paging resumes.
 */
#include "Store/CachedHistory.h"

#include "Wire/WireNames.h"
#include "JSON/JSONElement.h"

#include <QMap>
#include <QSet>

#include <array>

namespace {

template <class T> QHash<QString, T> toHash(const QMap<QString, T>& map) {
    QHash<QString, T> hash;
    hash.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        hash.insert(it.key(), it.value());
    return hash;
}

//! Whether a stored event belongs with the kept messages: the message itself, an edit of one,
//! or a redaction, which must stay so that a redacted message never comes back.
bool keeps(const QSet<QString>& kept, const QString& id, const MatrixEvent& event) {
    // Redactions pass whatever they point at, and edits come on top of messages, so the number of
    // stored events can exceed kMessageLimit.
    if (event.type == wire::event::redaction)
        return true;
    // An edit is judged by the message it replaces, not by its own id: an edit $e of $m stays
    // exactly when $m is kept, however new $e is.
    return kept.contains(event.replacementID().value_or(id));
}

QHash<QString, MatrixEvent> keptEvents(const ChatRoom& room, const QSet<QString>& kept) {
    QHash<QString, MatrixEvent> events;
    for (auto it = room.events().cbegin(); it != room.events().cend(); ++it) {
        if (keeps(kept, it.key(), it.value()))
            events.insert(it.key(), it.value());
    }
    return events;
}

//! The cursor of the oldest kept message that has one.
std::optional<QString> oldestCursor(const QList<ChatMessage>& kept,
                                    const QHash<QString, QString>& cursors) {
    // The first hit is the oldest only because cachedHistory passes the messages oldest first.
    for (const auto& message : kept) {
        if (const auto it = cursors.constFind(message.id); it != cursors.cend())
            return *it;
    }
    return std::nullopt;
}

//! Adds the entries of `from` that `into` lacks.
template <class T> void addMissing(QHash<QString, T>& into, const QHash<QString, T>& from) {
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        if (!into.contains(it.key()))
            into.insert(it.key(), it.value());
    }
}

//! The synced entries with the cached ones they lack; where both have one, the synced one stays.
//! Built on the larger side: a first sync carries a few dozen events, a cache a thousand.
template <class T>
QHash<QString, T> merged(const QHash<QString, T>& synced, QHash<QString, T> cached) {
    // With 30 synced and 1000 cached entries the loop below does 30 inserts into the cached hash
    // instead of up to 1000 into the synced one.
    if (synced.size() >= cached.size()) {
        QHash<QString, T> result = synced;
        addMissing(result, cached);
        return result;
    }
    // No contains check here: insert overwrites, which is what lets the synced entry win on this
    // side.
    for (auto it = synced.cbegin(); it != synced.cend(); ++it)
        cached.insert(it.key(), it.value());
    return cached;
}

// ---- Reading a file straight from its parse ----

using simdjson::dom::element;
using simdjson::dom::element_type;

// Being noreturn, it lets callers use a value right after the check without an else branch.
[[noreturn]] void refuse(const QString& path, const QString& expected) {
    throwDecodingFailure(path, expected);
}

//! The members of an object that a model reads, by their position in `keys`; a repeated key
//! keeps its last value, and null counts as absent, as the generic decoder has them.
template <std::size_t N>
std::array<std::optional<element>, N>
pick(element value, const std::array<std::string_view, N>& keys, const QString& path) {
    if (value.type() != element_type::OBJECT)
        refuse(path, QStringLiteral("应为对象"));
    std::array<std::optional<element>, N> found;
    for (const auto field : simdjson::dom::object(value)) {
        for (std::size_t i = 0; i < N; ++i) {
            // Later duplicates overwrite earlier ones, so the scan must run to the end of the
            // object even once each key has been found.
            if (field.key == keys[i]) {
                found[i] = field.value;
                break;
            }
        }
    }
    // Nulls are cleared only after the scan. In {"latest":"a","latest":null} the last value wins
    // and the key ends up absent; skipping nulls during the scan would have left "a".
    for (auto& member : found)
        if (member && member->type() == element_type::NULL_VALUE)
            member.reset();
    return found;
}

// simdjson gives integers and fractions different types, so a numeric field has to accept all
// three.
bool isNumber(element value) {
    const auto type = value.type();
    return type == element_type::INT64 || type == element_type::UINT64 ||
           type == element_type::DOUBLE;
}

// Call only after isNumber, since the default branch takes whatever is left for a double. Integers
// beyond 2^53 are rounded; millisecond timestamps, around 1.7e12, stay exact.
double number(element value) {
    switch (value.type()) {
    case element_type::INT64:
        return double(int64_t(value));
    case element_type::UINT64:
        return double(uint64_t(value));
    default:
        return double(value);
    }
}

// Reads one file from the top down and throws at the first value of the wrong shape, so a caller
// gets a whole history or none. One m_reader serves every event, which lets texts that recur
// between events go through the same object.
class FileReader {
public:
    CachedHistory readHistory(element root) {
        // found[i] belongs to keys[i], so reordering or inserting a key means renumbering the uses
        // below.
        static constexpr std::array<std::string_view, 6> keys{"roomID",  "latest",   "events",
                                                              "cursors", "previous", "exhausted"};
        const auto found = pick(root, keys, QStringLiteral("$"));
        CachedHistory history;
        history.roomID = requiredText(found[0], QStringLiteral("$.roomID"));
        history.latest = requiredText(found[1], QStringLiteral("$.latest"));
        // The shape of the top-level members is checked before any event is converted, so a file
        // lacking one of them is refused early.
        const element events = requiredObject(found[2], QStringLiteral("$.events"));
        const element cursors = requiredObject(found[3], QStringLiteral("$.cursors"));
        history.previous = optionalText(found[4], QStringLiteral("$.previous"));
        // Missing, null and non-boolean values all end in this one refusal, unlike the texts,
        // which report a missing value separately.
        if (!found[5] || found[5]->type() != element_type::BOOL)
            refuse(QStringLiteral("$.exhausted"), QStringLiteral("应为布尔值"));
        history.exhausted = bool(*found[5]);

        const auto eventMembers = lastMembers(simdjson::dom::object(events));
        history.events.reserve(qsizetype(eventMembers.size()));
        // The hash key is the member's name in the file; the event_id inside the event may be
        // absent and is not compared with it.
        for (const auto& [key, event] : eventMembers)
            history.events.insert(jsonText(key), readEvent(event));
        const auto cursorMembers = lastMembers(simdjson::dom::object(cursors));
        history.cursors.reserve(qsizetype(cursorMembers.size()));
        for (const auto& [key, cursor] : cursorMembers) {
            if (cursor.type() != element_type::STRING)
                refuse(QStringLiteral("$.cursors"), QStringLiteral("应为文本"));
            history.cursors.insert(jsonText(key), jsonText(std::string_view(cursor)));
        }
        return history;
    }

private:
    // Only type and content are mandatory; the other members may be absent but are refused when
    // their type is wrong. Failures name the path "$.events" without saying which event it was.
    MatrixEvent readEvent(element value) {
        static constexpr std::array<std::string_view, 9> keys{
            "event_id", "sender",  "type",    "origin_server_ts", "state_key",
            "redacts",  "content", "room_id", "unsigned"};
        const QString path = QStringLiteral("$.events");
        const auto found = pick(value, keys, path);
        MatrixEvent event;
        event.event_id = optionalText(found[0], path);
        event.sender = optionalShared(found[1], path);
        if (!found[2] || found[2]->type() != element_type::STRING)
            refuse(path, QStringLiteral("应为文本"));
        event.type = m_reader.shared(std::string_view(*found[2]));
        if (found[3]) {
            if (!isNumber(*found[3]))
                refuse(path, QStringLiteral("应为数字"));
            event.origin_server_ts = number(*found[3]);
        }
        event.state_key = optionalText(found[4], path);
        event.redacts = optionalText(found[5], path);
        event.content = m_reader.members(simdjson::dom::object(requiredObject(found[6], path)));
        event.room_id = optionalShared(found[7], path);
        // An empty "unsigned" object still sets unsignedData, with both members unset; only an
        // absent or null one leaves it unset.
        if (found[8]) {
            static constexpr std::array<std::string_view, 2> unsignedKeys{"transaction_id",
                                                                          "redacted_because"};
            const auto members = pick(*found[8], unsignedKeys, path);
            MatrixEvent::Unsigned data;
            if (members[0])
                data.transaction_id = m_reader.value(*members[0]);
            if (members[1])
                data.redacted_because = m_reader.value(*members[1]);
            event.unsignedData = std::move(data);
        }
        event.keepRelations();
        return event;
    }

    // A null arrives here as missing, because pick has already cleared it.
    static QString requiredText(const std::optional<element>& value, const QString& path) {
        if (!value)
            refuse(path, QStringLiteral("缺少必需的值"));
        if (value->type() != element_type::STRING)
            refuse(path, QStringLiteral("应为文本"));
        return jsonText(std::string_view(*value));
    }

    // Absence is accepted, a wrong type is not: a number in place of a text still refuses the
    // file.
    static std::optional<QString> optionalText(const std::optional<element>& value,
                                               const QString& path) {
        if (!value)
            return std::nullopt;
        return requiredText(value, path);
    }

    //! For the texts that recur from event to event.
    std::optional<QString> optionalShared(const std::optional<element>& value,
                                          const QString& path) {
        if (!value)
            return std::nullopt;
        if (value->type() != element_type::STRING)
            refuse(path, QStringLiteral("应为文本"));
        return m_reader.shared(std::string_view(*value));
    }

    static element requiredObject(const std::optional<element>& value, const QString& path) {
        if (!value)
            refuse(path, QStringLiteral("缺少必需的值"));
        if (value->type() != element_type::OBJECT)
            refuse(path, QStringLiteral("应为对象"));
        return *value;
    }

    JSONElementReader m_reader;
};

} // namespace

CachedHistory CachedHistory::read(const QByteArray& json) {
    // Its own parser: the strings read stay valid while the file is read, whatever else parses.
    simdjson::dom::parser parser;
    return FileReader().readHistory(parseJSON(parser, json, JSONEventSlots<CachedHistory>::rule));
}

// The values follow the declaration order of the struct's members, so moving a member there means
// moving it here. The members after exhausted keep their defaults.
CachedHistory CachedHistory::decode(const JSONReader& reader) {
    return {reader.required<QString>("roomID"),
            reader.required<QString>("latest"),
            toHash(reader.required<QMap<QString, MatrixEvent>>("events")),
            toHash(reader.required<QMap<QString, QString>>("cursors")),
            reader.optional<QString>("previous"),
            reader.required<bool>("exhausted")};
}

// The derived `prepared` room is not written. A missing token is left out rather than written as
// null, and both readers take an absent "previous" as none.
JSONObject CachedHistory::encode() const {
    JSONObject encodedEvents;
    for (auto it = events.cbegin(); it != events.cend(); ++it)
        encodedEvents.insert(it.key(), it.value().encode());
    JSONObject encodedCursors;
    for (auto it = cursors.cbegin(); it != cursors.cend(); ++it)
        encodedCursors.insert(it.key(), it.value());
    JSONObject out{{"roomID", roomID},
                   {"latest", latest},
                   {"events", encodedEvents},
                   {"cursors", encodedCursors},
                   {"exhausted", exhausted}};
    if (previous)
        out.insert("previous", *previous);
    if (requiresDirectory)
        out.insert("requiresDirectory", true);
    return out;
}

std::optional<CachedHistory> cachedHistory(const ChatRoom& room) {
    const auto latest = room.latestEventID();
    if (room.encrypted || !latest)
        return std::nullopt;
    const QList<ChatMessage> messages = room.messages();
    // With 1200 messages and a limit of 1000, 200 are dropped and the slice starts at index 200.
    // For a shorter room the difference is negative, and qMax turns it into 0, as sliced needs a
    // valid position.
    const qsizetype dropped = qMax<qsizetype>(0, messages.size() - CachedHistory::kMessageLimit);
    const QList<ChatMessage> kept = messages.sliced(dropped);
    QSet<QString> keptIDs;
    keptIDs.reserve(kept.size());
    for (const auto& message : kept)
        keptIDs.insert(message.id);

    // The room's own token fits only while nothing is dropped; otherwise it is replaced below. A
    // cut room is never exhausted, since the dropped messages are still there to be fetched.
    CachedHistory history{room.id,
                          *latest,
                          keptEvents(room, keptIDs),
                          {},
                          room.previousBatch,
                          dropped == 0 && room.historyExhausted};
    for (auto it = room.historyCursors.cbegin(); it != room.historyCursors.cend(); ++it) {
        if (keptIDs.contains(it.key()))
            history.cursors.insert(it.key(), it.value());
    }
    if (dropped > 0) {
        // Without a cursor among the kept messages, the dropped ones could never be paged back.
        history.previous = oldestCursor(kept, history.cursors);
        if (!history.previous)
            return std::nullopt;
    }
    return history;
}

// A room that cachedHistory declines, such as an encrypted one, stays at full length: cutting it
// would lose messages with no way to page back to them.
void trimHistory(ChatRoom& room) {
    if (room.messages().size() <= CachedHistory::kMessageLimit)
        return;
    auto history = cachedHistory(room);
    if (!history)
        return;
    room.historyCursors = std::move(history->cursors);
    room.previousBatch = std::move(history->previous);
    // Messages are about to be dropped, so paging back has to be possible again even if the start
    // of the room had been reached.
    room.historyExhausted = false;
    room.keepNewest(CachedHistory::kMessageLimit, std::move(history->events));
}

// The empty ingest adds no events; it makes the scratch room derive its messages from those just
// set. `history.events` is left filled, so until it is cleared the events are shared by two
// holders.
void prepareHistory(CachedHistory& history) {
    ChatRoom prepared(history.roomID);
    prepared.setEvents(history.events);
    prepared.ingest({});
    history.prepared = std::move(prepared);
}

// Holding the cached newest message proves that the sync reaches back to the cache. Without it
// there could be unseen messages between the two, so the room is left as synced.
void restoreHistory(ChatRoom& room, CachedHistory history) {
    if (room.encrypted || history.roomID != room.id || !room.events().contains(history.latest))
        return;
    room.historyCursors = merged(room.historyCursors, std::move(history.cursors));
    // The cached part now forms the old end of the room, so paging continues from its token and
    // not from the sync's.
    room.previousBatch = std::move(history.previous);
    room.historyExhausted = history.exhausted;
    // Must come before the events are cleared below, because the prepared room is built from them.
    if (!history.prepared)
        prepareHistory(history);
    // The room becomes the only holder of the events, so storing the synced ones copies nothing.
    history.events = {};
    room.adoptEvents(std::move(*history.prepared));
}
