// Arbitrary bytes as a message's Markdown: parsing always gives blocks, and every block text the
// rich-text item would show is our own markup around escaped characters: each "<" opens one of
// the renderer's tags, each "&" one of the escapes, and what is left once they are read back is
// exactly the text's characters (mentions resolved, "✅" drawn as "✓"); the pieces a long source
// is drawn in keep their bounds.
#include "Messages/MarkdownBlock.h"
#include "Messages/MarkdownMarkup.h"
#include "Messages/MessageMentions.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

namespace {

//! The tags and escapes the renderer writes; anything else at a "<" or "&" is source text that
//! reached the markup unescaped.
const QRegularExpression& markupToken() {
    static const QRegularExpression token(
        QStringLiteral(R"(<br/>|</?(?:s|i|b)>|</(?:span|a)>|<span style="[^"<>&]*">)"
                       R"(|<a href="(?:[^"<>&]|&(?:lt|gt|amp|quot);)*" style="[^"<>&]*">)"
                       R"(|&(?:lt|gt|amp|quot|nbsp);)"));
    return token;
}

QString visibleText(const QString& markup) {
    QString visible;
    qsizetype at = 0;
    while (at < markup.size()) {
        const QChar character = markup.at(at);
        if (character == u'>' || character == u'"')
            __builtin_trap();
        if (character != u'<' && character != u'&') {
            visible += character;
            ++at;
            continue;
        }
        const QRegularExpressionMatch match =
            markupToken().match(markup, at, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            __builtin_trap();
        const QString token = match.captured();
        if (token == u"<br/>")
            visible += u'\n';
        else if (token == u"&lt;")
            visible += u'<';
        else if (token == u"&gt;")
            visible += u'>';
        else if (token == u"&amp;")
            visible += u'&';
        else if (token == u"&quot;")
            visible += u'"';
        else if (token == u"&nbsp;")
            visible += u' ';
        at = match.capturedEnd();
    }
    return visible;
}

void checkRendered(const MarkdownText& text, const MessageMentions& mentions) {
    const RenderedText rendered =
        renderMarkdownText(text, mentions, Environment::ColorScheme::Light);
    const QString expected =
        plainCharacters(mentions.render(text)).replace(QStringLiteral("✅"), QStringLiteral("✓"));
    if (visibleText(rendered.markup) != expected)
        __builtin_trap();
}

//! The pieces a long source is drawn in keep their bounds and their markup.
void checkPieces(const QList<MarkdownBlock>& pieces, const MessageMentions& mentions) {
    qsizetype items = 0;
    for (const MarkdownBlock& piece : pieces) {
        if (characterCount(piece.text) > MarkdownBlock::pieceLength ||
            piece.code.size() > MarkdownBlock::pieceLength)
            __builtin_trap();
        checkRendered(piece.text, mentions);
        qsizetype cells = 0;
        for (const QList<MarkdownText>& row : piece.rows) {
            if (row.size() > MarkdownBlock::pieceColumns)
                __builtin_trap();
            for (const MarkdownText& cell : row) {
                // A cut cell ends in "…".
                if (characterCount(cell) > MarkdownBlock::pieceLength + 1)
                    __builtin_trap();
                checkRendered(cell, mentions);
            }
            cells += row.size();
        }
        if (piece.rows.size() > 1 && cells > MarkdownBlock::pieceCells)
            __builtin_trap();
        items += 1 + cells;
    }
    if (items > MarkdownBlock::drawnItems + 1)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const MessageMentions mentions = [] {
        MessageMentions known;
        known.members.insert(QStringLiteral("@alice:example.org"), QStringLiteral("爱丽丝"));
        known.addressed = {QStringLiteral("@bob:example.org")};
        return known;
    }();
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<MarkdownBlock> blocks = MarkdownBlock::parse(source);
    if (blocks.isEmpty())
        __builtin_trap();
    for (const MarkdownBlock& block : blocks) {
        checkRendered(block.text, mentions);
        for (const QList<MarkdownText>& row : block.rows) {
            if (row.size() != block.rows.first().size())
                __builtin_trap();
            for (const MarkdownText& cell : row)
                checkRendered(cell, mentions);
        }
    }
    checkPieces(MarkdownBlock::inPieces(blocks), mentions);
    return 0;
}
