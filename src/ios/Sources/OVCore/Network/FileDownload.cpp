/*
 * Keeps preview copies of files on disk for as long as an object holds them. Both ways in, from
 * bytes and from a received file, go through `make`, which checks the name, checks the shared
 * preview folder, creates a new UUID-named folder in it and lets a writer fill the file. The
 * destructor removes that one folder, while `removePreviewDirectory` clears the copies of all
 * objects at once.
 */
#include "Network/FileDownload.h"

#include "Network/AccountSession.h"
#include "Tasks/Workspace.h"
#include "Text/FileNames.h"
#include "JSON/APIError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <climits>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

QString FileDownload::previewDirectory() {
    static const QString directory =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
        QStringLiteral("/OrvantaFilePreviews");
    return directory;
}

QString FileDownload::ensurePreviewDirectory() {
    const QString directory = previewDirectory();
    const QByteArray native = QFile::encodeName(directory);
    if (!QDir().mkpath(QFileInfo(directory).path()))
        throw FileError(QStringLiteral("无法创建预览文件夹。"));
    // `mkpath` makes only the parents; this last step uses `mkdir` so that the folder is
    // owner-only from the moment it exists. A folder that is already there is accepted here and
    // examined below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw FileError(QStringLiteral("无法创建预览文件夹。"));
    // `lstat` does not follow a link, so a link in the folder's place fails the directory test
    // even when it points to a real directory.
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid())
        throw FileError(QStringLiteral("预览文件夹不可信。"));
    if ((status.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        throw FileError(QStringLiteral("预览文件夹不可信。"));
    return directory;
}

void FileDownload::removePreviewDirectory() {
    const QString directory = previewDirectory();
    const QByteArray native = QFile::encodeName(directory);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0)
        return;
    if (!S_ISDIR(status.st_mode)) {
        ::unlink(native.constData());
        return;
    }
    if (status.st_uid == ::geteuid())
        QDir(directory).removeRecursively();
}

void FileDownload::removeStaleCopies() {
    static std::once_flag once;
    std::call_once(once, removePreviewDirectory);
}

QString FileDownload::storedName(const QString& name) {
    // An unsafe name and a name for which no stored form exists both end up as no value, and so as
    // the same error.
    const std::optional<QString> stored =
        WorkspaceFile::safeName(name) ? FileNames::stored(name, NAME_MAX) : std::nullopt;
    if (!stored)
        throw APIError::unsafeFileName();
    return *stored;
}

std::shared_ptr<FileDownload> FileDownload::make(const QString& name, qint64 size,
                                                 const Writer& write) {
    const QString stored = storedName(name);
    // With a folder for each copy, two files of the same name can be shown at once, and removing
    // one leaves the other in place.
    const QString folder =
        ensurePreviewDirectory() + QLatin1Char('/') + uuidText(QUuid::createUuid());
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        throw FileError(QStringLiteral("无法创建预览文件。"));
    // The object exists before the file does. If the writer throws, the folder is removed here and
    // the path cleared, so the destructor skips its own removal.
    std::shared_ptr<FileDownload> copy(
        new FileDownload(folder + QLatin1Char('/') + stored, FileNames::shown(name), size));
    try {
        write(copy->m_path);
    } catch (...) {
        QDir(folder).removeRecursively();
        copy->m_path.clear(); // already removed; the destructor has nothing left to do
        throw;
    }
    return copy;
}

std::shared_ptr<FileDownload> FileDownload::previewing(const QByteArray& data,
                                                       const QString& name) {
    // The writer may capture by reference because `make` runs it before returning and does not
    // keep it.
    return make(name, data.size(), [&data](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            throw FileError(QStringLiteral("无法写入预览文件。"));
    });
}

std::shared_ptr<FileDownload> FileDownload::fromTemporary(const QString& temporary,
                                                          const QString& name) {
    const QFileInfo info(temporary);
    if (!info.exists())
        throw FileError(QStringLiteral("下载的文件不存在。"));
    // The size is read before the move, since the temporary path no longer names the file
    // afterwards. The target folder is new, so no existing file is in the way.
    return make(name, info.size(), [&temporary](const QString& path) {
        if (!QFile::rename(temporary, path))
            throw FileError(QStringLiteral("无法保存下载的文件。"));
    });
}

FileDownload::~FileDownload() {
    // The parent of the path is this copy's UUID folder, not the shared preview folder.
    if (!m_path.isEmpty())
        QDir(QFileInfo(m_path).path()).removeRecursively();
}
