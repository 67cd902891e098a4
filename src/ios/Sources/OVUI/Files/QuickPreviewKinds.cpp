/*
 * Sorts an extension into the kind of media the quick preview shows, using fixed sets for audio,
 * video and documents and Qt's own list for images.
 */
#include "Files/QuickPreviewKinds.h"

#include <QImageReader>
#include <QSet>

namespace QuickPreviewKinds {

Media media(const QString& extension) {
    static const QSet<QString> audio{"mp3", "m4a", "aac", "wav", "flac", "ogg", "oga", "opus"};
    static const QSet<QString> video{"mp4", "m4v", "mov", "webm", "mkv", "ogv", "avi"};
    static const QSet<QString> documents{"doc", "docx", "odt", "rtf", "xls", "xlsx", "ods", "odp"};
    // Filled on the first call and kept, so the image kinds depend on the Qt image plugins present
    // at that time.
    static const QSet<QString> images = [] {
        QSet<QString> formats;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            formats.insert(QString::fromLatin1(format).toLower());
        return formats;
    }();
    if (extension.isEmpty())
        return Media::None;
    // Images come first, so an extension that Qt's image reader also claims is an Image; with Qt's
    // PDF image plugin that includes "pdf".
    if (images.contains(extension))
        return Media::Image;
    if (audio.contains(extension))
        return Media::Audio;
    if (video.contains(extension))
        return Media::Video;
    if (documents.contains(extension))
        return Media::Document;
    return Media::None;
}

bool canPreview(const QString& extension) {
    return media(extension) != Media::None;
}

} // namespace QuickPreviewKinds
