#pragma once

#include <QString>

#include <optional>

//! How much of a source is read as Markdown, in UTF-16 units: large Markdown files are read
//! whole, and a hostile text costs no more than this (about half a second and 150 MB).
constexpr qsizetype markdownReadLength = 512 * 1024;

//! Where the Markdown read of `source` ends: its end within `markdownReadLength`; else after the
//! last line break within it, else at the limit itself, never between the halves of a surrogate
//! pair.
qsizetype markdownReadEnd(const QString& source);

//! The plain characters of a Markdown text, as a renderer would show them without formatting:
//! emphasis, links, headings and list markers gone, escapes and entities resolved; text past
//! `markdownReadEnd` as it is. None when the parser refuses the text.
std::optional<QString> markdownPlainText(const QString& markdown);
