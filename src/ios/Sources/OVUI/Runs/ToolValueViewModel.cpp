/*
 * Shortens a long text for display and lets it be expanded. setText computes the cut once and
 * stores it with the long flag; toggle only flips which of the two texts is shown.
 */
#include "Runs/ToolValueViewModel.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QString ToolValueViewModel::collapsed(const QString& text, bool& isLong) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    qsizetype breaks = 0;
    qsizetype start = 0;
    qsizetype eighthBreak = -1;
    // Boundaries are grapheme clusters, so the cut never splits a composed character. The finder
    // returns -1 at the end, and an empty text comes back unchanged.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        // Reached only when a 601st character exists, so a text of exactly 600 is not long by its
        // length.
        if (characters == kCharacters) {
            isLong = true;
            return text.left(eighthBreak >= 0 ? eighthBreak : start);
        }
        ++characters;
        // A carriage return and line feed form one character and so one break.
        if (isLineBreak(text.at(start)) && ++breaks == kLineBreaks)
            eighthBreak = start;
        start = at;
    }
    // An eighth break makes the text long even as its last character; seven breaks do not.
    isLong = breaks >= kLineBreaks;
    return isLong ? text.left(eighthBreak) : text;
}

void ToolValueViewModel::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    m_cut = collapsed(text, m_long);
    // A new text starts out collapsed.
    m_all = false;
    emit changed();
}

void ToolValueViewModel::setPreview(bool preview) {
    if (m_preview == preview)
        return;
    m_preview = preview;
    emit changed();
}

QString ToolValueViewModel::buttonTitle() const {
    if (!m_long)
        return {};
    if (m_all)
        return u"收起"_s;
    return m_preview ? u"展开预览"_s : u"展开全文"_s;
}

void ToolValueViewModel::toggle() {
    if (!m_long)
        return;
    m_all = !m_all;
    emit changed();
}
