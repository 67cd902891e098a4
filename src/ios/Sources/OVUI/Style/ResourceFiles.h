#pragma once

#include <QString>
#include <QUrl>

//! The images bundled with the interface module, by their path under Resources/.
namespace ResourceFiles {

//! The resource path (":/…") of a bundled file.
QString path(const QString& relative);
//! The URL of a bundled file, or an empty URL when there is no such file.
QUrl url(const QString& relative);

} // namespace ResourceFiles
