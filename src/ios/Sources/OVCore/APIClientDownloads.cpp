#include "APIClient.h"

#include <QTemporaryFile>

QCoro::Task<std::shared_ptr<FileDownload>>
APIClient::downloadFile(QNetworkRequest request, QString name, std::stop_token stop) {
    if (!WorkspaceFile::safeName(name))
        throw APIError::invalidAddress();
    const HTTPReply reply = co_await send(std::move(request), QByteArrayLiteral("GET"), {},
                                          TransferOptions::standard(stop));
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
    const auto* item = std::get_if<WorkspaceFile::Matrix>(&file.source);
    if (!item) {
        const QNetworkRequest request = bytesRequest(session, file.path(), file.query(), false);
        co_return co_await downloadFile(request, *name, std::move(stop));
    }
    // The fetch is built outside co_await: GCC 12 mishandles lambdas inside one.
    std::function<QCoro::Task<std::shared_ptr<FileDownload>>(QStringList)> fetch =
        [this, session, name = *name, stop](QStringList path) {
            return downloadFile(bytesRequest(session, path, {}, true), name, stop);
        };
    co_return co_await media(item->uri, QStringLiteral("download"), std::move(fetch));
}

QCoro::Task<std::shared_ptr<FileDownload>>
APIClient::localFile(AccountSession session, TeamFile file, std::stop_token stop) {
    const QNetworkRequest request = teamFileRequest(session, file);
    co_return co_await downloadFile(request, file.name(), std::move(stop));
}
