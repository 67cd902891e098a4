#include "Messages/MarkdownBlock.h"

#include "Messages/MarkdownArena.h"
#include "Messages/MarkdownTables.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <cmark-gfm/node.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

//! The text as UTF-8 in a buffer kept per thread, valid until the next call: a fresh array per
//! message cost as much as converting it.
std::string_view utf8Text(const QString& text) {
    thread_local std::vector<char> buffer;
    // Stateless: a lone surrogate at the end of one text must not join the next one.
    thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const auto space = std::size_t(encoder.requiredSpace(text.size()));
    if (buffer.size() < space)
        buffer.resize(space);
    const char* end = encoder.appendToBuffer(buffer.data(), text);
    return {buffer.data(), std::size_t(end - buffer.data())};
}

//! The document's tree, or null; it lives in the arena of the caller's scope.
cmark_node* parseDocument(const QString& source) {
    static cmark_syntax_extension* const strikethrough = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return cmark_find_syntax_extension("strikethrough");
    }();
    static cmark_syntax_extension* const table = markdownTableExtension();
    const std::string_view utf8 = utf8Text(source);
    cmark_parser* parser = cmark_parser_new_with_mem(CMARK_OPT_DEFAULT, MarkdownArena::allocator());
    if (!parser)
        return nullptr;
    // An extension whose mark the text lacks cannot change its tree.
    for (const auto& [extension, mark] : {std::pair(table, '|'), std::pair(strikethrough, '~')})
        if (extension && utf8.find(mark) != std::string_view::npos)
            cmark_parser_attach_syntax_extension(parser, extension);
    cmark_parser_feed(parser, utf8.data(), utf8.size());
    return cmark_parser_finish(parser);
}

//! The node types of the tables and of struck-through text; the latter is learnt once by name
//! from a small document, as cmark-gfm numbers its extensions' types when they register.
struct ExtensionTypes {
    cmark_node_type table = CMARK_NODE_NONE;
    cmark_node_type row = CMARK_NODE_NONE;
    cmark_node_type cell = CMARK_NODE_NONE;
    cmark_node_type strikethrough = CMARK_NODE_NONE;
};

const ExtensionTypes& extensionTypes() {
    static const ExtensionTypes types = [] {
        const MarkdownTableTypes& tables = markdownTableTypes();
        ExtensionTypes found{tables.table, tables.row, tables.cell, CMARK_NODE_NONE};
        const MarkdownArena arena;
        cmark_node* document = parseDocument(QStringLiteral("~~c~~\n"));
        cmark_node* paragraph = document ? cmark_node_first_child(document) : nullptr;
        cmark_node* struck = paragraph ? cmark_node_first_child(paragraph) : nullptr;
        const char* name = struck ? cmark_node_get_type_string(struck) : nullptr;
        if (name && std::string_view(name) == "strikethrough")
            found.strikethrough = cmark_node_get_type(struck);
        return found;
    }();
    return types;
}

bool isType(cmark_node* node, cmark_node_type type) {
    return type != CMARK_NODE_NONE && cmark_node_get_type(node) == type;
}

