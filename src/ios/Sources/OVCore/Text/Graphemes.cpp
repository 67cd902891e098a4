/*
 * Steps through a string from one grapheme boundary to the next and counts or cuts there. Cut
 * positions are UTF-16 offsets taken from the finder, so no cluster is split.
 */
#include "Text/Graphemes.h"

#include <QTextBoundaryFinder>

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder returns -1 once past the end, so an empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString graphemePrefix(const QString& text, qsizetype count) {
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        if (++seen == count)
            return text.left(at);
    return text;
}

QString graphemePrefixWithin(const QString& text, qsizetype bytes) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        // Adds the bytes of the new cluster only. With a limit of 4, "a" and a four-byte emoji
        // reach 5, so just "a" is kept.
        used += QStringView(text).mid(kept, at - kept).toUtf8().size();
        if (used > bytes)
            break;
        kept = at;
    }
    return text.left(kept);
}
