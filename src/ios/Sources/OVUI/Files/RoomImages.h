#pragma once

#include "Conversation/ConversationRow.h"
#include "Files/BrowserFile.h"

#include <QList>

#include <optional>

//! The images a conversation carries: image messages and referenced team image files.

//! Images above 5 MiB are neither listed nor decoded.
inline constexpr qint64 kGalleryImageLimit = 5'242'880;

//! A referenced team file that a gallery shows: an image by its extension, not SVG, of unknown
//! size or at most the limit.
bool isGalleryImage(const TeamFile& file);

struct RoomFiles {
    //! Every attachment and reference of every row, in row order, repeats kept.
    QList<BrowserFile> items;
    //! The images, newest first, each once at its newest place.
    QList<BrowserFile> photos;
};
RoomFiles roomFiles(const QList<ConversationRow>& rows, const QList<Team>& teams);

//! The gallery of one message: its own image, then its referenced images; empty unless the
//! message references team files and that gives two images or more.
QList<BrowserFile> chatGalleryImages(const QList<TeamFile>& references,
                                     const std::optional<WorkspaceFile>& photo);

//! The one key of an image in a gallery; empty for a file no gallery shows.
QString galleryKey(const BrowserFile& file);
