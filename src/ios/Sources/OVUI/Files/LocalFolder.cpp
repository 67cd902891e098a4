#include "Files/LocalFolder.h"

#include "Files/PreviewRules.h"
#include "Style/ChatDates.h"
#include "Text/LocalizedOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

FolderEntry entry(const QFileInfo& info, const QLocale& locale) {
    const QString day = chatDayText(info.lastModified().toMSecsSinceEpoch(), locale);
    return {.name = info.fileName(),
            .path = info.absoluteFilePath(),
            .url = QUrl::fromLocalFile(info.absoluteFilePath()),
            .folder = info.isDir(),
            .detail = info.isDir() ? day : PreviewRules::byteCount(info.size()) + u" · "_s + day};
}

} // namespace

LocalFolder::LocalFolder(QObject* parent) : QObject(parent) {}

QString LocalFolder::title() const {
    const QString name = QFileInfo(m_path).fileName();
    return name.isEmpty() ? m_path : name;
}

bool LocalFolder::canGoUp() const {
    return !m_path.isEmpty() && !QDir(m_path).isRoot();
}

QList<FolderEntry> LocalFolder::entries() const {
    if (m_path.isEmpty())
        return {};
    QFileInfoList found =
        QDir(m_path).entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [this](const QFileInfo& info) {
                                   return info.isFile() && !m_suffixes.isEmpty() &&
                                          !m_suffixes.contains(info.suffix().toLower());
                               }),
                found.end());
    std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        if (a.isDir() != b.isDir())
            return a.isDir();
        return localizedStandardCompare(a.fileName(), b.fileName()) < 0;
    });
    const QLocale locale = chatLocale();
    QList<FolderEntry> rows;
    for (const QFileInfo& info : found)
        rows.append(entry(info, locale));
    return rows;
}

void LocalFolder::setSuffixes(const QStringList& suffixes) {
    if (m_suffixes == suffixes)
        return;
    m_suffixes = suffixes;
    emit changed();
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
    emit changed();
}

void LocalFolder::up() {
    if (canGoUp())
        enter(QFileInfo(m_path).absolutePath());
}

QUrl LocalFolder::saveURL(const QString& name) const {
    const QString last = QFileInfo(name.trimmed()).fileName();
    if (m_path.isEmpty() || last.isEmpty() || last == u"."_s || last == u".."_s)
        return {};
    return QUrl::fromLocalFile(QDir(m_path).filePath(last));
}
