#pragma once

#include "Conversation/EventIDSet.h"
#include "Room/ChatMessage.h"
#include "Room/RunProcess.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class ChatRoom;

//! One row of a conversation: the message it shows, every event it stands for, and the folded
//! process of the agent turn it carries.
struct ConversationRow {
    ChatMessage message;
    //! Its own ids, merged answer segments and every message folded into it, so that read
    //! positions and jumps naming a folded message find this row.
    EventIDSet eventIDs;
    std::optional<RunProcess> process;
    //! The message the process came from when it is not `message`; its id is the row's id, so
    //! the row keeps its identity when progress rows collapse into a published reply.
    std::optional<ChatMessage> processOrigin;

    QString id() const { return processOrigin ? processOrigin->id : message.id; }
};

// The conversation of a room (ChatRoomConversation.cpp).

//! Each agent turn folded into one process row. Requests are read only from `agents`.
QList<ConversationRow> conversationRows(const ChatRoom& room, const QSet<QString>& agents,
                                        const std::optional<QString>& thread = std::nullopt);
//! The rows that the messages added since `revision` append to `conversationRows(room, agents,
//! thread)` of that revision, when they leave every earlier row as it was; absent when the rows
//! must be derived again.
std::optional<QList<ConversationRow>> appendedRows(const ChatRoom& room, const QUuid& revision,
                                                   const QSet<QString>& agents,
                                                   const std::optional<QString>& thread);
//! The id of the first conversation row after the fully-read marker's row.
std::optional<QString> firstUnreadRow(const ChatRoom& room, const QSet<QString>& agents);
//! The same over the room's conversation rows, already derived.
std::optional<QString> firstUnreadRow(const ChatRoom& room, const QList<ConversationRow>& rows);
