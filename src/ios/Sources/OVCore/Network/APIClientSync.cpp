/*
 * Reads from the Matrix server: sync, history, search, single events, room state, joined rooms and
 * the user's avatar. Small helpers build the queries and bodies, and the replies are decoded into
 * typed values. The search and single-event readers then compare what came back with the room and
 * kind of event they asked for. Paging works by handing the next token of one page to the
 * following call until nextToken gives none.
 */
#include "Network/APIClient.h"

#include "Errors/Attempt.h"
#include "Network/MatrixPath.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"
#include "JSON/OffThread.h"

namespace {

using Query = QMap<QString, QString>;

// Asks for at most 50 timeline events per room and only the member events needed to show them. The
// empty types list lets no presence events through.
const QString syncFilter = QStringLiteral(
    R"({"room":{"timeline":{"limit":50},"state":{"lazy_load_members":true}},"presence":{"types":[]}})");
// The event name is spliced into the JSON text without escaping, so it must not contain a quote or
// a backslash.
const QString supplementFilter =
    QStringLiteral(R"({"types":[")") + wire::event::groupControl + QStringLiteral(R"("]})");

//! The search reply, only as deep as the hits.
struct SearchResults {
    struct Hit {
        // Optional, so that searchMessages can pass over a hit without an event and keep the rest
        // of the page.
        std::optional<MatrixEvent> result;
        static Hit decode(const JSONReader& reader) {
            return {reader.optional<MatrixEvent>(QStringLiteral("result"))};
        }
    };
    struct RoomEvents {
        std::optional<QList<Hit>> results;
        std::optional<QString> next_batch;
        static RoomEvents decode(const JSONReader& reader) {
            return {reader.optional<QList<Hit>>(QStringLiteral("results")),
                    reader.optional<QString>(QStringLiteral("next_batch"))};
        }
    };
    struct Categories {
        std::optional<RoomEvents> room_events;
        static Categories decode(const JSONReader& reader) {
            return {reader.optional<RoomEvents>(QStringLiteral("room_events"))};
        }
    };
    // Required, unlike the levels below it: a reply without search_categories is an error, while
    // one without room_events is just an empty page.
    Categories search_categories;
    static SearchResults decode(const JSONReader& reader) {
        return {reader.required<Categories>(QStringLiteral("search_categories"))};
    }
};

struct Membership {
    QStringList joined_rooms;
    static Membership decode(const JSONReader& reader) {
        return {reader.required<QList<QString>>(QStringLiteral("joined_rooms"))};
    }
};

//! A plain timeline event of this room from a sender, with an id and some content.
bool isRoomEvent(const MatrixEvent& event, const QString& room, const QString& type) {
    // Only the presence of state_key is tested, so a state event with an empty key is refused too.
    // A missing event_id or sender becomes an empty text and fails its prefix test.
    return event.room_id == room && event.type == type && !event.state_key &&
           event.event_id.value_or(QString()).startsWith(QLatin1Char('$')) &&
           event.sender.value_or(QString()).startsWith(QLatin1Char('@')) &&
           !event.content.isEmpty();
}

//! A token that is missing, empty or the one just sent ends the paging.
std::optional<QString> nextToken(const std::optional<QString>& token,
                                 const std::optional<QString>& sent) {
    // A repeated token would have the caller fetch the same page for ever. After sending "t5", a
    // reply of "t5" ends the paging and "t6" continues it.
    if (!token || token->isEmpty() || token == sent)
        return std::nullopt;
    return token;
}

QCoro::Task<SyncResponse> decodedOffThread(QByteArray body) {
    // The body is moved into the closure, so the work owns its bytes and does not depend on the
    // caller's frame.
    return offThread([body = std::move(body)] { return decodeJSON<SyncResponse>(body); });
}

Query historyQuery(const QString& from) {
    // Direction b walks back in time from the given token, newest event first.
    return Query{{"dir", "b"}, {"limit", "50"}, {"from", from}};
}

bool isRoomID(const QString& room) {
    return room.startsWith(QLatin1Char('!'));
}

bool isEventID(const QString& event) {
    return event.startsWith(QLatin1Char('$'));
}

JSONObject searchBody(const QString& room, const QString& term, int limit) {
    const JSONObject filter{
        {"rooms", JSONArray{room}}, {"types", JSONArray{wire::event::message}}, {"limit", limit}};
    // Ordering by recent returns the latest hits first; without it the server would sort by rank.
    const JSONObject roomEvents{{"search_term", term}, {"order_by", "recent"}, {"filter", filter}};
    return JSONObject{{"search_categories", JSONObject{{"room_events", roomEvents}}}};
}

} // namespace