QString literal(cmark_node* node) {
    const char* text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

//! The node after `node` in document order within `root`'s subtree. An `entered` node's
//! children come next; `leave` is called for every entered node whose subtree ends on the way.
template <typename Leave>
cmark_node* nextNode(cmark_node* node, cmark_node* root, bool entered, Leave&& leave) {
    if (entered) {
        if (cmark_node* child = cmark_node_first_child(node))
            return child;
        leave(node);
    }
    while (node != root) {
        if (cmark_node* next = cmark_node_next(node))
            return next;
        node = cmark_node_parent(node);
        if (node != root)
            leave(node);
    }
    return nullptr;
}

//! The characters a text, code or HTML node holds, read in place: the public getter copies
//! them into a new C string per node. (cmark-gfm's library name carries its full version, so
//! the node layout of the headers built against is the one that runs.)
std::string_view literalOf(const cmark_node* node) {
    return {reinterpret_cast<const char*>(node->as.literal.data),
            std::size_t(node->as.literal.len)};
}

std::string_view urlOf(const cmark_node* node) {
    return {reinterpret_cast<const char*>(node->as.link.url.data),
            std::size_t(node->as.link.url.len)};
}

//! Gathers a leaf's characters as UTF-8 and makes one stretch of each run of equal formatting,
//! so that each stretch is converted once; the stretches become the text in one allocation.
class SpanCollector {
public:
    SpanCollector() : m_pending(scratch().characters), m_spans(scratch().spans) {
        m_pending.clear();
        m_spans.clear();
    }

    void add(std::string_view characters, unsigned style, std::string_view link) {
        if (characters.empty())
            return;
        if (!m_pending.empty() && (style != m_style || link != m_link))
            flush();
        m_style = style;
        m_link = link;
        m_pending.append(characters);
    }

    MarkdownText take() {
        flush();
        return MarkdownText(std::make_move_iterator(m_spans.begin()),
                            std::make_move_iterator(m_spans.end()));
    }

private:
    void flush() {
        if (m_pending.empty())
            return;
        m_spans.emplace_back(
            QString::fromUtf8(m_pending.data(), qsizetype(m_pending.size())), m_style,
            m_link.empty() ? QString()
                           : QString::fromUtf8(m_link.data(), qsizetype(m_link.size())));
        m_pending.clear();
    }

    struct Scratch {
        std::string characters;
        std::vector<MarkdownSpan> spans;
    };

    //! One set of buffers per thread, so that a leaf needs no allocation but its text's own.
    static Scratch& scratch() {
        thread_local Scratch buffers;
        return buffers;
    }

    std::string& m_pending;
    std::vector<MarkdownSpan>& m_spans;
    unsigned m_style = MarkdownSpan::Plain;
    std::string_view m_link;
};

//! The inline content of one leaf block, walked without recursion over the nodes' own links.
MarkdownText inlineText(cmark_node* leaf) {
    const cmark_node_type strikethrough = extensionTypes().strikethrough;
    SpanCollector text;
    int emphasis = 0;
    int strong = 0;
    int strike = 0;
    // The links around the current node, innermost last.
    QVarLengthArray<const cmark_node*, 4> links;
    const auto leave = [&](const cmark_node* node) {
        const auto type = cmark_node_type(node->type);
        if (type == CMARK_NODE_EMPH)
            --emphasis;
        else if (type == CMARK_NODE_STRONG)
            --strong;
        else if (type == CMARK_NODE_LINK && !links.isEmpty())
            links.removeLast();
        else if (type == strikethrough && type != CMARK_NODE_NONE)
            --strike;
    };
    for (cmark_node* node = leaf->first_child; node;) {
        const auto type = cmark_node_type(node->type);
        if (type == CMARK_NODE_EMPH) {
            ++emphasis;
        } else if (type == CMARK_NODE_STRONG) {
            ++strong;
        } else if (type == CMARK_NODE_LINK) {
            links.append(node);
        } else if (type == strikethrough && type != CMARK_NODE_NONE) {
            ++strike;
        } else {
            unsigned style = (emphasis > 0 ? unsigned(MarkdownSpan::Emphasis) : 0u) |
                             (strong > 0 ? unsigned(MarkdownSpan::Strong) : 0u) |
                             (strike > 0 ? unsigned(MarkdownSpan::Strikethrough) : 0u);
            std::string_view characters;
            if (type == CMARK_NODE_TEXT || type == CMARK_NODE_HTML_INLINE) {
                characters = literalOf(node);
            } else if (type == CMARK_NODE_CODE) {
                characters = literalOf(node);
                style |= MarkdownSpan::Code;
            } else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) {
                characters = "\n";
            }
            text.add(characters, style, links.isEmpty() ? std::string_view() : urlOf(links.last()));
        }
        if (node->first_child) {
            node = node->first_child;
            continue;
        }
        leave(node);
        while (node != leaf && !node->next) {
            node = node->parent;
            if (node != leaf)
                leave(node);
        }
        node = node == leaf ? nullptr : node->next;
    }
    return text.take();
}

