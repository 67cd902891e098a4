/*
 * Gathers the files of a conversation and picks out its images, for the whole room in roomFiles()
 * and for one message in chatGalleryImages(). The room's images are told apart by galleryKey(), a
 * single message's by comparing the files themselves.
 */
#include "Files/RoomImages.h"

#include "Conversation/ConversationRow.h"
#include "Store/ArtifactSelection.h"
#include "Tasks/Workspace.h"

#include <QFileInfo>
#include <QSet>

bool isGalleryImage(const TeamFile& file) {
    // An unknown size passes, and so does one of exactly 5,242,880 bytes. The suffix is
    // lower-cased so that "A.SVG" is left out as well.
    return artifactKind(file.name()) == ArtifactKind::Image &&
           QFileInfo(file.name()).suffix().toLower() != QLatin1String("svg") &&
           (!file.size || *file.size <= kGalleryImageLimit);
}

// The trailing slash keeps a folder's key apart from that of a file with the same path. A
// workspace file whose source is not Matrix falls through to the empty key.
QString galleryKey(const BrowserFile& file) {
    if (const TeamFile* team = file.teamFile())
        return team->root + team->components.join(u'/') +
               (team->directory ? QStringLiteral("/") : QString());
    if (const WorkspaceFile* workspace = file.workspaceFile())
        if (const auto* media = std::get_if<WorkspaceFile::Matrix>(&workspace->source))
            return media->uri;
    return {};
}

RoomFiles roomFiles(const QList<ConversationRow>& rows, const QList<Team>& teams) {
    RoomFiles files;
    // Images are held per row so the rows can be walked backwards while the order inside each row
    // stays. Rows [A, B] and [C, A] give C, A, B: the later A is met first and the earlier one is
    // skipped.
    QList<QList<BrowserFile>> rowPhotos;
    for (const ConversationRow& row : rows) {
        QList<BrowserFile> photos;
        if (const std::optional<WorkspaceFile> attachment = messageAttachment(row.message)) {
            files.items.append(BrowserFile::workspace(*attachment));
            if (messageImageURI(row.message))
                photos.append(files.items.last());
        }
        for (const TeamFile& reference : TeamFile::references(row.message, teams)) {
            files.items.append(BrowserFile::team(reference));
            if (isGalleryImage(reference))
                photos.append(files.items.last());
        }
        rowPhotos.append(std::move(photos));
    }
    QSet<QString> seen;
    for (auto row = rowPhotos.crbegin(); row != rowPhotos.crend(); ++row)
        for (const BrowserFile& photo : *row) {
            const QString key = galleryKey(photo);
            // An image without a key is left out of photos but stays in items.
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            files.photos.append(photo);
        }
    return files;
}

QList<BrowserFile> chatGalleryImages(const QList<TeamFile>& references,
                                     const std::optional<WorkspaceFile>& photo) {
    // A message with just its own photo stops here, so it gets no gallery.
    if (references.isEmpty())
        return {};
    QList<BrowserFile> images;
    if (photo)
        images.append(BrowserFile::workspace(*photo));
    for (const TeamFile& reference : references) {
        const BrowserFile file = BrowserFile::team(reference);
        if (isGalleryImage(reference) && !images.contains(file))
            images.append(file);
    }
    // A lone image is not a gallery: one reference without a photo gives an empty list.
    return images.size() < 2 ? QList<BrowserFile>() : images;
}
