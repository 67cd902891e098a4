#pragma once

#include "Files/PackageArchive.h"
#include "Network/FileDownload.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

//! The compatibility copy of a presentation package: one family of packages that strict readers
//! refuse (no slide master, a layout pointing at a theme, the master list after the slide list,
//! slides without relationships, oversized shape ids, runs in the wrong namespace, bold as an
//! element) is repaired into a new package; the source file is only read.
namespace PresentationPreview {

//! Package path to part text.
using Parts = QMap<QString, QString>;

//! A read that failed (the archive, an entry, the byte budget); a package that is merely not
//! repairable gives no copy instead.
using ReadError = PackageArchive::ReadError;

//! The repaired copy under the source's name, or none. Runs off the main thread; throws
//! ReadError, the transport's cancellation error, or the copy's FileError.
QCoro::Task<std::shared_ptr<FileDownload>> compatibleCopy(QString path, std::stop_token stop);

//! The steps, for tests and benchmarks. `read` gives none for a package outside the limits.
std::optional<Parts> read(const QString& path, const std::stop_token& stop);
//! Checks the package's shape and rewrites it; none when it is not one this repairs.
std::optional<Parts> repaired(Parts parts);
//! One slide's text with shape ids renumbered from `shapeID`, the doubled DrawingML declaration
//! dropped, runs moved to DrawingML and empty bold elements made attributes.
QString normalizedSlide(QString slide, int& shapeID);
//! The parts as a new archive (slides normalised); none when its bytes are unavailable.
std::optional<QByteArray> archive(const Parts& parts, const std::stop_token& stop);

} // namespace PresentationPreview
