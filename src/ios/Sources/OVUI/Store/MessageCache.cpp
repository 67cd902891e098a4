#include "Store/MessageCache.h"

#include "Network/AccountSession.h"
#include "JSON/OffThread.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrentMap>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>

namespace {

constexpr auto kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
constexpr auto kOwnerOnlyFile =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

//! A room's file name: the room id never reaches the file system, only its SHA-256 in hex.
QString roomFileName(const QString& roomID) {
    const QByteArray bytes = roomID.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

//! Creates the folder and each missing parent owner-only from the start, so no other user can
//! ever list or open them.
bool makeFolders(const QString& path) {
    const QFileInfo folder(path);
    if (folder.isDir())
        return true;
    const QString parent = folder.absolutePath();
    return parent != path && makeFolders(parent) && QDir().mkdir(path, kOwnerOnlyFolder);
}

//! One of the cache's own folders, ready for writing: a folder left with wider permissions is
//! brought back to owner-only.
bool ownFolder(const QString& path) {
    const QFileInfo folder(path);
    if (folder.isDir())
        return QFile::setPermissions(path, kOwnerOnlyFolder);
    return makeFolders(path);
}

//! A complete new file replaces the old one, so a writer stopped midway leaves the old file.
bool writeAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.setPermissions(kOwnerOnlyFile) &&
           file.write(data) == data.size() && file.commit();
}

void saveRoom(const ChatRoom& room, const QString& folder, const QString& path,
              bool requiresDirectory) {
    auto history = cachedHistory(room);
    if (!history) {
        QFile::remove(path);
        return;
    }
    history->requiresDirectory = requiresDirectory;
    try {
        if (ownFolder(QFileInfo(folder).path()) && ownFolder(folder) &&
            writeAtomically(path, JSONValue(history->encode()).encode()))
            return;
    } catch (const EncodingError&) {
    }
    // A file that could not be brought up to date would show stale history.
    QFile::remove(path);
}

std::optional<CachedHistory> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return CachedHistory::read(file.readAll());
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

//! One file of the folder: its history when it is to be kept, with its messages derived.
struct FolderEntry {
    QString path;
    QString name;
    std::optional<CachedHistory> history;
};

void readEntry(FolderEntry& entry, const QSet<QString>& joined) {
    entry.history = readFile(entry.path);
    if (!entry.history || !joined.contains(entry.history->roomID) ||
        entry.name != roomFileName(entry.history->roomID)) {
        entry.history.reset();
        return;
    }
    prepareHistory(*entry.history);
}

//! The folder's histories of joined rooms; every other file (unreadable, of a room left, under
//! another room's name, a leftover temporary file) is deleted.
QHash<QString, CachedHistory> readFolder(const QString& folder, const QSet<QString>& joined) {
    const QDir dir(folder);
    QList<FolderEntry> entries;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        entries.append({dir.filePath(name), name, std::nullopt});
    // The files share nothing, so they are read side by side; this operation still ends before
    // the queue's next one starts.
    QThreadPool readers;
    readers.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    QtConcurrent::blockingMap(&readers, entries,
                              [&joined](FolderEntry& entry) { readEntry(entry, joined); });
    QHash<QString, CachedHistory> histories;
    for (auto& entry : entries) {
        if (!entry.history) {
            QFile::remove(entry.path);
            continue;
        }
        const QString roomID = entry.history->roomID;
        histories.insert(roomID, std::move(*entry.history));
    }
    return histories;
}

} // namespace

MessageCache::MessageCache(QString directory)
    : m_directory(std::move(directory)), m_queue(std::make_unique<QObject>()) {
    m_thread.setObjectName(QStringLiteral("Orvanta.messageCache"));
    m_queue->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
}

MessageCache::~MessageCache() {
    // Queued last, so every write submitted before still reaches the disk.
    submit([] { QThread::currentThread()->quit(); });
    m_thread.wait();
}

QString MessageCache::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/RoomMessages");
}

QString MessageCache::refusal() const {
    const QMutexLocker lock(&m_refusalLock);
    return m_refusal;
}

//! A link in the cache's place may lead to anyone's files: nothing is written, read or deleted
//! through it, and the other accounts' folders are left as they are.
bool MessageCache::refusesLink(const QString& folder) {
    if (!QFileInfo(m_directory).isSymLink() && !QFileInfo(folder).isSymLink())
        return false;
    const QMutexLocker lock(&m_refusalLock);
    m_refusal = QStringLiteral("消息缓存文件夹是一个链接，为保护其他文件，未读写其中的内容。");
    return true;
}

template <class Work> void MessageCache::submit(Work work) {
    QMetaObject::invokeMethod(m_queue.get(), std::move(work), Qt::QueuedConnection);
}

//! Runs `work` on the queue; the awaiting coroutine resumes on its own thread with the result
//! moved out whole, so none of it is freed there when the task ends.
template <class Result, class Work> QCoro::Task<Result> MessageCache::perform(Work work) {
    return handedOver([this](auto task) { this->submit(std::move(task)); }, std::move(work));
}

QString MessageCache::accountFolder(const QUuid& account) const {
    return m_directory + QLatin1Char('/') + uuidText(account);
}

QString MessageCache::filePath(const QString& roomID, const QUuid& account) const {
    return accountFolder(account) + QLatin1Char('/') + roomFileName(roomID);
}

void MessageCache::save(ChatRoom room, const QUuid& account, bool requiresDirectory) {
    QString path = filePath(room.id, account);
    submit([this, room = std::move(room), folder = accountFolder(account), path = std::move(path),
            requiresDirectory] {
        if (!refusesLink(folder))
            saveRoom(room, folder, path, requiresDirectory);
    });
}

QCoro::Task<QHash<QString, CachedHistory>> MessageCache::read(const QUuid& account,
                                                              const QSet<QString>& joined) {
    return perform<QHash<QString, CachedHistory>>([this, folder = accountFolder(account), joined] {
        return refusesLink(folder) ? QHash<QString, CachedHistory>() : readFolder(folder, joined);
    });
}

void MessageCache::remove(const QString& roomID, const QUuid& account) {
    submit([this, folder = accountFolder(account), path = filePath(roomID, account)] {
        if (!refusesLink(folder))
            QFile::remove(path);
    });
}

void MessageCache::removeAccount(const QUuid& account) {
    submit([this, folder = accountFolder(account)] {
        if (!refusesLink(folder))
            QDir(folder).removeRecursively();
    });
}

QCoro::Task<> MessageCache::clear() {
    return perform<void>([directory = m_directory] {
        std::filesystem::remove_all(QFile::encodeName(directory).constData());
    });
}
