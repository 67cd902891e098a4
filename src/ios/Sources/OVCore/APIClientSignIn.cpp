/*
 * Fetches the session's Profile from the controller's "me" path, passing on the stop token.
 */
#include "APIClient.h"

QCoro::Task<Profile> APIClient::me(AccountSession session, std::stop_token stop) {
    return controller<Profile>(std::move(session), QStringList{"me"}, {}, std::move(stop));
}
