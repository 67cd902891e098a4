/*
 * Reduces Markdown to plain text by parsing it with cmark and joining the literals found in its
 * tree. Only the head up to the read end goes through the parser; a longer source gets its
 * remaining tail appended unparsed.
 */
#include "Text/MarkdownText.h"

#include <cmark-gfm.h>

#include <memory>

qsizetype markdownReadEnd(const QString& source) {
    if (source.size() <= markdownReadLength)
        return source.size();
    // The search starts at the last unit inside the limit, so the end returned, one past the line
    // break, never exceeds the limit.
    const qsizetype lineEnd = source.lastIndexOf(u'\n', markdownReadLength - 1);
    if (lineEnd >= 0)
        return lineEnd + 1;
    // When the limit would split a surrogate pair, the end moves back one unit and the whole pair
    // goes to the unparsed tail.
    return source.at(markdownReadLength - 1).isHighSurrogate() ? markdownReadLength - 1
                                                               : markdownReadLength;
}

namespace {

std::optional<QString> readPlainText(const QString& markdown) {
    const QByteArray utf8 = markdown.toUtf8();
    // The deleters free the tree and the iterator on every return; the iterator, declared later,
    // goes before the tree it walks.
    std::unique_ptr<cmark_node, decltype(&cmark_node_free)> document(
        cmark_parse_document(utf8.constData(), size_t(utf8.size()), CMARK_OPT_DEFAULT),
        &cmark_node_free);
    if (!document)
        return std::nullopt;
    QByteArray plain;
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> walk(cmark_iter_new(document.get()),
                                                                 &cmark_iter_free);
    for (cmark_event_type event = cmark_iter_next(walk.get()); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(walk.get())) {
        // Leaf nodes raise only an enter event. Containers raise enter and exit but match no
        // branch below, which is how emphasis marks and link targets drop out.
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node* node = cmark_iter_get_node(walk.get());
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE || type == CMARK_NODE_HTML_INLINE ||
            type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK) {
            QByteArray literal(cmark_node_get_literal(node));
            // Block literals carry the line end that closed them.
            if (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK)
                while (literal.endsWith('\n'))
                    literal.chop(1);
            plain += literal;
        } else if (type == CMARK_NODE_SOFTBREAK) {
            // A line end inside a paragraph reads as a space; only a hard break keeps its line
            // end.
            plain += ' ';
        } else if (type == CMARK_NODE_LINEBREAK) {
            plain += '\n';
        }
    }
    return QString::fromUtf8(plain);
}

} // namespace

std::optional<QString> markdownPlainText(const QString& markdown) {
    const qsizetype read = markdownReadEnd(markdown);
    if (read == markdown.size())
        return readPlainText(markdown);
    std::optional<QString> plain = readPlainText(markdown.left(read));
    if (plain)
        plain->append(QStringView(markdown).mid(read));
    return plain;
}
