#include "Network/APIClient.h"

#include <QTemporaryFile>

QCoro::Task<std::shared_ptr<FileDownload>>
APIClient::downloadFile(QNetworkRequest request, QString name, std::stop_token stop) {
    // An unsafe name is refused before anything is sent.
    FileDownload::storedName(name);
    // The body streams into the private preview folder, never into memory or the shared
    // temporary folder; a refused reply's file goes with the temporary object.
    QTemporaryFile received(FileDownload::ensurePreviewDirectory() +
                            QStringLiteral("/received-XXXXXX"));
    if (!received.open())
        throw FileError(QStringLiteral("无法创建预览文件。"));
    TransferOptions options = TransferOptions::standard(stop);
    options.sink = &received;
    const HTTPReply reply =
        co_await send(std::move(request), QByteArrayLiteral("GET"), {}, std::move(options));
    if (stop.stop_requested())
        throw TransportError::cancelled();
    if (reply.status != 200) {
        // The error body landed in the file; its errcode tells an unknown media path.
        received.seek(0);
        throw refusal(reply.status, received.read(kErrorBodyLimit + 1));
    }
    received.close();
    co_return FileDownload::fromTemporary(received.fileName(), name);
}

QCoro::Task<std::shared_ptr<FileDownload>>
APIClient::localFile(AccountSession session, WorkspaceFile file, std::stop_token stop) {
    const std::optional<QString> name = file.localName();
    if (!name)
        throw APIError::unsafeFileName();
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
