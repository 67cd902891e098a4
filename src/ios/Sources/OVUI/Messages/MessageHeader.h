#pragma once

#include "Room/ChatMessage.h"

#include <QString>

#include <optional>

//! The status word of a message's header line: the receipt when given, else "正在输出…" for a
//! streaming reply and "已停止" for a stopped plain reply; none for process rows.
std::optional<QString> messageHeaderStatus(const ChatMessage& message, bool process,
                                           const std::optional<QString>& receipt);
//! The header as read out: name, date and time, status and elapsed time joined by "、".
QString messageHeaderSpoken(const QString& name, const QString& dateTime,
                            const std::optional<QString>& status,
                            const std::optional<QString>& elapsed);
//! The event id of the message a bubble shows as its quote; an agent's automatic reply relation
//! shows only when it really quotes.
std::optional<QString> visibleQuoteID(const ChatMessage& message, bool isAgent);
//! The message's "m.mentions" user ids, in order.
QStringList mentionedUsers(const ChatMessage& message);