QString blockLiteral(cmark_node* node) {
    QString text = literal(node);
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

//! One pass over the parsed document, in the order its leaf blocks appear.
class BlockWalk {
public:
    QList<MarkdownBlock> blocks;
    bool structural = false;

    void enterContainer(cmark_node* node) {
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_LIST) {
            const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
            m_lists.append({ordered ? cmark_node_get_list_start(node) : 1, ordered});
        } else if (type == CMARK_NODE_ITEM) {
            m_items.append(m_lists.isEmpty() ? 1 : m_lists.last().next++);
        } else if (isType(node, extensionTypes().table)) {
            m_row = -1;
        } else if (isType(node, extensionTypes().row)) {
            ++m_row;
            m_cell = 0;
        }
    }

    void leaveContainer(cmark_node* node) {
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_LIST && !m_lists.isEmpty())
            m_lists.removeLast();
        else if (type == CMARK_NODE_ITEM && !m_items.isEmpty())
            m_items.removeLast();
    }

    //! True when the node was a leaf whose content is taken.
    bool leaf(cmark_node* node) {
        const cmark_node_type type = cmark_node_get_type(node);
        if (isType(node, extensionTypes().cell))
            return cell(node);
        if (type == CMARK_NODE_THEMATIC_BREAK)
            return true;
        if (type != CMARK_NODE_PARAGRAPH && type != CMARK_NODE_HEADING &&
            type != CMARK_NODE_CODE_BLOCK && type != CMARK_NODE_HTML_BLOCK)
            return false;
        flushTable();
        if (type == CMARK_NODE_CODE_BLOCK) {
            structural = true;
            blocks.append({MarkdownBlock::Kind::Code, {}, {}, blockLiteral(node), {}});
            return true;
        }
        const MarkdownText text =
            type == CMARK_NODE_HTML_BLOCK ? MarkdownText{{blockLiteral(node)}} : inlineText(node);
        if (type == CMARK_NODE_HEADING) {
            structural = true;
            blocks.append({MarkdownBlock::Kind::Heading, text, {}, {}, {}});
        } else if (const auto marker = listMarker()) {
            structural = true;
            blocks.append({MarkdownBlock::Kind::ListItem, text, *marker, {}, {}});
        } else if (!text.isEmpty()) {
            blocks.append({MarkdownBlock::Kind::Text, text, {}, {}, {}});
        }
        return true;
    }

    void flushTable() {
        if (m_rows.isEmpty())
            return;
        blocks.append({MarkdownBlock::Kind::Table, {}, {}, {}, m_rows});
        m_rows.clear();
    }

