/*
 * Carries out the room and account actions of the Matrix client API, from sending messages to
 * marking them read. Each action builds a path with matrixPath and a JSON body, then awaits a
 * request with the session's server and token. Where an id is returned, requiredText takes it from
 * the reply, so a reply without it throws instead of yielding an empty id. Sends and redactions
 * are PUTs with a transaction id in the path, which lets the server recognise a repeat of the same
 * request.
 */
#include "Network/APIClient.h"

#include "Network/MatrixPath.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

namespace {

//! The reply's member `key` when it is a string; an invalid response otherwise.
QString requiredText(const JSONObject& reply, const QString& key) {
    if (auto text = content::string(reply, key))
        return *text;
    throw APIError::invalidResponse();
}

JSONObject messageContent(JSONObject content, const QString& body,
                          const std::optional<QString>& mention) {
    // Only a missing msgtype becomes text, so a caller can send another kind of message by putting
    // its msgtype in the extra content.
    if (!content.contains(QStringLiteral("msgtype")))
        content.insert(QStringLiteral("msgtype"), wire::msgtype::text);
    content.insert(QStringLiteral("body"), body);
    if (mention)
        content.insert(wire::key::mentions, JSONObject{{"user_ids", JSONArray{*mention}}});
    return content;
}

} // namespace

QCoro::Task<QString> APIClient::send(AccountSession session, QString room, QString body,
                                     QString transactionID, std::optional<QString> mention,
                                     JSONObject extra, std::stop_token stop) {
    const JSONObject reply = co_await request<JSONObject>(
        session.matrix(), matrixPath::room(room, "send", wire::event::message, transactionID),
        session.accessToken(), "PUT", {}, messageContent(std::move(extra), body, mention),
        std::move(stop));
    co_return requiredText(reply, QStringLiteral("event_id"));
}

QCoro::Task<QString> APIClient::sendGroupControl(AccountSession session, QString room,
                                                 QString transactionID, JSONObject content,
                                                 std::stop_token stop) {
    // Taking transaction_id out, rather than reading it, keeps it from being sent as part of the
    // event; it only shapes the path.
    const JSONValue own = content.take(QStringLiteral("transaction_id"));
    // A string transaction_id is used as it stands. Otherwise the caller's id loses its dashes and
    // goes to lower case: "AB-12" becomes "ab12" and the path ends in "orvanta_group_ab12". The
    // argument of value_or is evaluated in both cases and remove edits the parameter in place, so
    // transactionID no longer holds the caller's text after this line.
    const QString suffix = own.string().value_or(transactionID.remove(QLatin1Char('-')).toLower());
    if (!content.contains(QStringLiteral("msgtype")))
        content.insert(QStringLiteral("msgtype"), wire::msgtype::text);
    const QString groupTransaction = QStringLiteral("orvanta_group_") + suffix;
    const JSONObject reply = co_await request<JSONObject>(
        session.matrix(),
        matrixPath::room(room, "send", wire::event::groupControl, groupTransaction),
        session.accessToken(), "PUT", {}, content, std::move(stop));
    co_return requiredText(reply, QStringLiteral("event_id"));
}

// For callers with no use for the event id. The reply is still checked for one, so a missing id
// throws here as well.
QCoro::Task<> APIClient::groupControl(AccountSession session, QString room, QString transactionID,
                                      JSONObject content, std::stop_token stop) {
    co_await sendGroupControl(std::move(session), std::move(room), std::move(transactionID),
                              std::move(content), std::move(stop));
}

// When room is an id, a reply without room_id fails too, because an empty optional never equals a
// string. For an alias the reply is not inspected, and the caller does not learn which room was
// joined.
QCoro::Task<> APIClient::join(AccountSession session, QString room, std::stop_token stop) {
    const JSONObject reply = co_await request<JSONObject>(
        session.matrix(), matrixPath::client("join", room), session.accessToken(), "POST", {},
        JSONObject{}, std::move(stop));
    // An alias may name any room; a room id must come back as itself.
    if (room.startsWith(QLatin1Char('!')) && content::string(reply, "room_id") != room)
        throw APIError::invalidResponse();
}

// Matrix has no separate call to decline an invitation; leaving a room one is only invited to does
// it.
QCoro::Task<> APIClient::rejectInvite(AccountSession session, QString room, std::stop_token stop) {
    co_await request<JSONObject>(session.matrix(), matrixPath::room(room, "leave"),
                                 session.accessToken(), "POST", {}, JSONObject{}, std::move(stop));
}

QCoro::Task<QString> APIClient::createDirectRoom(AccountSession session, QString userID,
                                                 std::stop_token stop) {
    // is_direct marks only the invitation. The account's own list of direct rooms is not changed
    // here; setDirectRooms writes that.
    const JSONObject body{
        {"is_direct", true}, {"preset", "trusted_private_chat"}, {"invite", JSONArray{userID}}};
    const JSONObject reply =
        co_await request<JSONObject>(session.matrix(), matrixPath::client("createRoom"),
                                     session.accessToken(), "POST", {}, body, std::move(stop));
    co_return requiredText(reply, QStringLiteral("room_id"));
}

// A PUT of account data replaces the stored content as a whole, so rooms must hold every user's
// entry that is to survive, not just the changed one.
QCoro::Task<> APIClient::setDirectRooms(AccountSession session, QMap<QString, QStringList> rooms,
                                        std::stop_token stop) {
    JSONObject body;
    // Each user id becomes a member holding the array of its rooms, as in {"@a:x": ["!1:x"]}. A
    // user without rooms is written with an empty array.
    for (auto it = rooms.cbegin(); it != rooms.cend(); ++it)
        body.insert(it.key(), JSONArray(it.value().cbegin(), it.value().cend()));
    co_await request<JSONObject>(
        session.matrix(),
        matrixPath::client("user", session.userID(), "account_data", wire::event::direct),
        session.accessToken(), "PUT", {}, body, std::move(stop));
}

QCoro::Task<> APIClient::redact(AccountSession session, QString room, QString event,
                                QString transactionID, std::stop_token stop) {
    co_await request<JSONObject>(session.matrix(),
                                 matrixPath::room(room, "redact", event, transactionID),
                                 session.accessToken(), "PUT", {}, JSONObject{}, std::move(stop));
}

QCoro::Task<> APIClient::markRead(AccountSession session, QString room, QString event,
                                  QString receipt, std::stop_token stop) {
    // The fully read marker and the read receipt move in one request and may point at different
    // events.
    const JSONObject body{{wire::event::fullyRead, event}, {wire::key::read, receipt}};
    co_await request<JSONObject>(session.matrix(), matrixPath::room(room, "read_markers"),
                                 session.accessToken(), "POST", {}, body, std::move(stop));
}

QCoro::Task<> APIClient::markRead(AccountSession session, QString room, QString event,
                                  std::stop_token stop) {
    // event fills two parameters, so it is copied; moving it into one could leave the other empty.
    co_await markRead(std::move(session), std::move(room), event, event, std::move(stop));
}
