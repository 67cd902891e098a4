/*
 * Turns one event from JSON into a struct and back, and answers what the rest of the room code
 * asks of it: whether it echoes a send, edits or redacts something, shows as a message, or needs a
 * reply prefix. Decoding reads the relations of non-state content once and keeps them beside it.
 * The edit and redaction queries go through those kept relations, which fall back to a new reading
 * when the content is no longer the shared one.
 */
#include "Room/MatrixEvent.h"

#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
// Keys as views: a literal key would be measured again for every object read.
using namespace std::string_view_literals;

namespace {

template <class T> void put(JSONObject& out, const QString& key, const std::optional<T>& value) {
    if (value)
        out.insert(key, JSONValue(*value));
}

// The sender is written between "<" and ">" in the reply prefix, so a space or angle bracket
// inside it would make the prefix ambiguous. A bare "@" and the recipient's own id are refused
// too.
bool isQuotableSender(const QString& sender, const QString& recipient) {
    if (sender == recipient || !sender.startsWith(QLatin1Char('@')) || sender.size() < 2)
        return false;
    for (const QChar c : sender) {
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

// Continues a quote whose first "> " the caller has written, so only line breaks get a marker:
// "a\r\nb" becomes "a\n> b". The limit applies before the markers go in, so the result can be
// longer than 12000.
QString quoted(QString body) {
    qsizetype length = qMin<qsizetype>(body.size(), 12000);
    // A cut between the two halves of a surrogate pair would leave a lone half: if unit 11999 is a
    // high surrogate, the text ends after 11999 units.
    if (length > 0 && length < body.size() && body.at(length - 1).isHighSurrogate())
        --length;
    body.truncate(length);
    // Pairs must go before lone "\r", or one "\r\n" would end up as two line breaks.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\n> "));
    return body;
}

} // namespace

MatrixEvent::Unsigned MatrixEvent::Unsigned::decode(const JSONReader& reader) {
    const auto found = reader.find("transaction_id"sv, "redacted_because"sv);
    return {reader.optional<JSONValue>(found[0]), reader.optional<JSONValue>(found[1])};
}

JSONObject MatrixEvent::Unsigned::encode() const {
    JSONObject out;
    put(out, "transaction_id", transaction_id);
    put(out, "redacted_because", redacted_because);
    return out;
}

MatrixEvent MatrixEvent::decode(const JSONReader& reader) {
    // The results stand in the order of the keys: found[4] is "state_key". A key added or moved
    // here shifts the indices used below.
    const auto found =
        reader.find("event_id"sv, "sender"sv, "type"sv, "origin_server_ts"sv, "state_key"sv,
                    "redacts"sv, "content"sv, "room_id"sv, "unsigned"sv);
    auto stateKey = reader.optionalShared(found[4]);
    // The relations are read before `content` is moved into the event. The move passes on the same
    // shared data, so the kept relations still match it.
    auto content = reader.required<JSONObject>(found[6]);
    // State (members, names, levels) relates to nothing read often: read on demand.
    auto relations = stateKey ? KeptRelations() : KeptRelations(content);
    return {reader.optional<QString>(found[0]),
            reader.optionalShared(found[1]),
            reader.requiredShared(found[2]),
            reader.optional<double>(found[3]),
            std::move(stateKey),
            reader.optional<QString>(found[5]),
            std::move(content),
            reader.optionalShared(found[7]),
            reader.optional<Unsigned>(found[8]),
            std::move(relations)};
}

JSONObject MatrixEvent::encode() const {
    JSONObject out;
    put(out, "event_id", event_id);
    put(out, "sender", sender);
    out.insert("type", type);
    put(out, "origin_server_ts", origin_server_ts);
    put(out, "state_key", state_key);
    put(out, "redacts", redacts);
    out.insert("content", content);
    put(out, "room_id", room_id);
    if (unsignedData)
        out.insert("unsigned", unsignedData->encode());
    return out;
}

bool MatrixEvent::confirmsSend(const QString& transactionID, const QString& room,
                               const QString& sender, bool group) const {
    if (this->sender != sender)
        return false;
    // An event without a room id passes; only a different one rules it out.
    if (room_id && *room_id != room)
        return false;
    if (state_key || !event_id || !event_id->startsWith(QLatin1Char('$')))
        return false;
    if (transactionID.isEmpty())
        return false;
    if (type != (group ? wire::event::groupControl : wire::event::message))
        return false;
    const auto echoed = this->transactionID();
    if (!echoed)
        return false;
    // A group control carries a derived id: "AB-12" is expected back as "orvanta_group_ab12". A
    // plain message must echo the id unchanged.
    const QString expected =
        group ? QStringLiteral("orvanta_group_") + QString(transactionID).remove('-').toLower()
              : transactionID;
    return *echoed == expected;
}

std::optional<QString> MatrixEvent::replacementID() const {
    return relations.read(content, [](const Relations& r) { return r.replacement(); });
}

std::optional<QString> MatrixEvent::redactedID() const {
    return redacts ? redacts
                   : relations.read(content, [](const Relations& r) { return r.redacts(); });
}

std::optional<QString> MatrixEvent::transactionID() const {
    if (!unsignedData || !unsignedData->transaction_id)
        return std::nullopt;
    return unsignedData->transaction_id->string();
}

bool MatrixEvent::showsAlone() const {
    if (replacementID() || content.isEmpty())
        return false;
    return type == wire::event::message ||
           (type == wire::event::groupControl &&
            content::string(content, u"action"_s) == QStringLiteral("steer"));
}

// A strict order: an event does not supersede one of the same time and id. With both at time 5,
// "$b" beats "$a", so the winner does not depend on which arrived first. A missing time counts as
// 0.
bool MatrixEvent::supersedes(const MatrixEvent& current) const {
    if (timestamp() != current.timestamp())
        return timestamp() > current.timestamp();
    return id() > current.id();
}

std::optional<QString> MatrixEvent::reminderPrefix(const QString& room,
                                                   const QString& recipient) const {
    if (type != wire::event::message || state_key || replacementID())
        return std::nullopt;
    if ((room_id && *room_id != room) || isRedacted())
        return std::nullopt;
    if (!sender || !isQuotableSender(*sender, recipient))
        return std::nullopt;
    const auto body = content::string(content, u"body"_s);
    if (content::string(content, u"msgtype"_s) != wire::msgtype::text || !body)
        return std::nullopt;
    const auto* reminder = content::object(content, wire::key::assistantReminder);
    if (!content::isNonEmptyObject(reminder) ||
        content::string(*reminder, u"recipient"_s) != recipient ||
        content::string(*reminder, u"requestId"_s).value_or(QString()).isEmpty())
        return std::nullopt;
    // For sender "@bot:x" and body "a\nb" this gives "> <@bot:x> a\n> b" and an empty line, after
    // which the reply's own text follows.
    return QStringLiteral("> <") + *sender + QStringLiteral("> ") + quoted(*body) +
           QStringLiteral("\n\n");
}

qint64 toMilliseconds(double timestamp) {
    // Clamping lets NaN through, and converting NaN to an integer is undefined, so it is caught
    // first.
    if (std::isnan(timestamp))
        return 0;
    // The cast is undefined beyond about 9.22e18, so 1e30 and infinity both become
    // 9200000000000000000. Fractions are cut off: 1700.9 gives 1700.
    constexpr double limit = 9.2e18; // inside the 64-bit range
    return qint64(std::clamp(timestamp, -limit, limit));
}