private:
    bool cell(cmark_node* node) {
        cmark_node* row = cmark_node_parent(node);
        cmark_node* table = row ? cmark_node_parent(row) : nullptr;
        const int columns = table ? markdownTableColumns(table) : 0;
        const int column = m_cell++;
        if (column >= columns) {
            flushTable();
            appendText(inlineText(node));
            return true;
        }
        if (m_rows.isEmpty() || table != m_table) {
            flushTable();
            m_table = table;
        }
        // The first row is the header.
        const int at = std::max(m_row, 0);
        while (m_rows.size() <= at)
            m_rows.append(QList<MarkdownText>(columns));
        m_rows[at][column] = inlineText(node);
        structural = true;
        return true;
    }

    void appendText(MarkdownText text) {
        if (!text.isEmpty())
            blocks.append({MarkdownBlock::Kind::Text, std::move(text), {}, {}, {}});
    }

    //! The innermost item's number; numbered when any enclosing list is ordered.
    std::optional<QString> listMarker() const {
        if (m_items.isEmpty())
            return std::nullopt;
        const bool ordered = std::any_of(m_lists.begin(), m_lists.end(),
                                         [](const List& list) { return list.ordered; });
        return ordered ? numberMarker(m_items.last()) : QStringLiteral("•");
    }

    //! "n."; the usual numbers are made once and shared.
    static QString numberMarker(int number) {
        static const auto common = [] {
            std::array<QString, 100> markers;
            for (int index = 0; index < int(markers.size()); ++index)
                markers[std::size_t(index)] = QString::number(index) + u'.';
            return markers;
        }();
        if (number >= 0 && number < int(common.size()))
            return common[std::size_t(number)];
        return QString::number(number) + u'.';
    }

    struct List {
        //! The number of the list's next item.
        int next;
        bool ordered;
    };
    //! The lists and items around the current node, innermost last.
    QVarLengthArray<List, 4> m_lists;
    QVarLengthArray<int, 4> m_items;
    cmark_node* m_table = nullptr;
    QList<QList<MarkdownText>> m_rows;
    int m_row = -1;
    int m_cell = 0;
};

//! A line for the inline parse, with whatever would open a block at its start escaped.
QString escapedBlockStart(const QString& line) {
    static const QRegularExpression ordered(QStringLiteral(R"(^[0-9]{1,9}(?=[.)](?:\s|$)))"));
    static const QRegularExpression opener(QStringLiteral(
        R"(^(?:[#>]|[-*+](?=\s|$)|```|~~~|\[[^\]]+\]:|(?:-[ \t]*){3,}$|(?:\*[ \t]*){3,}$|)"
        R"((?:_[ \t]*){3,}$))"));
    static const QRegularExpression autolink(
        QStringLiteral(R"(^<(?:[A-Za-z][A-Za-z0-9.+-]{1,31}:[^<>\s]*|[^<>\s@]+@[^<>\s]+)>)"));
    if (const auto number = ordered.match(line); number.hasMatch())
        return line.left(number.capturedEnd()) + u'\\' + line.mid(number.capturedEnd());
    if (opener.match(line).hasMatch() ||
        (line.startsWith(u'<') && !autolink.match(line).hasMatch()))
        return u'\\' + line;
    return line;
}

bool isBlank(QChar character) {
    return character == u' ' || character == u'\t';
}

} // namespace

MarkdownBlock MarkdownBlock::inlineBlock(const QString& source) {
    const MarkdownArena arena(source.size());
    MarkdownBlock block;
    const QStringList lines = source.split(u'\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (index > 0)
            appendSpan(block.text, {QStringLiteral("\n")});
        const QString& line = lines.at(index);
        qsizetype lead = 0;
        while (lead < line.size() && isBlank(line.at(lead)))
            ++lead;
        qsizetype end = line.size();
        while (end > lead && (isBlank(line.at(end - 1)) || line.at(end - 1) == u'\r'))
            --end;
        appendSpan(block.text, {line.left(lead)});
        const QString body = line.mid(lead, end - lead);
        cmark_node* document = body.isEmpty() ? nullptr : parseDocument(escapedBlockStart(body));
        if (document) {
            for (cmark_node* child = cmark_node_first_child(document); child;
                 child = cmark_node_next(child))
                for (const MarkdownSpan& span : inlineText(child))
                    appendSpan(block.text, span);
        } else {
            appendSpan(block.text, {body});
        }
        appendSpan(block.text, {line.mid(end).remove(u'\r')});
    }
    return block;
}

