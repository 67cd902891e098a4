#pragma once

#include <QList>
#include <QString>

//! One stretch of inline text with its formatting: what a parsed Markdown run carries, and what
//! the renderer turns into escaped markup. Never holds markup itself.
struct MarkdownSpan {
    enum Style : unsigned {
        Plain = 0,
        Emphasis = 1,
        Strong = 2,
        Code = 4,
        Strikethrough = 8,
    };

    MarkdownSpan() = default;
    MarkdownSpan(QString text, unsigned style = Plain, QString link = {}, bool mention = false)
        : text(std::move(text)), style(style), link(std::move(link)), mention(mention) {}

    QString text;
    unsigned style = Plain;
    //! The link target; empty when the stretch is no link.
    QString link;
    //! A member link written by the mention renderer.
    bool mention = false;

    bool operator==(const MarkdownSpan&) const = default;
};

// Moved in memory as it is: QList grows a text without copying its stretches one by one.
Q_DECLARE_TYPEINFO(MarkdownSpan, Q_RELOCATABLE_TYPE);

//! Inline text as a list of stretches; adjacent stretches may share their formatting.
using MarkdownText = QList<MarkdownSpan>;

//! The characters of the text without formatting.
QString plainCharacters(const MarkdownText& text);
//! How many characters (UTF-16 units) the text holds.
qsizetype characterCount(const MarkdownText& text);
//! Appends a stretch, merging it into the last one when their formatting is the same.
void appendSpan(MarkdownText& text, MarkdownSpan span);
