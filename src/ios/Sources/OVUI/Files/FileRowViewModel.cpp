#include "Files/FileRowViewModel.h"

#include "Files/PreviewRules.h"

void FileRowViewModel::setFile(const BrowserFile& file) {
    if (m_file == file)
        return;
    m_file = file;
    emit changed();
}

void FileRowViewModel::setOrigin(const QString& origin) {
    if (m_origin == origin)
        return;
    m_origin = origin;
    emit changed();
}

void FileRowViewModel::setShowOrigin(bool show) {
    if (m_showOrigin == show)
        return;
    m_showOrigin = show;
    emit changed();
}

QString FileRowViewModel::teamText() const {
    const TeamFile* team = m_file.teamFile();
    return team ? team->team : QString();
}

QString FileRowViewModel::resultText() const {
    const WorkspaceFile* workspace = m_file.workspaceFile();
    return workspace && workspace->isResult ? QStringLiteral("结果文件") : QString();
}

QString FileRowViewModel::badge() const {
    return PreviewRules::extension(m_file.storedName()).toUpper();
}

QString FileRowViewModel::sizeText() const {
    const std::optional<qint64> size = m_file.size();
    return size ? PreviewRules::byteCount(*size) : QString();
}

QStringList FileRowViewModel::metaItems() const {
    QStringList items;
    for (const QString& item : {teamText(), resultText(), badge(), sizeText(), originText()}) {
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

QString FileRowViewModel::accessibleName() const {
    return (QStringList{name()} + metaItems()).join(QStringLiteral("，"));
}
