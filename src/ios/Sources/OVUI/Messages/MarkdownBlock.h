#pragma once

#include "Messages/MarkdownText.h"
#include "Text/MarkdownText.h"

#include <QList>
#include <QString>

//! One block of a Markdown text as the rich-text view stacks them. Computed from the source on
//! every change, never stored between sources.
struct MarkdownBlock {
    enum class Kind { Text, Heading, ListItem, Code, Table };

    Kind kind = Kind::Text;
    //! Text, heading and list item.
    MarkdownText text;
    //! List items: "•", or the item's number and ".".
    QString marker;
    //! Code blocks: the plain characters, without the closing line end.
    QString code;
    //! Tables: row 0 is the header; every row has one cell per column.
    QList<QList<MarkdownText>> rows;
    //! A text block of source past `parsedLength`, shown as it is, without member links.
    bool unread = false;

    //! How much of a source is read as Markdown; the same bound as its plain text's.
    static constexpr qsizetype parsedLength = markdownReadLength;

    //! Never fails: a text the parser refuses is one plain text block. A source longer than
    //! `parsedLength` is read up to the last line break within it; the rest is one `unread` block,
    //! cut after `parsedLength` characters of its own with "…".
    static QList<MarkdownBlock> parse(const QString& source);
    //! A block is laid out as one text item, whose cost grows faster than its length: one longer
    //! than this is drawn as several.
    static constexpr qsizetype pieceLength = 2 * 1024;
    //! The most cells one piece of a table holds, and the most columns it shows.
    static constexpr qsizetype pieceCells = 64;
    static constexpr qsizetype pieceColumns = 16;
    //! The most blocks and cells drawn of one source: what a screen holds many times over.
    static constexpr qsizetype drawnItems = 1024;
    //! `blocks` as the view draws a long source: texts, headings, list items and code of at most
    //! `pieceLength` characters (never between the halves of a surrogate pair; code cut at a line
    //! end where it has one, a list item's marker on its first piece), tables of at most
    //! `pieceCells` cells, each piece under the header row, rows cut after `pieceColumns` cells
    //! and cells after `pieceLength` characters with "…"; past `drawnItems` blocks and cells, one
    //! unread "…".
    static QList<MarkdownBlock> inPieces(const QList<MarkdownBlock>& blocks);
    //! Inline formatting only, line breaks and leading blanks kept: one text block.
    static MarkdownBlock inlineBlock(const QString& source);

    //! Two columns, at least two rows, and every body row starts with a whole number.
    bool numberedTable() const;

    bool operator==(const MarkdownBlock&) const = default;
};

Q_DECLARE_TYPEINFO(MarkdownBlock, Q_RELOCATABLE_TYPE);

//! The widths of a table's columns for the base width `cell` and the visible width `visible`.
QList<double> markdownColumnWidths(const MarkdownBlock& table, double cell, double visible);

//! JSON text pretty-printed with sorted keys and "/" unescaped; anything else as given.
QString formattedJSON(const QString& text);