namespace {

//! The text past the read as the view shows it: no more of it than was read, so that drawing it
//! costs no more than drawing the read part; "…" where it goes on.
QString unreadShown(const QString& source, qsizetype read) {
    const qsizetype rest = source.size() - read;
    if (rest <= MarkdownBlock::parsedLength)
        return source.mid(read);
    qsizetype shown = MarkdownBlock::parsedLength;
    if (source.at(read + shown - 1).isHighSurrogate())
        --shown;
    return source.mid(read, shown) + u'…';
}

//! Where a piece of at most `room` characters of `text` from `at` ends: never between the halves
//! of a surrogate pair.
qsizetype pieceEnd(QStringView text, qsizetype at, qsizetype room) {
    qsizetype end = std::min(text.size(), at + room);
    if (end < text.size() && end > at && text.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

//! The pieces of `text`, each at most `MarkdownBlock::pieceLength` characters.
QList<MarkdownText> pieces(const MarkdownText& text) {
    QList<MarkdownText> cut(1);
    qsizetype length = 0;
    for (const MarkdownSpan& span : text) {
        for (qsizetype at = 0; at < span.text.size();) {
            const qsizetype end = pieceEnd(span.text, at, MarkdownBlock::pieceLength - length);
            if (end == at) {
                cut.append(MarkdownText());
                length = 0;
                continue;
            }
            MarkdownSpan piece = span;
            piece.text = span.text.mid(at, end - at);
            cut.last().append(std::move(piece));
            length += end - at;
            at = end;
        }
    }
    return cut;
}

//! The pieces of a code block: whole lines where they fit, the line end between two pieces
//! dropped.
QStringList codePieces(const QString& code) {
    QStringList cut;
    for (qsizetype at = 0; at < code.size();) {
        qsizetype end = pieceEnd(code, at, MarkdownBlock::pieceLength);
        if (end < code.size()) {
            const qsizetype lineEnd = code.lastIndexOf(u'\n', end);
            if (lineEnd > at)
                end = lineEnd;
        }
        cut.append(code.mid(at, end - at));
        at = end < code.size() && code.at(end) == u'\n' ? end + 1 : end;
    }
    return cut;
}

//! A cell of at most `MarkdownBlock::pieceLength` characters, "…" where it goes on.
MarkdownText shortCell(const MarkdownText& cell) {
    if (characterCount(cell) <= MarkdownBlock::pieceLength)
        return cell;
    MarkdownText cut = pieces(cell).first();
    appendSpan(cut, {QStringLiteral("…")});
    return cut;
}

//! A row of at most `MarkdownBlock::pieceColumns` cells, each short; the last "…" where it goes
//! on.
QList<MarkdownText> shortRow(const QList<MarkdownText>& row) {
    constexpr qsizetype columns = MarkdownBlock::pieceColumns;
    QList<MarkdownText> cut;
    for (const MarkdownText& cell : row.first(std::min(row.size(), columns)))
        cut.append(shortCell(cell));
    if (row.size() > columns)
        cut.last() = {{QStringLiteral("…")}};
    return cut;
}

//! A table in pieces of at most `MarkdownBlock::pieceCells` cells, each under the header row.
QList<MarkdownBlock> tablePieces(const MarkdownBlock& table) {
    if (table.rows.isEmpty())
        return {table};
    const QList<MarkdownText> header = shortRow(table.rows.first());
    const qsizetype perPiece = std::max<qsizetype>(
        1, MarkdownBlock::pieceCells / std::max<qsizetype>(1, header.size()) - 1);
    QList<MarkdownBlock> cut;
    for (qsizetype row = 1; row < table.rows.size() || cut.isEmpty(); row += perPiece) {
        MarkdownBlock piece{MarkdownBlock::Kind::Table, {}, {}, {}, {header}};
        for (qsizetype at = row; at < std::min(table.rows.size(), row + perPiece); ++at)
            piece.rows.append(shortRow(table.rows.at(at)));
        cut.append(std::move(piece));
    }
    return cut;
}

//! The block in pieces of at most `MarkdownBlock::pieceLength` characters.
QList<MarkdownBlock> blockPieces(const MarkdownBlock& block) {
    if (block.kind == MarkdownBlock::Kind::Table)
        return tablePieces(block);
    QList<MarkdownBlock> cut;
    if (block.kind == MarkdownBlock::Kind::Code) {
        if (block.code.size() <= MarkdownBlock::pieceLength)
            return {block};
        for (const QString& code : codePieces(block.code))
            cut.append({MarkdownBlock::Kind::Code, {}, {}, code, {}});
        return cut;
    }
    if (characterCount(block.text) <= MarkdownBlock::pieceLength)
        return {block};
    for (MarkdownText& piece : pieces(block.text)) {
        MarkdownBlock part = block;
        part.text = std::move(piece);
        // The item's marker stands once, before its first piece.
        if (!cut.isEmpty())
            part.marker.clear();
        cut.append(std::move(part));
    }
    return cut;
}

//! What drawing the block makes: itself and its cells.
qsizetype itemCount(const MarkdownBlock& block) {
    qsizetype items = 1;
    for (const QList<MarkdownText>& row : block.rows)
        items += row.size();
    return items;
}

} // namespace

QList<MarkdownBlock> MarkdownBlock::inPieces(const QList<MarkdownBlock>& blocks) {
    QList<MarkdownBlock> drawn;
    qsizetype items = 0;
    for (const MarkdownBlock& block : blocks) {
        for (MarkdownBlock& piece : blockPieces(block)) {
            items += itemCount(piece);
            if (items > drawnItems) {
                MarkdownBlock rest{Kind::Text, {{QStringLiteral("…")}}, {}, {}, {}};
                rest.unread = true;
                drawn.append(std::move(rest));
                return drawn;
            }
            drawn.append(std::move(piece));
        }
    }
    return drawn;
}

QList<MarkdownBlock> MarkdownBlock::parse(const QString& source) {
    if (source.size() > parsedLength) {
        const qsizetype read = markdownReadEnd(source);
        QList<MarkdownBlock> blocks = parse(source.left(read));
        MarkdownBlock rest{Kind::Text, {{unreadShown(source, read)}}, {}, {}, {}};
        rest.unread = true;
        blocks.append(std::move(rest));
        return blocks;
    }
    if (!source.contains(u'\n') && !source.startsWith(u'#') && !source.startsWith(u"- "))
        return {inlineBlock(source)};
    const MarkdownArena arena(source.size());
    cmark_node* document = parseDocument(source);
    if (!document)
        return {inlineBlock(source)};
    BlockWalk walk;
    const auto leave = [&walk](cmark_node* node) { walk.leaveContainer(node); };
    for (cmark_node* node = cmark_node_first_child(document); node;) {
        const bool leaf = walk.leaf(node);
        if (!leaf)
            walk.enterContainer(node);
        node = nextNode(node, document, !leaf, leave);
    }
    walk.flushTable();
    // Plain paragraphs keep their line breaks as the person wrote them.
    if (!walk.structural)
        return {inlineBlock(source)};
    return walk.blocks;
}

bool MarkdownBlock::numberedTable() const {
    static const QRegularExpression integer(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    if (kind != Kind::Table || rows.size() < 2)
        return false;
    return std::all_of(rows.begin(), rows.end(),
                       [](const QList<MarkdownText>& row) { return row.size() == 2; }) &&
           std::all_of(rows.begin() + 1, rows.end(), [](const QList<MarkdownText>& row) {
               const QString first = plainCharacters(row.first());
               bool number = false;
               first.toLongLong(&number);
               return number && integer.match(first).hasMatch();
           });
}

QList<double> markdownColumnWidths(const MarkdownBlock& table, double cell, double visible) {
    if (table.numberedTable())
        return {0.32 * cell, std::max(cell, visible - 0.32 * cell - 27)};
    const qsizetype columns = table.rows.isEmpty() ? 0 : table.rows.first().size();
    QList<double> widths(columns, cell);
    if (columns > 0)
        widths[0] = 0.6 * cell;
    return widths;
}

QString formattedJSON(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return text;
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}