// A RateLimit leaves this method unchanged, for callers that want to handle it themselves; sync
// turns it into a plain HTTP error.
QCoro::Task<SyncResponse> APIClient::syncUpdates(AccountSession session,
                                                 std::optional<QString> since, bool wait,
                                                 std::stop_token stop) {
    Query query;
    query.insert(QStringLiteral("filter"), syncFilter);
    // The server may hold the request open for 30000 ms only when the caller agrees to wait and
    // has a since token. A first sync has none, so it asks for an answer at once even with wait
    // set.
    query.insert(QStringLiteral("timeout"),
                 wait && since ? QStringLiteral("30000") : QStringLiteral("0"));
    if (since)
        query.insert(QStringLiteral("since"), *since);
    // Fetched as raw bytes and not as a decoded reply, which leaves the decoding free to run
    // elsewhere.
    QByteArray body = co_await performBody(session.matrix(), matrixPath::client("sync"),
                                           session.accessToken(), "GET", query, std::nullopt,
                                           std::nullopt, false, std::move(stop), ReplySize::Large);
    // A first sync runs to tens of megabytes: it is parsed and decoded off the main thread, which
    // never holds its JSON tree. The task is made outside the co_await (a GCC 12 trap).
    QCoro::Task<SyncResponse> decoding = decodedOffThread(std::move(body));
    co_return co_await std::move(decoding);
}

QCoro::Task<SyncResponse> APIClient::sync(AccountSession session, std::optional<QString> since,
                                          bool wait, std::stop_token stop) {
    try {
        co_return co_await syncUpdates(std::move(session), std::move(since), wait, std::move(stop));
    } catch (const RateLimit& limit) {
        // Callers of this form need to handle only APIError for a rate limit; of the original
        // error just the description is carried over.
        throw APIError::http(429, limit.description());
    }
}

QCoro::Task<MessagePage> APIClient::messages(AccountSession session, QString room, QString from,
                                             std::stop_token stop) {
    co_return co_await request<MessagePage>(session.matrix(), matrixPath::room(room, "messages"),
                                            session.accessToken(), "GET", historyQuery(from),
                                            std::nullopt, std::move(stop), ReplySize::Large);
}

QCoro::Task<APIClient::EventPage> APIClient::searchMessages(AccountSession session, QString room,
                                                            QString term,
                                                            std::optional<QString> next, int limit,
                                                            std::stop_token stop) {
    // Bad arguments fail before any request is made. Limits 1 and 100 pass, 0 and 101 do not. A
    // term of nothing but spaces counts as empty, though a valid term is sent untrimmed.
    if (!isRoomID(room) || term.trimmed().isEmpty() || limit < 1 || limit > 100)
        throw APIError::invalidAddress();
    Query query;
    if (next)
        query.insert(QStringLiteral("next_batch"), *next);
    const SearchResults reply = co_await request<SearchResults>(
        session.matrix(), matrixPath::client("search"), session.accessToken(), "POST", query,
        searchBody(room, term, limit), std::move(stop));
    const auto& roomEvents = reply.search_categories.room_events;
    EventPage page;
    // The page returned here has no events and no next token, so the caller's paging ends.
    if (!roomEvents)
        co_return page;
    for (const auto& hit : roomEvents->results.value_or(QList<SearchResults::Hit>())) {
        // Hits are checked again on arrival, so a page can hold fewer events than limit, or none,
        // and still have a next token. Continue by the token, not by the count.
        if (hit.result && isRoomEvent(*hit.result, room, wire::event::message))
            page.events.append(*hit.result);
    }
    page.next = nextToken(roomEvents->next_batch, next);
    co_return page;
}

