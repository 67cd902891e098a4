#include "APIClient.h"

#include "JSONContent.h"

namespace {

//! A component from a message or a server may become one path piece only in this form.
bool isSafeComponent(const QString& piece) {
    return !piece.isEmpty() && piece != QLatin1String(".") && piece != QLatin1String("..") &&
           !piece.contains(QLatin1Char('/')) && !piece.contains(QLatin1Char('\\')) &&
           !piece.contains(QChar(u'\0'));
}

QNetworkRequest bytesRequest(const QUrl& url, const QString& token) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

TransferOptions bytesTransfer(std::stop_token stop, NoRedirect::Progress progress = {}) {
    TransferOptions options;
    options.timeout = 60;
    options.progress = std::move(progress);
    options.stop = std::move(stop);
    return options;
}

} // namespace

std::optional<QStringList> APIClient::mediaParts(const QString& mxc) {
    const QLatin1String scheme("mxc://");
    if (!mxc.startsWith(scheme))
        return std::nullopt;
    const QStringList parts = mxc.mid(scheme.size()).split(QLatin1Char('/'));
    if (parts.size() != 2 || !isSafeComponent(parts.at(0)) || !isSafeComponent(parts.at(1)))
        return std::nullopt;
    return parts;
}

QCoro::Task<QString> APIClient::upload(AccountSession session, QString name, QByteArray data,
                                       QString mime, NoRedirect::Progress progress,
                                       std::stop_token stop) {
    const QUrl url = session.matrix().url(QStringList{"_matrix", "media", "v3", "upload"},
                                          QMap<QString, QString>{{"filename", name}});
    QNetworkRequest request = bytesRequest(url, session.accessToken());
    request.setRawHeader("Content-Type", mime.toUtf8());
    const HTTPReply reply =
        co_await send(request, "POST", data, bytesTransfer(std::move(stop), std::move(progress)));
    requireSuccess(reply);
    const auto uri = content::string(decodeJSON<JSONObject>(reply.body), "content_uri");
    if (!uri || !mediaParts(*uri))
        throw APIError::invalidResponse();
    co_return *uri;
}

QCoro::Task<QByteArray> APIClient::mediaBytes(AccountSession session, QStringList path,
                                              QMap<QString, QString> query, std::stop_token stop) {
    if (!std::all_of(path.cbegin(), path.cend(), isSafeComponent))
        throw APIError::invalidAddress();
    const QUrl url = session.matrix().url(QStringList{"_matrix"} + path, query);
    const HTTPReply reply = co_await send(bytesRequest(url, session.accessToken()), "GET", {},
                                          bytesTransfer(std::move(stop)));
    requireSuccess(reply);
    co_return reply.body;
}

QCoro::Task<QByteArray> APIClient::download(AccountSession session, QString mxc,
                                            std::stop_token stop) {
    // The fetch is built outside co_await: GCC 12 mishandles lambdas inside one.
    std::function<QCoro::Task<QByteArray>(QStringList)> fetch = [this, session,
                                                                 stop](QStringList path) {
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
