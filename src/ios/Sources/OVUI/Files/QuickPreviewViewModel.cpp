#include "Files/QuickPreviewViewModel.h"

#include "Files/PreviewRules.h"
#include "Files/QuickPreviewKinds.h"

void QuickPreviewViewModel::setUrl(const QUrl& url) {
    if (m_url == url)
        return;
    m_url = url;
    emit changed();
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

void MediaPreviewViewModel::setPlaying(bool playing) {
    if (m_playing == playing)
        return;
    m_playing = playing;
    emit changed();
}

QString MediaPreviewViewModel::symbol() const {
    return m_playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString MediaPreviewViewModel::label() const {
    return m_playing ? QStringLiteral("暂停") : QStringLiteral("播放");
}
