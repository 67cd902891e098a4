#pragma once

#include <QString>
#include <QStringList>

#include <optional>

//! How the app previews a file, decided by the lower-cased extension of its name alone; a file's
//! contents never pick its kind.
namespace PreviewRules {

//! The text after the last "." of the name's last path component, lower-cased; empty without one.
QString extension(const QString& name);
//! 50 MiB for "pdf", "ppt" and "pptx", 5 MiB for all else; a size equal to it is within.
qint64 limit(const QString& extension);
//! The limit in MiB as shown: 50 or 5.
int limitMiB(const QString& extension);
bool withinLimit(const QString& extension, qint64 size);
//! The extensions whose text is read for the source tab.
const QStringList& sourceExtensions();
bool isSourceExtension(const QString& extension);
//! Text is read for the source tab only up to this many bytes.
constexpr qint64 sourceLimit = 2'000'000;
//! A file's size as the file screens show it (decimal units, as file managers count).
QString byteCount(qint64 bytes);

//! What the preview shows for a local copy.
enum class Kind {
    Text,        // the text tabs ("预览", "源码")
    Web,         // the sanitised page tabs ("网页", "正文", "源码")
    WebTooLarge, // an HTML file without text
    PDF,
    Slides,
    Quick, // images, audio, video and office documents in the quick preview
    Unsupported,
};
Kind kind(const QString& extension, bool hasText);
QStringList tabLabels(const QString& extension);

//! How a text tab draws its text.
enum class TextStyle { Markdown, JSON, Plain };
TextStyle textStyle(const QString& extension, int mode);

} // namespace PreviewRules
