#pragma once

#include <QFile>
#include <QStringList>

#include <algorithm>

//! The libraries a launch leaves for later, and which of them this process has loaded, as the
//! system maps them.
namespace MappedLibraries {

//! What the web module (Orvanta.Web) brings.
inline const QStringList web{QStringLiteral("libQt6WebEngine")};
//! What the media module (Orvanta.Media) brings. QtPdf is not among them: Qt Quick's first picture
//! asks every image format plugin for its formats, and Qt's own PDF plugin (imageformats/
//! libqpdf.so) brings libQt6Pdf into any program that shows a picture.
inline const QStringList media{QStringLiteral("libQt6Multimedia"), QStringLiteral("libZXing"),
                               QStringLiteral("libzip"), QStringLiteral("libpocketsphinx")};

//! The mapped libraries whose file names start with one of the prefixes.
inline QStringList found(const QStringList& prefixes = web + media) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no maps)")};
    QStringList paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line.mid(line.indexOf('/')));
        const QString name = path.section(u'/', -1);
        if (line.contains('/') &&
            std::any_of(prefixes.begin(), prefixes.end(),
                        [&](const QString& prefix) { return name.startsWith(prefix); }) &&
            !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

//! Whether every prefix names a mapped library.
inline bool all(const QStringList& prefixes) {
    return std::all_of(prefixes.begin(), prefixes.end(),
                       [](const QString& prefix) { return !found({prefix}).isEmpty(); });
}

} // namespace MappedLibraries
