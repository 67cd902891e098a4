#include "Files/LocalFolder.h"

#include "Files/PreviewRules.h"
#include "Style/ChatDates.h"
#include "Text/FileNames.h"
#include "Text/LocalizedOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

//! The rows of the first batch; each later one is twice as large, up to `kLargestBatch`, so that
//! the first rows show at once and a large folder arrives in few steps.
constexpr qsizetype kFirstBatch = 64;
constexpr qsizetype kLargestBatch = 4096;

//! One name of the folder as read, before its size and day are.
struct Found {
    QByteArray raw;
    QString name;
    QString path;
    bool folder = false;
    bool named = true;
};

struct Closing {
    void operator()(DIR* dir) const { closedir(dir); }
};

//! Whether `path` can be listed and what it lists can be opened: read and search permission.
bool readable(const QByteArray& path) {
    return faccessat(AT_FDCWD, path.constData(), R_OK | X_OK, AT_EACCESS) == 0;
}

//! The folders, then the files that pass `suffixes`, of the open folder `dir`, unsorted; hidden
//! names and what is neither a file nor a folder left out.
std::vector<Found> names(DIR* dir, const QString& path, const QStringList& suffixes,
                         const std::atomic_bool& stop) {
    std::vector<Found> found;
    while (const dirent* item = readdir(dir)) {
        if (stop)
            return {};
        const QByteArray raw(item->d_name);
        if (raw.startsWith('.'))
            continue;
        bool folder = item->d_type == DT_DIR;
        if (item->d_type != DT_DIR && item->d_type != DT_REG) {
            struct stat info {};
            if (fstatat(dirfd(dir), item->d_name, &info, 0) != 0 ||
                !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
                continue;
            folder = S_ISDIR(info.st_mode);
        }
        const QString decoded = QFile::decodeName(raw);
        if (!folder && !suffixes.isEmpty() &&
            !suffixes.contains(QFileInfo(decoded).suffix().toLower()))
            continue;
        found.push_back({raw, FileNames::shown(decoded), QDir(path).filePath(decoded), folder,
                         QFile::encodeName(decoded) == raw});
    }
    return found;
}

FolderEntry entry(const Found& found, int folder, const QLocale& locale) {
    if (!found.named)
        return {.name = found.name,
                .path = {},
                .url = {},
                .folder = found.folder,
                .openable = false,
                .detail = u"名称含有无法识别的字符，无法打开"_s};
    struct stat info {};
    fstatat(folder, found.raw.constData(), &info, 0);
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    const QString day = chatDayText(modified, locale);
    return {.name = found.name,
            .path = found.path,
            .url = QUrl::fromLocalFile(found.path),
            .folder = found.folder,
            .detail = found.folder
                          ? day
                          : PreviewRules::byteCount(qint64(info.st_size)) + u" · "_s + day};
}

//! Reads `path` and hands its rows to `send` in order, batch by batch. False when the folder
//! cannot be read or what it holds cannot be opened.
bool readFolder(const QString& path, const QStringList& suffixes, const QLocale& locale,
                const std::atomic_bool& stop, const std::function<void(QList<FolderEntry>)>& send) {
    const QByteArray encoded = QFile::encodeName(path);
    if (!readable(encoded))
        return false;
    const std::unique_ptr<DIR, Closing> dir(opendir(encoded.constData()));
    if (!dir)
        return false;
    std::vector<Found> found = names(dir.get(), path, suffixes, stop);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.folder != b.folder)
            return a.folder;
        return localizedStandardCompare(a.name, b.name) < 0;
    });
    qsizetype batch = kFirstBatch;
    QList<FolderEntry> rows;
    for (const Found& one : found) {
        if (stop)
            return true;
        rows.append(entry(one, dirfd(dir.get()), locale));
        if (rows.size() == batch) {
            send(std::exchange(rows, {}));
            batch = std::min(batch * 2, kLargestBatch);
        }
    }
    if (!rows.isEmpty())
        send(std::move(rows));
    return true;
}

} // namespace

