#include "Messages/MarkdownTables.h"

#include "Messages/MarkdownArena.h"

#include <QVarLengthArray>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using Line = const unsigned char*;

//! A cell's characters in the row text, before "\|" is undone and blanks are trimmed.
struct Cell {
    int start;
    int length;
};
using Cells = QVarLengthArray<Cell, 8>;

//! As cmark-gfm counts: a row of more cells than this is no row.
constexpr int kMostCells = UINT16_MAX;
//! The cells a table's short rows may leave empty before its further lines are no rows: every
//! row has a cell per column when drawn, so a wide header over many one-word lines would
//! otherwise make a few kilobytes of text into hundreds of millions of cells (cmark-gfm's later
//! releases stop at the same count).
constexpr std::int64_t kMostEmptyCells = 0x80000;

//! What a table node keeps in its user data, in the parse's memory.
struct TableFacts {
    int columns;
    std::int64_t emptyCells;
};

TableFacts& factsOf(cmark_node* table) {
    return *static_cast<TableFacts*>(cmark_node_get_user_data(table));
}

bool isSpaceChar(unsigned char character) {
    return character == ' ' || character == '\t' || character == '\v' || character == '\f';
}

//! A "|" and the blanks after it, at `at`; 0 when there is no pipe.
int pipeLength(Line text, int length, int at) {
    if (at >= length || text[at] != '|')
        return 0;
    int end = at + 1;
    while (end < length && isSpaceChar(text[end]))
        ++end;
    return end - at;
}

//! The characters of a cell at `at`: escaped pipes and anything but NUL, "|" and line ends.
int cellLength(Line text, int length, int at) {
    int end = at;
    while (end < length) {
        if (text[end] == '\\' && end + 1 < length && text[end + 1] == '|')
            end += 2;
        else if (text[end] == '\0' || text[end] == '|' || text[end] == '\r' || text[end] == '\n')
            break;
        else
            ++end;
    }
    return end - at;
}

//! Blanks and a line end at `at`; 0 when the line goes on.
int rowEndLength(Line text, int length, int at) {
    int end = at;
    while (end < length && isSpaceChar(text[end]))
        ++end;
    if (end < length && text[end] == '\r')
        ++end;
    return end < length && text[end] == '\n' ? end + 1 - at : 0;
}

//! The cells of the row that ends `text`. Lines before it (a paragraph the header row closes)
//! are skipped; `rowStart` tells where the row begins. False when `text` holds no row.
bool readRow(Line text, int length, Cells& cells, int& rowStart) {
    cells.clear();
    rowStart = 0;
    int offset = pipeLength(text, length, 0);
    bool more = true;
    while (offset < length && more) {
        const int cell = cellLength(text, length, offset);
        const int pipe = pipeLength(text, length, offset + cell);
        if (cell > 0 || pipe > 0) {
            if (cells.size() == kMostCells)
                return false;
            cells.append({offset, cell});
        }
        offset += cell + pipe;
        if (pipe > 0)
            continue;
        const int end = rowEndLength(text, length, offset);
        offset += end;
        if (end > 0 && offset != length) {
            rowStart = offset;
            cells.clear();
            offset += pipeLength(text, length, offset);
        } else {
            more = false;
        }
    }
    return offset == length && !cells.isEmpty();
}

//! One column's mark of a delimiter row at `at` ("---", ":--", "-:"…); its end, or -1.
int markerEnd(Line text, int length, int at) {
    while (at < length && isSpaceChar(text[at]))
        ++at;
    if (at < length && text[at] == ':')
        ++at;
    const int dashes = at;
    while (at < length && text[at] == '-')
        ++at;
    if (at == dashes)
        return -1;
    if (at < length && text[at] == ':')
        ++at;
    while (at < length && isSpaceChar(text[at]))
        ++at;
    return at;
}

