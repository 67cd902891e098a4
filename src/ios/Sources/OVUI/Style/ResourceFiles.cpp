#include "Style/ResourceFiles.h"

#include <QFile>

namespace ResourceFiles {

QString path(const QString& relative) {
    return QStringLiteral(":/qt/qml/Orvanta/UI/Resources/") + relative;
}

QUrl url(const QString& relative) {
    const QString file = path(relative);
    if (!QFile::exists(file))
        return {};
    return QUrl(QStringLiteral("qrc") + file);
}

} // namespace ResourceFiles
