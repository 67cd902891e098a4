#pragma once

#include <QString>

#include <optional>

//! Short readable forms of messages for places without room for the message itself. The
//! `ChatMessage` members `excerpt` and `listSummary` are defined in MessagePreview.cpp.

//! The first non-empty line of the text's first 512 user-perceived characters, untrimmed; none
//! when there is no such line.
std::optional<QString> summaryLine(const QString& text);

//! The label of a run or execution status word ("completed" → "执行完成", …); none for a word
//! outside the six known ones.
std::optional<QString> runStatusLabel(const QString& status);
