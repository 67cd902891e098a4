#include "FileFixture.h"

#include "Files/OfficeConversion.h"
#include "Support/PDFSupport.h"
#include "Support/ZipSupport.h"

#include <QColor>
#include <QFile>
#include <QImage>

namespace {

std::optional<qint64> sized(qint64 size) {
    return size < 0 ? std::nullopt : std::optional(size);
}

} // namespace

QUrl FileFixture::written(const QString& name, const QByteArray& bytes) {
    QFile file(m_folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return QUrl::fromLocalFile(file.fileName());
}

QUrl FileFixture::text(const QString& name, const QString& content) {
    return written(name, content.toUtf8());
}

QUrl FileFixture::pdf(const QString& name, int pages, bool locked) {
    return written(name, pdfsupport::document(pages, locked));
}

QUrl FileFixture::docx(const QString& name, const QString& text) {
    const QString path = m_folder.filePath(name);
    return zipsupport::write(path, zipsupport::document(text)) ? QUrl::fromLocalFile(path) : QUrl();
}

bool FileFixture::officeAvailable() const {
    return OfficeConversion().available();
}

QUrl FileFixture::image(const QString& name, int width, int height, const QString& color) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(color));
    const QString path = m_folder.filePath(name);
    return picture.save(path, "PNG") ? QUrl::fromLocalFile(path) : QUrl();
}

BrowserFile FileFixture::attachment(const QString& name, const QString& uri, qint64 size) {
    WorkspaceFile file{name,        WorkspaceFile::Matrix{uri}, std::nullopt, std::nullopt, false,
                       std::nullopt};
    file.size = sized(size);
    return BrowserFile::workspace(file);
}

BrowserFile FileFixture::teamFile(const QString& team, const QString& area,
                                  const QStringList& components, qint64 size) {
    return BrowserFile::team({team, TeamFile::rootFor(area), components, false, sized(size)});
}

BrowserFile FileFixture::artifact(const QString& name, const QString& task, bool result,
                                  qint64 size) {
    WorkspaceFile file{name,         WorkspaceFile::Artifact{task, std::nullopt, {}, {}},
                       std::nullopt, std::nullopt,
                       false,        std::nullopt};
    file.isResult = result;
    file.size = sized(size);
    return BrowserFile::workspace(file);
}
