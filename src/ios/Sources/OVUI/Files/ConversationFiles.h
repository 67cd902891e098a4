#pragma once

#include "Files/BrowserFile.h"
#include "Room/ChatMessage.h"
#include "Tasks/Team.h"

#include <QList>
#include <QSet>
#include <QString>

class ChatRoom;

//! A file shared in a conversation with the message that carried it.
struct ListedFile {
    BrowserFile file;
    ChatMessage message;
};

//! Every file of a room's conversation, newest message first, each file once (at its newest
//! message): a message's attachment, then the team files it references.
QList<ListedFile> conversationFiles(const ChatRoom& room, const QSet<QString>& agents,
                                    const QList<Team>& teams);
