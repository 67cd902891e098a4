#pragma once

#include "Network/FileDownload.h"
#include "Store/Draft.h"

#include <QCoroTask>

#include <memory>

//! The small picture of a document attachment in its chip: the first page of a PDF, the
//! thumbnail a presentation package carries. Made off the main thread into a preview copy.
namespace DraftThumbnail {

inline constexpr qint64 maxBytes = 50 * 1024 * 1024;

//! Whether a file of this name and size gets a thumbnail: pdf, ppt or pptx up to 50 MiB.
bool eligible(const QString& name, qint64 size);
//! The thumbnail as a preview copy, at most `pixels` on its longer side; none when the file
//! yields none.
QCoro::Task<std::shared_ptr<FileDownload>> make(Attachment attachment, int pixels);

} // namespace DraftThumbnail
