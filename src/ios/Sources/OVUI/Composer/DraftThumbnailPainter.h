#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

//! What draws a document attachment's thumbnail from its bytes. The media library's painter
//! (`DocumentThumbnailPainter`, with QtPdf and libzip) serves it through its factory
//! "orvantaDraftThumbnailPainter"; it is called off the main thread.
class DraftThumbnailPainter {
public:
    virtual ~DraftThumbnailPainter() = default;
    //! The first page of a PDF (`pdf`), or the thumbnail a presentation package carries, at most
    //! `pixels` on its longer side; none when the file yields none.
    virtual std::optional<QImage> paint(const QByteArray& data, bool pdf, int pixels) const = 0;
};

using DraftThumbnailPainterFactory = const DraftThumbnailPainter* (*)();
