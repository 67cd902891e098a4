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
    //! A text block is laid out as one rich text item, whose cost grows faster than its length:
    //! one longer than this is drawn as several.
    static constexpr qsizetype pieceLength = 8 * 1024;
    //! `blocks` with every text block longer than `pieceLength` characters cut into blocks of at
    //! most that many, never between the halves of a surrogate pair.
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
