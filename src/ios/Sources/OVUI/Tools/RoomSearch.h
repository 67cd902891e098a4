#pragma once

#include "Room/ChatMessage.h"
#include "Room/ChatRoom.h"
#include "Room/MatrixEvent.h"
#include "Room/RunProcess.h"

#include <QList>
#include <QString>

#include <optional>

//! The hits for a term among the room's timeline and the server's found events that the room
//! has not loaded, newest first. Never in an encrypted room; the room is left unchanged.
QList<ChatMessage> searchMatches(const ChatRoom& room, const QString& term,
                                 const QList<MatrixEvent>& remote);

//! The first thinking block or tool call of a run message whose text or tool name holds the
//! term.
std::optional<RunProcess::Step> matchingStep(const ChatMessage& message, const QString& term);

//! The one-line excerpt of a hit around the first occurrence of the term.
struct RoomSearchSnippet {
    QString before;
    QString match;
    QString after;

    static RoomSearchSnippet make(const QString& body, const QString& term);
    friend bool operator==(const RoomSearchSnippet&, const RoomSearchSnippet&) = default;
};

//! The search field's text and the attempt counter of "重试" and "更多结果".
struct RoomSearchQuery {
    QString text;
    qint64 attempt = 0;
    friend bool operator==(const RoomSearchQuery&, const RoomSearchQuery&) = default;
};
