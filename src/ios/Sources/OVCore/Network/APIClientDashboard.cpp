/*
 * Signs in to and out of the dashboard, and moves avatar, team and workspace file bytes. Dashboard
 * calls share one pattern: validate the names, build the request with the session's cookie, send
 * it, then turn a status outside 2xx into an error. That cookie comes from connectDashboard, which
 * returns a copy of the session carrying it, so sign-in must come before the other dashboard
 * calls. Workspace bytes take a separate path that uses the account's access token instead of the
 * cookie.
 */
#include "Network/APIClient.h"

#include "Errors/Attempt.h"
#include "Network/DashboardWire.h"

#include <QUuid>

namespace {

const QString dashboardText = QStringLiteral("Dashboard");

// An empty list passes, since std::all_of is true when there is nothing to test.
void requireValid(const QStringList& texts) {
    if (!std::all_of(texts.cbegin(), texts.cend(), TeamFile::valid))
        throw APIError::invalidAddress();
}

//! Folders and file names of an area: a refused one is worded as a file name.
void requireValidNames(const QStringList& names) {
    if (!std::all_of(names.cbegin(), names.cend(), TeamFile::valid))
        throw APIError::unsafeFileName();
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

//! Whether a sign-in reply speaks for this account, and the dashboard's own Matrix token.
std::pair<bool, QString> matchingToken(const JSONObject& reply, const QString& userID) {
    // `members` points into `matrix`, so the value is kept in a local for as long as the pointer
    // is used.
    const JSONValue matrix = reply.value(QStringLiteral("matrix"));
    const JSONObject* members = matrix.object();
    const bool matches = members && !members->isEmpty() &&
                         members->value(QStringLiteral("userId")).string() == userID &&
                         reply.value(QStringLiteral("mode")).string() == QStringLiteral("matrix");
    if (!matches)
        return {false, QString()};
    // A matching reply without an accessToken still yields true, with an empty token;
    // connectDashboard tests for that separately.
    return {true, members->value(QStringLiteral("accessToken")).string().value_or(QString())};
}

bool userNameIs(const JSONObject& reply, const QString& name) {
    const JSONValue user = reply.value(QStringLiteral("user"));
    const JSONObject* members = user.object();
    // A missing username compares as an empty optional, which never equals a name, not even an
    // empty one.
    return members && !members->isEmpty() &&
           members->value(QStringLiteral("username")).string() == name;
}

} // namespace

void APIClient::requirePlainComponents(const QStringList& components) {
    if (!std::all_of(components.cbegin(), components.cend(), WorkspaceFile::safeName))
        throw APIError::invalidAddress();
}

QNetworkRequest APIClient::bytesRequest(const AccountSession& session, const QStringList& path,
                                        const QMap<QString, QString>& query, bool matrix) {
    requirePlainComponents(path);
    // The flag picks server and prefix together, so they must change together: path {"a", "b"}
    // becomes _matrix/a/b on the Matrix server or api/v1/a/b on the controller. The same access
    // token is sent to either.
    const ServerAddress& server = matrix ? session.matrix() : session.controller();
    const QStringList prefix = matrix ? QStringList{"_matrix"} : QStringList{"api", "v1"};
    QNetworkRequest request(server.url(prefix + path, query));
    request.setRawHeader("Authorization", "Bearer " + session.accessToken().toUtf8());
    return request;
}

void APIClient::requireDashboardSuccess(const HTTPReply& reply) {
    if (reply.status >= 200 && reply.status <= 299)
        return;
    // The server's own "error" text is preferred. A body that isn't JSON, isn't an object or has
    // no such text must not hide the HTTP status, so decoding errors are swallowed and the fixed
    // label is used.
    std::optional<QString> text;
    try {
        const JSONValue body = JSONValue::decode(reply.body);
        if (const JSONObject* members = body.object())
            text = members->value(QStringLiteral("error")).string();
    } catch (const DecodingError&) {
    }
    throw APIError::http(reply.status, text.value_or(dashboardText));
}

QNetworkRequest APIClient::dashboardURLRequest(const AccountSession& session, QStringList route,
                                               QMap<QString, QString> query) {
    // The route is checked before the fixed parts are added; the empty last component would
    // otherwise be among the tested texts. Query values aren't checked here, so callers validate
    // those themselves.
    requireValid(route);
    const bool signIn = route == QStringList{"auth", "login"};
    // The empty last component makes every dashboard URL end in "/".
    const QUrl url =
        session.controller().url(QStringList{"dashboard", "api"} + route + QStringList{""}, query);
    QNetworkRequest request(url);
    APIClient::storeNothing(request);
    // Sign-in is the one route that runs before a cookie exists. Any other route without dashboard
    // access fails with 401 locally, before a request is sent.
    if (!signIn) {
        if (!session.dashboard())
            throw APIError::http(401, dashboardText);
        request.setRawHeader("Cookie", session.dashboard()->cookie.toUtf8());
    }
    return request;
}

QCoro::Task<AccountSession> APIClient::connectDashboard(AccountSession session, QString password,
                                                        std::stop_token stop) {
    QNetworkRequest request = dashboardURLRequest(session, {"auth", "login"});
    request.setRawHeader("Content-Type", "application/json");
    const QByteArray body = encodeJSON({{"username", session.userID()}, {"password", password}});
    const HTTPReply reply =
        co_await send(request, QByteArrayLiteral("POST"), body, TransferOptions::standard(stop));
    requireDashboardSuccess(reply);
    const JSONObject answer = decodeJSON<JSONObject>(reply.body);
    // A 2xx reply without a usable session cookie ends the sign-in here. There is no cookie yet to
    // sign out with, so the cleanup below is not reached.
    const auto cookie =
        dashboardSessionCookie(reply.header("Set-Cookie").value_or(QString()).toUtf8(), reply.url);
    if (!cookie)
        throw APIError::invalidResponse();

    const auto [matches, token] = matchingToken(answer, session.userID());
    // The access is attached before the reply has been verified, because logoutDashboard needs the
    // cookie and token to close a session that gets rejected. The caller's session stays
    // unchanged.
    AccountSession connected = session;
    connected.setDashboard(DashboardAccess{QUuid::createUuid(), *cookie, token});
    // The dashboard must hold a Matrix token of its own. If it equalled the account's token,
    // signing out of the dashboard could not revoke it without ending the account's own session.
    const bool accepted = answer.value(QStringLiteral("success")).boolean() == true && matches &&
                          !token.isEmpty() && token != session.accessToken();
    std::optional<Profile> profile;
    Failure failure;
    // The error is captured instead of thrown because C++ forbids co_await inside a catch handler,
    // and the cleanup below has to await.
    if (accepted)
        failure = co_await attempt(me(session, stop), profile);
    // An unaccepted reply never fetches the profile, so it arrives here with no failure and no
    // profile and becomes invalidResponse. A failure from the profile call is kept as it is.
    if (!failure && (!profile || !userNameIs(answer, profile->name)))
        failure.error = std::make_exception_ptr(APIError::invalidResponse());
    if (!failure)
        co_return connected;
    // A rejected dashboard session is closed even when the caller has given up.
    co_await logoutDashboard(connected);
    std::rethrow_exception(failure);
}

QCoro::Task<> APIClient::logoutDashboard(AccountSession session, std::stop_token stop) {
    // Without dashboard access there is nothing to close, so calling this on an unconnected
    // session is harmless.
    if (!session.dashboard())
        co_return;
    QNetworkRequest request = dashboardURLRequest(session, {"auth", "logout"});
    request.setRawHeader("Content-Type", "application/json");
    // The outcome is dropped on purpose: a failed dashboard logout must not keep the Matrix token
    // below from being revoked.
    co_await attempt(send(request, QByteArrayLiteral("POST"), QByteArrayLiteral("{}"),
                          TransferOptions::standard(stop)));
    const QString token = session.dashboard()->matrixToken;
    // Revoking a token equal to the account's own would sign the account out as well, so that case
    // stops here.
    if (token.isEmpty() || token == session.accessToken())
        co_return;
    co_await attempt(logoutToken(session.matrix(), token, stop));
}

QCoro::Task<QByteArray> APIClient::dashboardAvatar(AccountSession session, QString name, bool agent,
                                                   std::stop_token stop) {
    const QString kind = agent ? QStringLiteral("agent") : QStringLiteral("human");
    const QNetworkRequest request =
        dashboardURLRequest(session, {"orvanta", "avatars", kind, name});
    const HTTPReply reply =
        co_await send(request, QByteArrayLiteral("GET"), {}, rawOptions(std::move(stop)));
    requireDashboardSuccess(reply);
    co_return reply.body;
}

QCoro::Task<QList<TeamFile>> APIClient::teamFiles(AccountSession session, Team team,
                                                  QStringList folder, std::stop_token stop) {
    // The folder may be empty and then lists the top level with an empty prefix; {"a", "b"} gives
    // the prefix "a/b". The key is tested too, as the expected root is derived from it.
    requireValidNames(folder + QStringList{team.name, team.key()});
    const QMap<QString, QString> query{{"team", team.name},
                                       {"prefix", folder.join(QLatin1Char('/'))}};
    const QNetworkRequest request =
        dashboardURLRequest(session, {"orvanta", "collaboration-files"}, query);
    const HTTPReply reply = co_await send(request, QByteArrayLiteral("GET"), {},
                                          TransferOptions::standard(std::move(stop)));
    requireDashboardSuccess(reply);
    const auto listing = decodeJSON<DashboardListing>(reply.body);
    // The listing must name the root that belongs to this team, otherwise entries of another area
    // would be returned as this team's files.
    if (listing.root != TeamFile::rootFor(team.key()))
        throw APIError::invalidResponse();
    co_return listing.entries(team.name, folder);
}

QNetworkRequest APIClient::teamFileRequest(const AccountSession& session, const TeamFile& file) {
    // A directory or a file without components has no single key to fetch. This gives
    // invalidAddress, while a bad name below gives unsafeFileName.
    if (file.directory || file.components.isEmpty())
        throw APIError::invalidAddress();
    requireValidNames(file.components);
    return dashboardURLRequest(session, {"orvanta", "collaboration-files"},
                               {{"key", file.key()}, {"team", file.team}});
}

QCoro::Task<QByteArray> APIClient::teamData(AccountSession session, TeamFile file,
                                            std::stop_token stop) {
    const QNetworkRequest request = teamFileRequest(session, file);
    const HTTPReply reply =
        co_await send(request, QByteArrayLiteral("GET"), {}, rawOptions(std::move(stop)));
    requireDashboardSuccess(reply);
    co_return reply.body;
}

QCoro::Task<WorkspaceFile> APIClient::saveToPersonal(AccountSession session, QString human,
                                                     SaveDirectory directory, QString name,
                                                     QByteArray data, QString mime,
                                                     std::stop_token stop) {
    requireValidNames({human, name});
    // A fresh UUID in front keeps two saves of the same name apart: "plan.txt" is stored as the
    // UUID, a dash and "plan.txt".
    const QString stored = uuidText(QUuid::createUuid()) + QLatin1Char('-') + name;
    // Built before the upload because it reads data.size(), and `data` is moved away in the next
    // call.
    const WorkspaceFile file{stored,       WorkspaceFile::Personal{human, {rawValue(directory)}},
                             std::nullopt, std::nullopt,
                             false,        qint64(data.size())};
    // The `true` asks for create-only, so a file already at this path is not overwritten.
    co_await bytes(std::move(session), file.path(), {}, false, std::move(data), std::move(mime),
                   true, std::move(stop));
    co_return file;
}

QCoro::Task<TeamFile> APIClient::saveToTeam(AccountSession session, Team team, QString human,
                                            SaveDirectory directory, QString name, QByteArray data,
                                            QString mime, std::stop_token stop) {
    // Membership is tested locally, so a non-member gets the 403 without any upload.
    if (!team.includes(human))
        throw APIError::http(403, QStringLiteral("没有此团队的写入权限"));
    requireValidNames({team.name, team.key(), name});
    // Multipart form data puts the file name in quotes within a header, where a quote in the name
    // would end it early. For the same reason a line break in the type is refused next.
    if (name.contains(QLatin1Char('"')))
        throw APIError::unsafeFileName();
    if (hasLineBreak(mime))
        throw APIError::invalidAddress();
    // Header and body must use the same boundary, so it is made once and passed to both.
    const QString boundary = uuidText(QUuid::createUuid());
    const QMap<QString, QString> query{{"prefix", rawValue(directory) + QLatin1Char('/')},
                                       {"team", team.name}};
    QNetworkRequest request =
        dashboardURLRequest(session, {"orvanta", "collaboration-files"}, query);
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
    const QByteArray body = multipartBody(boundary, name, mime, data);
    const HTTPReply reply = co_await send(request, QByteArrayLiteral("POST"), body,
                                          TransferOptions::standard(std::move(stop)));
    requireDashboardSuccess(reply);
    const auto stored = decodeJSON<QMap<QString, QString>>(reply.body);
    // The key must be exactly directory/name. If the directory's raw value is "docs",
    // "docs/plan.txt" passes, while "docs/a/plan.txt" has three pieces and fails. A missing key
    // splits into one empty piece and fails too.
    const QStringList pieces = stored.value(QStringLiteral("key")).split(QLatin1Char('/'));
    if (pieces.size() != 2 || pieces.first() != rawValue(directory) ||
        !std::all_of(pieces.cbegin(), pieces.cend(), TeamFile::valid))
        throw APIError::invalidResponse();
    // The name comes from the server's key and may differ from the one sent; the size is that of
    // the uploaded data.
    co_return TeamFile{team.name, TeamFile::rootFor(team.key()), pieces, false,
                       qint64(data.size())};
}

QCoro::Task<QByteArray> APIClient::bytes(AccountSession session, QStringList path,
                                         QMap<QString, QString> query, bool matrix,
                                         std::optional<QByteArray> data, QString mime,
                                         bool createOnly, std::stop_token stop) {
    QNetworkRequest request = bytesRequest(session, path, query, matrix);
    // A line break would smuggle further headers into the request.
    if (data && hasLineBreak(mime))
        throw APIError::invalidAddress();
    QByteArray method = "GET";
    // Presence decides, not length: an empty byte array is still written, while no value means a
    // GET. Writes are POST for Matrix and PUT for the controller, and createOnly has no effect on
    // a read.
    if (data) {
        method = matrix ? "POST" : "PUT";
        request.setRawHeader("Content-Type", mime.toUtf8());
        if (createOnly)
            request.setRawHeader("If-None-Match", "*");
    }
    const HTTPReply reply =
        co_await send(request, method, data.value_or(QByteArray()), rawOptions(std::move(stop)));
    requireSuccess(reply);
    co_return reply.body;
}