LocalFolder::LocalFolder(QObject* parent) : QAbstractListModel(parent) {}

LocalFolder::~LocalFolder() {
    if (m_stop)
        *m_stop = true;
}

int LocalFolder::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LocalFolder::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FolderEntry& row = m_entries.at(index.row());
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return row.name;
    case PathRole:
        return row.path;
    case URLRole:
        return row.url;
    case FolderRole:
        return row.folder;
    case OpenableRole:
        return row.openable;
    case DetailRole:
        return row.detail;
    default:
        return {};
    }
}

QHash<int, QByteArray> LocalFolder::roleNames() const {
    return {{NameRole, "name"},       {PathRole, "path"},         {URLRole, "url"},
            {FolderRole, "isFolder"}, {OpenableRole, "openable"}, {DetailRole, "detail"}};
}

QString LocalFolder::title() const {
    const QString name = QFileInfo(m_path).fileName();
    return name.isEmpty() ? m_path : name;
}

bool LocalFolder::canGoUp() const {
    return !m_path.isEmpty() && !QDir(m_path).isRoot();
}

QString LocalFolder::notice() const {
    if (!m_readable)
        return u"无法读取此文件夹"_s;
    if (m_loading || !m_entries.isEmpty() || m_path.isEmpty())
        return {};
    return u"此文件夹为空"_s;
}

void LocalFolder::setSuffixes(const QStringList& suffixes) {
    if (m_suffixes == suffixes)
        return;
    m_suffixes = suffixes;
    read();
}

void LocalFolder::start(const QString& place) {
    const auto location = place == u"pictures"_s ? QStandardPaths::PicturesLocation
                                                 : QStandardPaths::DocumentsLocation;
    const QString folder = QStandardPaths::writableLocation(location);
    enter(QFileInfo(folder).isDir() ? folder : QDir::homePath());
}

void LocalFolder::enter(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir())
        return;
    m_path = info.absoluteFilePath();
    read();
}

void LocalFolder::up() {
    if (canGoUp())
        enter(QFileInfo(m_path).absolutePath());
}

void LocalFolder::read() {
    if (m_stop)
        *m_stop = true;
    const quint64 reading = ++m_reading;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    m_readable = true;
    m_loading = !m_path.isEmpty();
    emit changed();
    if (!m_loading)
        return;
    m_stop = std::make_shared<std::atomic_bool>(false);
    QPointer<LocalFolder> self(this);
    // Results come back through the application object, so that `self` is only ever looked at
    // on the main thread.
    QThreadPool::globalInstance()->start([self, reading, stop = m_stop, path = m_path,
                                          suffixes = m_suffixes, locale = chatLocale()] {
        const auto back = [](auto apply) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(apply),
                                      Qt::QueuedConnection);
        };
        const bool readable =
            readFolder(path, suffixes, locale, *stop, [&](QList<FolderEntry> rows) {
                back([self, reading, rows = std::move(rows)]() mutable {
                    if (self)
                        self->append(reading, std::move(rows));
                });
            });
        back([self, reading, readable] {
            if (self)
                self->finish(reading, readable);
        });
    });
}

void LocalFolder::append(quint64 reading, QList<FolderEntry> rows) {
    if (reading != m_reading || rows.isEmpty())
        return;
    const int first = int(m_entries.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_entries.append(std::move(rows));
    endInsertRows();
}

void LocalFolder::finish(quint64 reading, bool readable) {
    if (reading != m_reading)
        return;
    m_loading = false;
    m_readable = readable;
    emit changed();
}

QUrl LocalFolder::saveURL(const QString& name) const {
    const QString last = QFileInfo(name.trimmed()).fileName();
    if (m_path.isEmpty() || last.isEmpty() || last == u"."_s || last == u".."_s)
        return {};
    return QUrl::fromLocalFile(QDir(m_path).filePath(last));
}