//! The line below a header row: column marks between optional outer pipes, then the line end.
bool isDelimiterRow(Line text, int length) {
    int at = text[0] == '|' ? 1 : 0;
    at = markerEnd(text, length, at);
    if (at < 0)
        return false;
    while (at < length && text[at] == '|') {
        const int next = markerEnd(text, length, at + 1);
        if (next < 0) {
            ++at;
            break;
        }
        at = next;
    }
    return rowEndLength(text, length, at) > 0;
}

//! What cmark-gfm trims around a cell: blanks and line ends, but not a vertical tab.
constexpr const char* kCellSpaces = " \t\n\f\r";

//! The characters with "\|" read as "|", blanks trimmed at both ends.
const char* unescapedText(const char* characters, int length) {
    thread_local std::string text;
    const std::string_view raw(characters, std::size_t(length));
    const std::size_t first = raw.find_first_not_of(kCellSpaces);
    if (first == std::string_view::npos)
        return "";
    const std::string_view trimmed =
        raw.substr(first, raw.find_last_not_of(kCellSpaces) + 1 - first);
    text.assign(trimmed);
    for (std::size_t at = text.find("\\|"); at != std::string::npos; at = text.find("\\|", at + 1))
        text.erase(at, 1);
    return text.c_str();
}

void addCells(cmark_syntax_extension* self, cmark_parser* parser, cmark_node* row, Line text,
              const Cells& cells, int count) {
    for (int index = 0; index < count; ++index) {
        const Cell& cell = cells[index];
        cmark_node* node =
            cmark_parser_add_child(parser, row, markdownTableTypes().cell, cell.start);
        cmark_node_set_string_content(
            node, unescapedText(reinterpret_cast<const char*>(text) + cell.start, cell.length));
        cmark_node_set_syntax_extension(node, self);
    }
}

cmark_node* addRow(cmark_syntax_extension* self, cmark_parser* parser, cmark_node* table) {
    cmark_node* row = cmark_parser_add_child(parser, table, markdownTableTypes().row, 0);
    cmark_node_set_syntax_extension(row, self);
    return row;
}

//! The rest of the line is the row's.
void takeLine(cmark_parser* parser, unsigned char* input, int length) {
    cmark_parser_advance_offset(parser, reinterpret_cast<const char*>(input),
                                length - 1 - cmark_parser_get_offset(parser), 0);
}

//! A delimiter row under a paragraph whose last line is a row of as many cells turns that line
//! into the table's header; the lines before it stay a paragraph of their own.
cmark_node* openTable(cmark_syntax_extension* self, cmark_parser* parser, cmark_node* paragraph,
                      unsigned char* input, int length) {
    const int first = cmark_parser_get_first_nonspace(parser);
    Line line = input + first;
    const int lineLength = length - first;
    Cells delimiters;
    int rowStart = 0;
    if (!isDelimiterRow(line, lineLength) || !readRow(line, lineLength, delimiters, rowStart))
        return paragraph;
    const char* content = cmark_node_get_string_content(paragraph);
    Line header = reinterpret_cast<Line>(content);
    const int headerLength = int(std::strlen(content));
    Cells cells;
    if (!readRow(header, headerLength, cells, rowStart) || cells.size() != delimiters.size())
        return paragraph;
    // The text before the header row, as a paragraph of its own, made before the node changes.
    cmark_node* before = nullptr;
    if (rowStart > 0) {
        before = cmark_node_new_with_mem(CMARK_NODE_PARAGRAPH, MarkdownArena::allocator());
        cmark_node_set_string_content(before, unescapedText(content, rowStart));
    }
    if (!cmark_node_set_type(paragraph, markdownTableTypes().table))
        return paragraph;
    if (before)
        cmark_node_insert_before(paragraph, before);
    cmark_node_set_syntax_extension(paragraph, self);
    auto* facts =
        static_cast<TableFacts*>(MarkdownArena::allocator()->calloc(1, sizeof(TableFacts)));
    facts->columns = int(cells.size());
    cmark_node_set_user_data(paragraph, facts);
    addCells(self, parser, addRow(self, parser, paragraph), header, cells, int(cells.size()));
    takeLine(parser, input, length);
    return paragraph;
}

