#pragma once

#include <QString>

//! What the in-app quick preview can show, by lower-cased extension.
namespace QuickPreviewKinds {

enum class Media { None, Image, Audio, Video };

Media media(const QString& extension);
bool canPreview(const QString& extension);

} // namespace QuickPreviewKinds
