/*
 * Turns the signed-in account and its dashboard access into JSON and back, and reads the login
 * reply. Both directions use the same keys and the same UUID text, so a session keeps its id
 * through a save and a load. A change to a key on one side needs the same change on the other, or
 * sessions already stored no longer decode.
 */
#include "Network/AccountSession.h"

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid decodeUUID(const JSONReader& reader, const QString& key) {
    const QString text = reader.required<QString>(key);
    // Text that does not parse gives a null UUID, so the null check below covers bad text and the
    // all-zero UUID alike. A braced UUID does parse but has 38 characters, which is why the length
    // is checked too.
    const QUuid id = QUuid::fromString(text);
    // Only the bare 36-character form is a stored UUID; braces or other lengths are not.
    if (text.size() != 36 || id.isNull())
        throwDecodingFailure(reader.memberPath(key), QStringLiteral("应为 UUID"));
    return id;
}

JSONObject DashboardAccess::jsonObject() const {
    return {{"id", uuidText(id)}, {"cookie", cookie}, {"matrixToken", matrixToken}};
}

DashboardAccess DashboardAccess::decode(const JSONReader& reader) {
    // The values fill the struct by position, so their order must follow the order of its fields;
    // the two strings could be swapped without a compile error.
    return {decodeUUID(reader, "id"), reader.required<QString>("cookie"),
            reader.required<QString>("matrixToken")};
}

AccountSession::AccountSession(ServerAddress matrix, ServerAddress controller, QString accessToken,
                               QString userID)
    : AccountSession(QUuid::createUuid(), std::move(matrix), std::move(controller),
                     std::move(accessToken), std::move(userID), std::nullopt) {}

AccountSession::AccountSession(QUuid id, ServerAddress matrix, ServerAddress controller,
                               QString accessToken, QString userID,
                               std::optional<DashboardAccess> dashboard)
    : m_id(id), m_matrix(std::move(matrix)), m_controller(std::move(controller)),
      m_accessToken(std::move(accessToken)), m_userID(std::move(userID)),
      m_dashboard(std::move(dashboard)) {}

std::optional<QUuid> AccountSession::dashboardID() const {
    if (m_dashboard)
        return m_dashboard->id;
    return std::nullopt;
}

JSONObject AccountSession::jsonObject() const {
    JSONObject object{{"id", uuidText(m_id)},
                      {"matrix", m_matrix.jsonObject()},
                      {"controller", m_controller.jsonObject()},
                      {"accessToken", m_accessToken},
                      {"userID", m_userID}};
    // Without dashboard access the key is left out rather than written as null, and `decode` reads
    // it as optional to match.
    if (m_dashboard)
        object.insert("dashboard", m_dashboard->jsonObject());
    return object;
}

AccountSession AccountSession::decode(const JSONReader& reader) {
    return AccountSession(
        decodeUUID(reader, "id"), reader.required<ServerAddress>("matrix"),
        reader.required<ServerAddress>("controller"), reader.required<QString>("accessToken"),
        reader.required<QString>("userID"), reader.optional<DashboardAccess>("dashboard"));
}

LoginResponse LoginResponse::decode(const JSONReader& reader) {
    return {reader.required<QString>("access_token"), reader.required<QString>("user_id")};
}
