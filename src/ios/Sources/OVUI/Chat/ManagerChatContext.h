#pragma once

#include "Conversation/SecureInput.h"
#include "Network/APIClient.h"
#include "Network/AccountSession.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppStore;

//! What the private chat with the default Manager hands to its input cards: the session it was
//! opened with, the room, the Manager's user id, the client, and the check that the chat is
//! still the one the context was made for.
struct ManagerChatContext {
    AccountSession session;
    QString room;
    QString manager;
    APIClient* api = nullptr;
    std::function<bool()> active;

    //! The context of a chat screen, none unless it shows the person's private chat with the
    //! default Manager; the screen leaves it out while its search, or for its squad menu a
    //! thread, is open.
    static std::optional<ManagerChatContext> make(AppStore* store, const QString& room);
    //! Whether the chat is still that one.
    static bool stillActive(const AppStore* store, const QUuid& session, const QString& room,
                            const QString& manager);

    //! Session id, "|", room, "|", Manager: a change starts every card afresh.
    QString key() const;
    //! The secure-input marker of each Manager message, each request id at its first message.
    QMap<QString, SecureInputMarker> markers(const QList<ChatMessage>& messages) const;
};
