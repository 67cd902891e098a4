#include "Style/Icons.h"

#include "Style/ResourceFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

const QHash<QString, QString>& Icons::table() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> result;
        QFile file(ResourceFiles::path(QStringLiteral("icons/symbols.json")));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QJsonObject names = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = names.begin(); it != names.end(); ++it)
            result.insert(it.key(), it.value().toString());
        return result;
    }();
    return table;
}

QString Icons::file(const QString& symbol) {
    const QString name = table().value(symbol);
    if (name.isEmpty())
        return {};
    return ResourceFiles::path(QStringLiteral("icons/") + name + QStringLiteral(".svg"));
}

QStringList Icons::symbols() {
    return table().keys();
}

QString Icons::source(const QString& symbol) {
    const QString path = file(symbol);
    return path.isEmpty() ? QString() : QStringLiteral("qrc") + path;
}
