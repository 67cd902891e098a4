/*
 * Prepares file names for display and for saving. Display only strips the invisible marks that
 * change text direction; saving also rejects unusable names and shortens long ones to a limit
 * counted in UTF-8 bytes.
 */
#include "Text/FileNames.h"

#include "Text/Graphemes.h"

#include <algorithm>

namespace {

// These are the Unicode direction marks, embeddings, overrides and isolates, which can make an
// extension appear elsewhere in the name.
bool reordersText(QChar character) {
    const char16_t unit = character.unicode();
    return unit == 0x061C || unit == 0x200E || unit == 0x200F ||
           (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

bool isControl(QChar character) {
    return character.unicode() < 0x20 || character.unicode() == 0x7F;
}

//! Whether every surrogate of the text is one half of a pair.
bool pairedSurrogates(const QString& text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at).isHighSurrogate() && at + 1 < text.size() &&
            text.at(at + 1).isLowSurrogate())
            ++at;
        else if (text.at(at).isSurrogate())
            return false;
    }
    return true;
}

qsizetype utf8Size(QStringView text) {
    return text.toUtf8().size();
}

} // namespace

namespace FileNames {

QString shown(const QString& name) {
    QString text = name;
    text.removeIf(reordersText);
    return text;
}

std::optional<QString> stored(const QString& name, qsizetype maxBytes) {
    if (std::any_of(name.cbegin(), name.cend(), isControl) || !pairedSurrogates(name))
        return std::nullopt;
    const QString text = shown(name);
    // Checked after stripping, since a name made only of marks, or of marks and a dot, becomes
    // empty or "." only then.
    if (text.isEmpty() || text == u"." || text == u"..")
        return std::nullopt;
    if (utf8Size(text) <= maxBytes)
        return text;
    // The extension picks how the copy opens; it stays whole unless it alone is too long.
    const qsizetype dot = text.lastIndexOf(u'.');
    // A dot at the start begins the name, not an extension. With a limit of 10, "abcdefghij.txt"
    // keeps ".txt" and 6 bytes of the base: "abcdef.txt".
    if (dot > 0) {
        const QStringView extension = QStringView(text).mid(dot);
        const QString base = graphemePrefixWithin(text.left(dot), maxBytes - utf8Size(extension));
        if (!base.isEmpty())
            return base + extension.toString();
    }
    return graphemePrefixWithin(text, maxBytes);
}

} // namespace FileNames
