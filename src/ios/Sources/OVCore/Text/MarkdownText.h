#pragma once

#include <QString>

#include <optional>

//! The plain characters of a Markdown text, as a renderer would show them without formatting:
//! emphasis, links, headings and list markers gone, escapes and entities resolved. None when the
//! parser refuses the text.
std::optional<QString> markdownPlainText(const QString& markdown);