//! Any line that is not blank (nor a lone "|") is the table's next row.
cmark_node* addBodyRow(cmark_syntax_extension* self, cmark_parser* parser, cmark_node* table,
                       unsigned char* input, int length) {
    TableFacts& facts = factsOf(table);
    if (cmark_parser_is_blank(parser) || facts.emptyCells > kMostEmptyCells)
        return nullptr;
    const int first = cmark_parser_get_first_nonspace(parser);
    Cells cells;
    int rowStart = 0;
    if (!readRow(input + first, length - first, cells, rowStart))
        return nullptr;
    cmark_node* row = addRow(self, parser, table);
    const int filled = std::min(int(cells.size()), facts.columns);
    facts.emptyCells += facts.columns - filled;
    addCells(self, parser, row, input + first, cells, filled);
    takeLine(parser, input, length);
    return row;
}

cmark_node* tryOpening(cmark_syntax_extension* self, int indented, cmark_parser* parser,
                       cmark_node* container, unsigned char* input, int length) {
    if (indented)
        return nullptr;
    const cmark_node_type type = cmark_node_get_type(container);
    if (type == CMARK_NODE_PARAGRAPH)
        return openTable(self, parser, container, input, length);
    if (type == markdownTableTypes().table)
        return addBodyRow(self, parser, container, input, length);
    return nullptr;
}

//! Whether the open table goes on: the line holds a row, which `addBodyRow` reads. That is so
//! exactly when the line ends in a line feed, holds no NUL, and has a cell or a second pipe
//! after its optional leading one; checked without reading the cells.
int matches(cmark_syntax_extension*, cmark_parser* parser, unsigned char* input, int length,
            cmark_node* container) {
    if (cmark_node_get_type(container) != markdownTableTypes().table || length == 0 ||
        input[length - 1] != '\n' || std::memchr(input, '\0', std::size_t(length)))
        return 0;
    int at = cmark_parser_get_first_nonspace(parser);
    at += pipeLength(input, length, at);
    return at < length && input[at] != '\r' && input[at] != '\n';
}

int canContain(cmark_syntax_extension*, cmark_node* node, cmark_node_type child) {
    const MarkdownTableTypes& types = markdownTableTypes();
    const cmark_node_type type = cmark_node_get_type(node);
    if (type == types.table)
        return child == types.row;
    if (type == types.row)
        return child == types.cell;
    return type == types.cell && (child & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_INLINE;
}

int containsInlines(cmark_syntax_extension*, cmark_node* node) {
    return cmark_node_get_type(node) == markdownTableTypes().cell;
}

const char* typeName(cmark_syntax_extension*, cmark_node* node) {
    const MarkdownTableTypes& types = markdownTableTypes();
    const cmark_node_type type = cmark_node_get_type(node);
    return type == types.table ? "table" : type == types.row ? "table_row" : "table_cell";
}

} // namespace

const MarkdownTableTypes& markdownTableTypes() {
    static const MarkdownTableTypes types = [] {
        MarkdownTableTypes made;
        made.table = cmark_syntax_extension_add_node(0);
        made.row = cmark_syntax_extension_add_node(0);
        made.cell = cmark_syntax_extension_add_node(0);
        return made;
    }();
    return types;
}

cmark_syntax_extension* markdownTableExtension() {
    static cmark_syntax_extension* const extension = [] {
        markdownTableTypes();
        cmark_syntax_extension* made = cmark_syntax_extension_new("table");
        cmark_syntax_extension_set_open_block_func(made, &tryOpening);
        cmark_syntax_extension_set_match_block_func(made, &matches);
        cmark_syntax_extension_set_can_contain_func(made, &canContain);
        cmark_syntax_extension_set_contains_inlines_func(made, &containsInlines);
        cmark_syntax_extension_set_get_type_string_func(made, &typeName);
        return made;
    }();
    return extension;
}

int markdownTableColumns(cmark_node* table) {
    return factsOf(table).columns;
}
