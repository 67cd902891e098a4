#pragma once

#include "Room/ChatMessage.h"
#include "Room/RunProcess.h"

#include <QSet>
#include <QString>

#include <optional>

//! One row of a conversation: the message it shows, every event it stands for, and the folded
//! process of the agent turn it carries.
struct ConversationRow {
    ChatMessage message;
    //! Its own ids, merged answer segments and every message folded into it, so that read
    //! positions and jumps naming a folded message find this row.
    QSet<QString> eventIDs;
    std::optional<RunProcess> process;
    //! The message the process came from when it is not `message`; its id is the row's id, so
    //! the row keeps its identity when progress rows collapse into a published reply.
    std::optional<ChatMessage> processOrigin;

    QString id() const { return processOrigin ? processOrigin->id : message.id; }
};
