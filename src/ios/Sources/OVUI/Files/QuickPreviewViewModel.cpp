/*
 * Chooses the quick preview's viewer for a local copy and gives its size. setUrl() looks at the
 * file's first bytes once and keeps the answer, which media() puts ahead of the extension. Since
 * changed() follows only a new URL, the file should be fully written before its URL is set.
 */
#include "Files/QuickPreviewViewModel.h"

#include "Files/PreviewRules.h"
#include "Files/QuickPreviewKinds.h"

#include <QFile>
#include <QFileInfo>

namespace {

//! What Qt's PDF reader takes for a PDF: the first bytes alone.
bool startsAsPDF(const QUrl& url) {
    // A URL that is not local, a file that does not open and one shorter than four bytes all count
    // as not a PDF.
    QFile file(url.toLocalFile());
    return url.isLocalFile() && file.open(QIODevice::ReadOnly) && file.read(4) == "%PDF";
}

} // namespace

void QuickPreviewViewModel::setUrl(const QUrl& url) {
    if (m_url == url)
        return;
    m_url = url;
    m_pdf = startsAsPDF(url);
    emit changed();
}

QString QuickPreviewViewModel::size() const {
    const QFileInfo file(m_url.toLocalFile());
    // A missing file or a folder gives empty text rather than a size of zero.
    return file.isFile() ? PreviewRules::byteCount(file.size()) : QString();
}

QuickPreviewViewModel::Media QuickPreviewViewModel::media() const {
    if (m_pdf)
        return Media::PDF;
    switch (QuickPreviewKinds::media(PreviewRules::extension(m_url.path()))) {
    case QuickPreviewKinds::Media::Image:
        return Media::Image;
    case QuickPreviewKinds::Media::Audio:
        return Media::Audio;
    case QuickPreviewKinds::Media::Video:
        return Media::Video;
    case QuickPreviewKinds::Media::Document:
        return Media::Document;
    case QuickPreviewKinds::Media::None:
        break;
    }
    return Media::None;
}
