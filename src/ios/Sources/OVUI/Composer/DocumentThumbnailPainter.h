#pragma once

#include "Composer/DraftThumbnailPainter.h"

//! Draft thumbnails drawn with QtPdf (a PDF's first page) and libzip (a presentation package's
//! own "docProps/thumbnail.jpeg"); part of the media library.
class DocumentThumbnailPainter : public DraftThumbnailPainter {
public:
    std::optional<QImage> paint(const QByteArray& data, bool pdf, int pixels) const override;
};

//! The media library's one painter, for `MediaLibrary::factory`.
extern "C" Q_DECL_EXPORT const DraftThumbnailPainter* orvantaDraftThumbnailPainter();
