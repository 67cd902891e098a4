#pragma once

#include <QString>

#include <optional>

struct ChatMessage;

//! Short readable forms of messages for places without room for the message itself.

//! A short text of the message: its execution's status label, its file's name, the text around
//! a task link, or its first text block.
QString messageExcerpt(const ChatMessage& message);
//! One plain line for conversation lists: the caption of a file message, else the excerpt; its
//! summary line without Markdown formatting, "查看消息" when there is none.
QString listSummary(const ChatMessage& message);

//! The first non-empty line of the text's first 512 user-perceived characters, untrimmed; none
//! when there is no such line.
std::optional<QString> summaryLine(const QString& text);

//! The label of a run or execution status word ("completed" → "执行完成", …); none for a word
//! outside the six known ones.
std::optional<QString> runStatusLabel(const QString& status);
