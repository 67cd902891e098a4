#pragma once

#include <QString>

#include <optional>

//! File names from servers and messages as the app shows them and as it stores its own copies.
namespace FileNames {

//! Without the controls that reorder text: "\u202E" would show "exe.txt" as "txt.exe".
QString shown(const QString& name);

//! The name a local copy is stored under, at most `maxBytes` bytes of UTF-8: the shown name,
//! shortened by whole characters before its extension. None for a name that holds a control
//! character or a lone surrogate (which the file system would receive as U+FFFD), or that is
//! empty, "." or ".." once shown.
std::optional<QString> stored(const QString& name, qsizetype maxBytes);

} // namespace FileNames
