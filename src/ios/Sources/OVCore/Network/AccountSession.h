#pragma once

#include "Network/ServerAddress.h"
#include "JSON/JSONDecoding.h"

#include <QString>
#include <QUuid>

#include <optional>

//! The dashboard sign-in: its cookie travels inside the session, never in a cookie store.
struct DashboardAccess {
    QUuid id;
    QString cookie;      // "ov_dash_sess=<value>", sent as the Cookie header
    QString matrixToken; // may be empty

    JSONObject jsonObject() const;
    static DashboardAccess decode(const JSONReader& reader);
};

//! The signed-in account. Its JSON is what the keychain holds, so the form must stay readable.
class AccountSession {
public:
    //! A new sign-in with a fresh random id and no dashboard access.
    AccountSession(ServerAddress matrix, ServerAddress controller, QString accessToken,
                   QString userID);

    const QUuid& id() const { return m_id; }
    const ServerAddress& matrix() const { return m_matrix; }
    const ServerAddress& controller() const { return m_controller; }
    const QString& accessToken() const { return m_accessToken; }
    const QString& userID() const { return m_userID; }
    const std::optional<DashboardAccess>& dashboard() const { return m_dashboard; }
    void setDashboard(std::optional<DashboardAccess> dashboard) {
        m_dashboard = std::move(dashboard);
    }
    //! Changes with every dashboard sign-in, so screens showing dashboard content reload.
    std::optional<QUuid> dashboardID() const;

    JSONObject jsonObject() const;
    static AccountSession decode(const JSONReader& reader);

private:
    AccountSession(QUuid id, ServerAddress matrix, ServerAddress controller, QString accessToken,
                   QString userID, std::optional<DashboardAccess> dashboard);

    QUuid m_id;
    ServerAddress m_matrix;
    ServerAddress m_controller;
    QString m_accessToken;
    QString m_userID;
    std::optional<DashboardAccess> m_dashboard;
};

//! The Matrix password login reply.
struct LoginResponse {
    QString accessToken;
    QString userID;

    static LoginResponse decode(const JSONReader& reader);
};

//! Upper-case 8-4-4-4-12 text of a UUID, the form every stored and sent UUID takes.
QString uuidText(const QUuid& id);
//! A UUID from its text in either case; a decoding failure otherwise.
QUuid decodeUUID(const JSONReader& reader, const QString& key);
