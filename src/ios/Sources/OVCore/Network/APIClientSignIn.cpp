/*
 * Signs a user in and out across two services, a Matrix server and a controller. loginHuman gets a
 * token from Matrix, tries it on the controller through me, and takes the Matrix login back if
 * that fails. Sign-out handles the dashboard first and the token last, so the token has not yet
 * been given up while the dashboard call runs.
 */
#include "Network/APIClient.h"

#include "Errors/Attempt.h"
#include "Wire/WireNames.h"

QCoro::Task<Profile> APIClient::me(AccountSession session, std::stop_token stop) {
    return controller<Profile>(std::move(session), QStringList{"me"}, {}, std::move(stop));
}

QCoro::Task<AccountSession> APIClient::loginHuman(ServerAddress matrix, ServerAddress controller,
                                                  QString username, QString password,
                                                  std::stop_token stop) {
    const JSONObject body{
        {"type", wire::login::password},
        {"identifier", JSONObject{{"type", wire::login::userIdentifier}, {"user", username}}},
        {"password", password},
        {"initial_device_display_name", "Orvanta iOS"}};
    QStringList path{"_matrix", "client", "v3", "login"};
    const LoginResponse reply = co_await request<LoginResponse>(
        matrix, std::move(path), std::nullopt, QStringLiteral("POST"), {}, body, stop);
    AccountSession session(std::move(matrix), std::move(controller), reply.accessToken,
                           reply.userID);
    // C++ does not allow co_await inside a catch block, and the sign-out below must be awaited, so
    // attempt turns a throw into a value that can be tested here.
    Failure refusal = co_await attempt(me(session, stop));
    if (!refusal)
        co_return session;
    // The token must not stay valid, so this sign-out runs even when the caller has given up.
    co_await attempt(logout(session));
    // The outcome of the sign-out is dropped, so the caller gets the controller's refusal and not
    // a failure of the clean-up.
    throw ControllerLoginError(refusal);
}

QCoro::Task<AccountSession> APIClient::login(ServerAddress matrix, ServerAddress controller,
                                             QString username, QString password,
                                             std::stop_token stop) {
    try {
        co_return co_await loginHuman(std::move(matrix), std::move(controller), std::move(username),
                                      std::move(password), std::move(stop));
    } catch (const ControllerLoginError& error) {
        // Only the wrapper is opened, to throw what it holds; any other error leaves login as it
        // was thrown.
        error.rethrowCause();
    }
}

QCoro::Task<> APIClient::logout(AccountSession session, std::stop_token stop) {
    co_await logoutDashboard(session, stop);
    co_await logoutToken(session.matrix(), session.accessToken(), std::move(stop));
}

QCoro::Task<> APIClient::logoutToken(ServerAddress matrix, QString token, std::stop_token stop) {
    QStringList path{"_matrix", "client", "v3", "logout"};
    co_await request<JSONObject>(std::move(matrix), std::move(path), std::move(token),
                                 QStringLiteral("POST"), {}, JSONObject{}, std::move(stop));
}