QCoro::Task<APIClient::EventPage> APIClient::searchSupplements(AccountSession session, QString room,
                                                               QString from, std::stop_token stop) {
    Query query = historyQuery(from);
    query.insert(QStringLiteral("filter"), supplementFilter);
    const MessagePage reply = co_await request<MessagePage>(
        session.matrix(), matrixPath::room(room, "messages"), session.accessToken(), "GET", query,
        std::nullopt, std::move(stop), ReplySize::Large);
    EventPage page;
    for (const auto& event : reply.chunk.value_or(QList<MatrixEvent>())) {
        // The request filter can select by event type but not by content, so the steer action is
        // picked out here. A page may therefore be empty although older ones are not.
        if (isRoomEvent(event, room, wire::event::groupControl) &&
            content::string(event.content, QStringLiteral("action")) == QStringLiteral("steer"))
            page.events.append(event);
    }
    page.next = nextToken(reply.end, from);
    co_return page;
}

QCoro::Task<MatrixEvent> APIClient::originalMessage(AccountSession session, QString room,
                                                    QString event, std::stop_token stop) {
    if (!isRoomID(room) || !isEventID(event))
        throw APIError::invalidAddress();
    const MatrixEvent reply = co_await request<MatrixEvent>(
        session.matrix(), matrixPath::room(room, "event", event), session.accessToken(), "GET", {},
        std::nullopt, std::move(stop));
    // An absent room_id or event_id counts as a mismatch. An event that replaces another is
    // refused because the caller asked for the original, and one with a state_key is not a
    // message.
    if (reply.room_id != room || reply.event_id != event || reply.type != wire::event::message ||
        reply.replacementID() || reply.state_key)
        throw APIError::invalidResponse();
    co_return reply;
}

// Bad arguments, a failed request and a reply for another event or room all give nullopt, so the
// caller can simply go without the prefix.
QCoro::Task<std::optional<QString>> APIClient::reminderPrefix(AccountSession session, QString room,
                                                              QString event, std::stop_token stop) {
    if (!isRoomID(room) || !isEventID(event))
        co_return std::nullopt;
    std::optional<MatrixEvent> reply;
    const Failure failure = co_await attempt(
        perform<MatrixEvent>(session.matrix(), matrixPath::room(room, "event", event),
                             session.accessToken(), "GET", {}, std::nullopt, 3.5, false,
                             std::move(stop)),
        reply);
    // failure must be tested first: reply holds a value only after a success, and the later tests
    // dereference it.
    if (failure || reply->event_id != event || reply->room_id != room)
        co_return std::nullopt;
    co_return reply->reminderPrefix(room, session.userID());
}

QCoro::Task<QList<MatrixEvent>> APIClient::roomState(AccountSession session, QString room,
                                                     std::stop_token stop) {
    // The server answers with a bare array of events, so the list is decoded directly with no
    // wrapper type.
    co_return co_await request<QList<MatrixEvent>>(
        session.matrix(), matrixPath::room(room, "state"), session.accessToken(), "GET", {},
        std::nullopt, std::move(stop));
}

QCoro::Task<QStringList> APIClient::joinedRooms(AccountSession session, std::stop_token stop) {
    const Membership reply = co_await request<Membership>(
        session.matrix(), matrixPath::client("joined_rooms"), session.accessToken(), "GET", {},
        std::nullopt, std::move(stop));
    co_return reply.joined_rooms;
}

// Gives nullopt both when the server answers 404 and when the reply has no avatar_url string.
// Other errors reach the caller, so a network failure is not mistaken for a missing avatar.
QCoro::Task<std::optional<QString>> APIClient::profileAvatar(AccountSession session,
                                                             std::stop_token stop) {
    try {
        const JSONObject reply = co_await request<JSONObject>(
            session.matrix(), matrixPath::client("profile", session.userID(), "avatar_url"),
            session.accessToken(), "GET", {}, std::nullopt, std::move(stop));
        co_return content::string(reply, QStringLiteral("avatar_url"));
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::Http && error.status() == 404)
            co_return std::nullopt;
        throw;
    }
}
