/*
 * Rebuilds the file list of one message from the store's data. Each setter ignores an unchanged
 * value and otherwise stores it and calls update(), and the store's matrix and teams signals lead
 * there too. update() looks up the room, finds the message by id and replaces the list when the
 * result differs.
 */
#include "Files/MessageFilesViewModel.h"

#include "Files/RoomImages.h"
#include "Store/AppStore.h"
#include "Tasks/Workspace.h"

void MessageFilesViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(m_store, {&AppStore::matrixChanged, &AppStore::teamsChanged}, this,
                         &MessageFilesViewModel::update);
    update();
}

void MessageFilesViewModel::setRoomID(const QString& room) {
    if (m_roomID == room)
        return;
    m_roomID = room;
    update();
}

void MessageFilesViewModel::setMessageID(const QString& message) {
    if (m_messageID == message)
        return;
    m_messageID = message;
    update();
}

void MessageFilesViewModel::update() {
    QList<BrowserFile> files;
    // Without a store this is a default-constructed iterator, so the condition below must test
    // m_store before it compares.
    const auto room = m_store ? m_store->matrix().rooms.constFind(m_roomID)
                              : QHash<QString, ChatRoom>::const_iterator();
    if (m_store && room != m_store->matrix().rooms.cend()) {
        for (const ChatMessage& message : room->messages()) {
            if (message.id != m_messageID)
                continue;
            // Images are the images slot's: the message's gallery, or its own image's tile.
            const QList<TeamFile> references = TeamFile::references(message, m_store->teams());
            const std::optional<WorkspaceFile> photo =
                messageImageURI(message) ? messageAttachment(message) : std::nullopt;
            // A referenced image that the gallery already shows is skipped in the loop below, so
            // it does not appear twice.
            const QList<BrowserFile> gallery = chatGalleryImages(references, photo);
            if (const std::optional<WorkspaceFile> attachment = messageAttachment(message);
                attachment && !photo)
                files.append(BrowserFile::workspace(*attachment));
            for (const TeamFile& file : references)
                if (!gallery.contains(BrowserFile::team(file)))
                    files.append(BrowserFile::team(file));
            // The first message with the id ends the search.
            break;
        }
    }
    // An unknown room or message gives an empty list, which also replaces an older one here.
    if (files == m_files)
        return;
    m_files = std::move(files);
    emit changed();
}
