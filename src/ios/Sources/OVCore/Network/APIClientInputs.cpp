/*
 * Handles chat context, secure input tickets and the squad deployment message. Context and ticket
 * calls go through one helper that fixes the "api", "v1" prefix and the no-store form of the
 * request. Ticket calls add a check of the server address and id before sending, and a check of
 * the returned ticket afterwards. Deployment works differently: it first confirms that the default
 * Manager is ready and the account has joined the room, then sends the prompt as a chat message.
 */
#include "Network/APIClient.h"

#include "Tasks/SquadCatalog.h"

namespace {

//! A no-store controller call below "api", "v1": no cache, no cookies, a bounded reply, and no
//! error text taken from the server.
template <class T>
QCoro::Task<T> noStoreCall(APIClient& client, const AccountSession& session, QStringList path,
                           QString method, QMap<QString, QString> query,
                           std::optional<JSONObject> body, std::stop_token stop) {
    QStringList fullPath = QStringList{"api", "v1"} + path;
    // This coroutine holds `client` and `session` by reference, so callers must await it while
    // both are alive, as the ones here do at once.
    co_return co_await client.perform<T>(session.controller(), std::move(fullPath),
                                         session.accessToken(), std::move(method), std::move(query),
                                         std::move(body), std::nullopt, true, std::move(stop));
}

//! The shared form of the ticket calls; `action` is "submit" or "cancel", none for a read.
QCoro::Task<SecureInputTicket> ticketCall(APIClient& client, AccountSession session, QString id,
                                          std::optional<QString> action,
                                          std::optional<JSONObject> body, std::stop_token stop) {
    // A credential may travel only over TLS or to the device itself.
    if (!session.controller().acceptsSecureInput() ||
        !SquadCatalog::matches(id, QStringLiteral("[a-f0-9]{32}")))
        throw APIError::invalidAddress();
    QStringList path{"secure-inputs", id};
    if (action)
        path << *action;
    // One optional decides both verb and path: without an action it is GET secure-inputs/id, with
    // "submit" it is POST secure-inputs/id/submit.
    const QString method = action ? QStringLiteral("POST") : QStringLiteral("GET");
    const SecureInputTicket ticket = co_await noStoreCall<SecureInputTicket>(
        client, session, std::move(path), method, {}, std::move(body), std::move(stop));
    // The ticket is held against the requested id and the signed-in account before the caller gets
    // it.
    ticket.check(id, session.userID());
    co_return ticket;
}

// Both the Manager check and the room check end here, so a caller sees the same 403 whichever one
// failed.
[[noreturn]] void refuseDeployment() {
    throw APIError::http(403, QStringLiteral("默认 Manager 未就绪或当前账号未加入私聊"));
}

//! Only the first Manager named "default" counts.
void requireReadyManager(const ManagerList& list, const QString& room, const QString& manager) {
    // An absent list counts as empty and so leads to refusal.
    const QList<Assistant> managers = list.managers.value_or(QList<Assistant>());
    const auto found = std::find_if(managers.cbegin(), managers.cend(), [](const Assistant& one) {
        return one.name == QLatin1String("default");
    });
    // The end test must come first, since the others dereference `found`. If the first "default"
    // is in another phase, a later "default" that is Running is not considered.
    if (found == managers.cend() || found->roomID != room || found->matrixUserID != manager ||
        found->phase != QStringLiteral("Running"))
        refuseDeployment();
}

} // namespace

QCoro::Task<ChatContextUsage> APIClient::chatContext(AccountSession session, QString room,
                                                     QString agent,
                                                     std::optional<ContextAction> action,
                                                     std::stop_token stop) {
    QStringList path{"chat", "context"};
    // Without an action this is a read with both ids in the query. With one, the action becomes
    // the last path component and the same ids travel in the POST body.
    if (!action) {
        QMap<QString, QString> query{{"room_id", room}, {"agent_id", agent}};
        co_return co_await noStoreCall<ChatContextUsage>(*this, session, std::move(path), "GET",
                                                         std::move(query), std::nullopt,
                                                         std::move(stop));
    }
    path << rawValue(*action);
    JSONObject body{{"room_id", room}, {"agent_id", agent}};
    co_return co_await noStoreCall<ChatContextUsage>(*this, session, std::move(path), "POST", {},
                                                     std::move(body), std::move(stop));
}

QCoro::Task<SecureInputTicket> APIClient::secureInput(AccountSession session, QString id,
                                                      std::stop_token stop) {
    // The task is returned without being awaited, so ticketCall takes the session by value to own
    // it. The client stays a reference and must outlive the task.
    return ticketCall(*this, std::move(session), std::move(id), std::nullopt, std::nullopt,
                      std::move(stop));
}

QCoro::Task<SecureInputTicket> APIClient::submitSecureInput(AccountSession session, QString id,
                                                            SecureInputEnvelope envelope,
                                                            std::stop_token stop) {
    JSONObject body{{"iv", envelope.iv},
                    {"ciphertext", envelope.ciphertext},
                    {"wrappedKey", envelope.wrappedKey}};
    return ticketCall(*this, std::move(session), std::move(id), QStringLiteral("submit"),
                      std::move(body), std::move(stop));
}

QCoro::Task<SecureInputTicket> APIClient::cancelSecureInput(AccountSession session, QString id,
                                                            std::stop_token stop) {
    // Cancelling has no data to give, but passes an empty JSON object rather than no body.
    return ticketCall(*this, std::move(session), std::move(id), QStringLiteral("cancel"),
                      JSONObject{}, std::move(stop));
}

QCoro::Task<QString> APIClient::deploySquad(AccountSession session, QString room, QString manager,
                                            QString prompt, QUuid requestID, std::stop_token stop) {
    // Both checks finish before anything is sent, so a refusal leaves no message in the room. They
    // get copies of the session, which is moved only into the final send.
    const ManagerList managerList = co_await managers(session, stop);
    requireReadyManager(managerList, room, manager);
    const QStringList joined = co_await joinedRooms(session, stop);
    if (!joined.contains(room))
        refuseDeployment();
    // Derived from the caller's requestID rather than made here, so repeating a call with the same
    // id gives the same transaction text, and a new id gives a new one.
    const QString transaction = requestID.toString(QUuid::WithoutBraces).toLower();
    co_return co_await send(std::move(session), std::move(room), std::move(prompt), transaction,
                            std::move(manager), JSONObject{}, std::move(stop));
}
