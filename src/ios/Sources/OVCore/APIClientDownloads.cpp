#include "APIClient.h"

#include <QTemporaryFile>

namespace {

//! The server name and media id of an "mxc://" URI, each a safe single component.
QStringList mediaComponents(const QString& uri) {
    const QString prefix = QStringLiteral("mxc://");
    if (!uri.startsWith(prefix))
        throw APIError::invalidAddress();
    const QStringList pieces = uri.mid(prefix.size()).split(QLatin1Char('/'));
    if (pieces.size() != 2 || !WorkspaceFile::safeName(pieces.at(0)) ||
        !WorkspaceFile::safeName(pieces.at(1)))
        throw APIError::invalidAddress();
    return pieces;
}

QNetworkRequest authorised(const QUrl& url, const QString& token) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

} // namespace

QCoro::Task<std::shared_ptr<FileDownload>>
APIClient::downloadFile(QNetworkRequest request, QString name, std::stop_token stop) {
    if (!WorkspaceFile::safeName(name))
        throw APIError::invalidAddress();
    TransferOptions options;
    options.timeout = 60;
    options.stop = stop;
    const HTTPReply reply =
        co_await send(std::move(request), QByteArrayLiteral("GET"), {}, std::move(options));
    if (stop.stop_requested())
        throw TransportError::cancelled();
    if (reply.status != 200)
        throw APIError::http(reply.status, standardReasonPhrase(reply.status));
    // The received file waits in the private preview folder, never in the shared temporary one.
    QTemporaryFile received(FileDownload::ensurePreviewDirectory() +
                            QStringLiteral("/received-XXXXXX"));
    if (!received.open() || received.write(reply.body) != reply.body.size())
        throw FileError(received.errorString());
    received.close();
    co_return FileDownload::fromTemporary(received.fileName(), name);
}

QCoro::Task<std::shared_ptr<FileDownload>>
APIClient::localFile(AccountSession session, WorkspaceFile file, std::stop_token stop) {
    const std::optional<QString> name = file.localName();
    if (!name)
        throw APIError::invalidAddress();
    const auto* media = std::get_if<WorkspaceFile::Matrix>(&file.source);
    if (!media) {
        const QStringList path = file.path();
        requirePlainComponents(path);
        const QUrl url = session.controller().url(QStringList{"api", "v1"} + path, file.query());
        co_return co_await downloadFile(authorised(url, session.accessToken()), *name,
                                        std::move(stop));
    }
    const QStringList item = mediaComponents(media->uri);
    const QStringList current = QStringList{"_matrix", "client", "v1", "media", "download"} + item;
    try {
        co_return co_await downloadFile(
            authorised(session.matrix().url(current), session.accessToken()), *name, stop);
    } catch (const APIError& error) {
        if (error.status() != 404)
            throw;
    }
    // Homeservers without authenticated media still serve the older path.
    const QStringList older = QStringList{"_matrix", "media", "v3", "download"} + item;
    co_return co_await downloadFile(authorised(session.matrix().url(older), session.accessToken()),
                                    *name, std::move(stop));
}

QCoro::Task<std::shared_ptr<FileDownload>>
APIClient::localFile(AccountSession session, TeamFile file, std::stop_token stop) {
    const QNetworkRequest request = teamFileRequest(session, file);
    co_return co_await downloadFile(request, file.name(), std::move(stop));
}
