#include "Files/QuickPreviewViewModel.h"

#include "Files/PreviewRules.h"
#include "Files/QuickPreviewKinds.h"

#include <QFileInfo>

void QuickPreviewViewModel::setUrl(const QUrl& url) {
    if (m_url == url)
        return;
    m_url = url;
    emit changed();
}

QString QuickPreviewViewModel::size() const {
    const QFileInfo file(m_url.toLocalFile());
    return file.isFile() ? PreviewRules::byteCount(file.size()) : QString();
}

QuickPreviewViewModel::Media QuickPreviewViewModel::media() const {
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
