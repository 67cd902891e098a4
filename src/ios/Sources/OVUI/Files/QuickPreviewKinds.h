#pragma once

#include <QString>

//! What the in-app quick preview can show, by lower-cased extension.
namespace QuickPreviewKinds {

//! A document is converted to PDF; whether that works shows only when it is tried.
enum class Media { None, Image, Audio, Video, Document };

Media media(const QString& extension);
bool canPreview(const QString& extension);

} // namespace QuickPreviewKinds
