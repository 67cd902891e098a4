/*
 * Stores files on a Matrix server and fetches them, whole or scaled down, by their mxc address.
 * Both fetches wrap mediaBytes in a callback that takes only a path, and hand it to the shared
 * media helper with the address and the endpoint word. The address rule in mediaParts also judges
 * what an upload returns, so a caller is never given an address that the rule refuses.
 */
#include "Network/APIClient.h"

#include "JSON/JSONContent.h"

std::optional<QStringList> APIClient::mediaParts(const QString& mxc) {
    const QLatin1String scheme("mxc://");
    if (!mxc.startsWith(scheme))
        return std::nullopt;
    const QStringList parts = mxc.mid(scheme.size()).split(QLatin1Char('/'));
    if (parts.size() != 2 || !WorkspaceFile::safeName(parts.at(0)) ||
        !WorkspaceFile::safeName(parts.at(1)))
        return std::nullopt;
    return parts;
}

QCoro::Task<QString> APIClient::upload(AccountSession session, QString name, QByteArray data,
                                       QString mime, NoRedirect::Progress progress,
                                       std::stop_token stop) {
    const QMap<QString, QString> query{{"filename", name}};
    QNetworkRequest request =
        bytesRequest(session, QStringList{"media", "v3", "upload"}, query, true);
    request.setRawHeader("Content-Type", mime.toUtf8());
    const HTTPReply reply = co_await send(
        request, "POST", data, TransferOptions::standard(std::move(stop), std::move(progress)));
    requireSuccess(reply);
    const auto uri = content::string(decodeJSON<JSONObject>(reply.body), "content_uri");
    // A reply that passed the status check still fails when content_uri is absent, not a string or
    // not a well-formed mxc address.
    if (!uri || !mediaParts(*uri))
        throw APIError::invalidResponse();
    co_return *uri;
}

QCoro::Task<QByteArray> APIClient::mediaBytes(AccountSession session, QStringList path,
                                              QMap<QString, QString> query, std::stop_token stop) {
    return bytes(std::move(session), std::move(path), std::move(query), true, std::nullopt, {},
                 false, std::move(stop));
}

QCoro::Task<QByteArray> APIClient::download(AccountSession session, QString mxc,
                                            std::stop_token stop) {
    // The fetch is built outside co_await: GCC 12 mishandles lambdas inside one.
    std::function<QCoro::Task<QByteArray>(QStringList)> fetch = [this, session,
                                                                 stop](QStringList path) {
        // The lambda is not mutable, so session and stop are copied into each call and the
        // callback can run more than once.
        return mediaBytes(session, std::move(path), {}, stop);
    };
    co_return co_await media(std::move(mxc), QStringLiteral("download"), std::move(fetch));
}

QCoro::Task<QByteArray> APIClient::thumbnail(AccountSession session, QString mxc,
                                             std::stop_token stop) {
    const QMap<QString, QString> query{{"width", "400"}, {"height", "320"}, {"method", "scale"}};
    std::function<QCoro::Task<QByteArray>(QStringList)> fetch = [this, session, query,
                                                                 stop](QStringList path) {
        return mediaBytes(session, std::move(path), query, stop);
    };
    co_return co_await media(std::move(mxc), QStringLiteral("thumbnail"), std::move(fetch));
}
