#include "MarkdownTests.h"

#include "Messages/ExternalLinks.h"
#include "Messages/MarkdownBlock.h"
#include "Messages/MarkdownContentModel.h"
#include "Messages/MarkdownMarkup.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>

Q_DECLARE_METATYPE(MarkdownSpan)
Q_DECLARE_METATYPE(MarkdownBlock)

namespace {

//! "kind:text" per block; list items "item:marker|text"; tables "table:a|b/c|d".
QStringList describe(const QList<MarkdownBlock>& blocks) {
    QStringList lines;
    for (const MarkdownBlock& block : blocks) {
        switch (block.kind) {
        case MarkdownBlock::Kind::Text:
            lines << QStringLiteral("text:") + plainCharacters(block.text);
            break;
        case MarkdownBlock::Kind::Heading:
            lines << QStringLiteral("heading:") + plainCharacters(block.text);
            break;
        case MarkdownBlock::Kind::ListItem:
            lines << QStringLiteral("item:") + block.marker + u'|' + plainCharacters(block.text);
            break;
        case MarkdownBlock::Kind::Code:
            lines << QStringLiteral("code:") + block.code;
            break;
        case MarkdownBlock::Kind::Table: {
            QStringList rows;
            for (const auto& row : block.rows) {
                QStringList cells;
                for (const MarkdownText& cell : row)
                    cells << plainCharacters(cell);
                rows << cells.join(u'|');
            }
            lines << QStringLiteral("table:") + rows.join(u'/');
            break;
        }
        }
    }
    return lines;
}

MarkdownBlock table(const QList<QStringList>& rows) {
    MarkdownBlock block;
    block.kind = MarkdownBlock::Kind::Table;
    for (const QStringList& row : rows) {
        QList<MarkdownText> cells;
        for (const QString& cell : row)
            cells.append(MarkdownText{{cell}});
        block.rows.append(cells);
    }
    return block;
}

} // namespace

void MarkdownTests::blocks_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("blocks");
    QTest::newRow("one numbered line stays literal")
        << "1. 第一步 **先做**" << QStringList{"text:1. 第一步 先做"};
    QTest::newRow("one table line stays literal") << "| a | b |" << QStringList{"text:| a | b |"};
    QTest::newRow("hash without heading") << "#话题 讨论" << QStringList{"text:#话题 讨论"};
    QTest::newRow("bullets") << "- 甲\n- 乙" << QStringList{"item:•|甲", "item:•|乙"};
    QTest::newRow("numbers") << "1. one\n2. two" << QStringList{"item:1.|one", "item:2.|two"};
    QTest::newRow("start number") << "3. 丙\n4. 丁" << QStringList{"item:3.|丙", "item:4.|丁"};
    QTest::newRow("bullets inside a numbered list are numbered")
        << "1. a\n   - b\n   - c\n2. d"
        << QStringList{"item:1.|a", "item:1.|b", "item:2.|c", "item:2.|d"};
    QTest::newRow("item with two paragraphs")
        << "- a\n\n  b" << QStringList{"item:•|a", "item:•|b"};
    QTest::newRow("plain paragraphs keep their breaks")
        << "第一段\n\n第二段\n  缩进" << QStringList{"text:第一段\n\n第二段\n  缩进"};
    QTest::newRow("quotes alone stay as written")
        << "> 引用\n> 第二行" << QStringList{"text:> 引用\n> 第二行"};
    QTest::newRow("heading between paragraphs")
        << "甲\n\n# 标题\n\n乙" << QStringList{"text:甲", "heading:标题", "text:乙"};
    QTest::newRow("quote beside a heading")
        << "## 摘要\n> 原话" << QStringList{"heading:摘要", "text:原话"};
    QTest::newRow("code block") << "看：\n```\nlet x = 1\n  y\n```"
                                << QStringList{"text:看：", "code:let x = 1\n  y"};
    QTest::newRow("table") << "| 名称 | 值 |\n|---|---|\n| 一 | 1 |\n| 二 | 2 |"
                           << QStringList{"table:名称|值/一|1/二|2"};
    QTest::newRow("short body row is padded")
        << "| a | b |\n|---|---|\n| 1 |" << QStringList{"table:a|b/1|"};
    QTest::newRow("long body row loses its extra cells")
        << "| a |\n|---|\n| 1 | 2 |" << QStringList{"table:a/1"};
    QTest::newRow("lines above the header stay a paragraph")
        << "前言\n第二行\n| a | b |\n|:-|-:|\n| 1 | 2 |"
        << QStringList{"text:前言\n第二行", "table:a|b/1|2"};
    QTest::newRow("escaped pipe inside a cell")
        << "| a \\| b | c |\n|---|---|\n| 1 | **2** |" << QStringList{"table:a | b|c/1|2"};
    QTest::newRow("a line without pipes is a row, a blank line ends the table")
        << "| a |\n|---|\n接着\n\n后文" << QStringList{"table:a/接着", "text:后文"};
    QTest::newRow("header and delimiter must agree")
        << "| a | b |\n|---|\n| 1 |" << QStringList{"text:| a | b |\n|---|\n| 1 |"};
    QTest::newRow("table inside a list item")
        << "- 项\n\n  | a |\n  |---|\n  | 1 |" << QStringList{"item:•|项", "table:a/1"};
    QTest::newRow("two tables around a paragraph")
        << "| a |\n|---|\n| 1 |\n\n中间\n\n| b |\n|---|\n| 2 |"
        << QStringList{"table:a/1", "text:中间", "table:b/2"};
    QTest::newRow("emoji and CJK")
        << "# 进展 🚀\n- 完成 ✅ **部署**\n- 🧪 测试"
        << QStringList{"heading:进展 🚀", "item:•|完成 ✅ 部署", "item:•|🧪 测试"};
    QTest::newRow("rule and html are no blocks of their own")
        << "# 甲\n\n---\n\n<div>x</div>" << QStringList{"heading:甲", "text:<div>x</div>"};
    QTest::newRow("empty") << "" << QStringList{"text:"};
}

void MarkdownTests::blocks() {
    QFETCH(QString, source);
    QTEST(describe(MarkdownBlock::parse(source)), "blocks");
}

// Long texts take other ways through the parser's memory: buffers too large for its block, and
// texts parsed on the system's memory altogether. A short text parsed before and after must not
// tell.
void MarkdownTests::longTextsKeepEveryBlock_data() {
    QTest::addColumn<int>("codeLength");
    QTest::addColumn<int>("sections");
    QTest::newRow("a short text") << 10 << 3;
    QTest::newRow("a code block larger than the block") << 100'000 << 3;
    QTest::newRow("a text longer than the block holds") << 10 << 6'000;
}

void MarkdownTests::longTextsKeepEveryBlock() {
    const QString probe = QStringLiteral("# 标题\n\n| a | b |\n|---|---|\n| 1 | ~~二~~ |\n");
    const QList<MarkdownBlock> before = MarkdownBlock::parse(probe);
    QFETCH(int, codeLength);
    QFETCH(int, sections);
    const QString code(codeLength, u'码');
    QString source = QStringLiteral("```\n") + code + QStringLiteral("\n```\n");
    for (int at = 0; at < sections; ++at)
        source += QStringLiteral(
                      "## 第 %1 节\n\n- 项目 **%1**\n\n| 列 | 值 |\n|---|---|\n| %1 | 好 |\n\n")
                      .arg(at);
    const QList<MarkdownBlock> blocks = MarkdownBlock::parse(source);
    QCOMPARE(blocks.size(), 1 + 3 * sections);
    QCOMPARE(blocks.first().code, code);
    const MarkdownBlock& heading = blocks.at(blocks.size() - 3);
    QCOMPARE(plainCharacters(heading.text), QStringLiteral("第 %1 节").arg(sections - 1));
    QCOMPARE(plainCharacters(blocks.last().rows.at(1).at(0)), QString::number(sections - 1));
    QCOMPARE(MarkdownBlock::parse(probe), before);
}

// A kilobyte-wide header over one-word lines would pad every line to a thousand cells.
void MarkdownTests::wideTableStopsTakingShortRows() {
    QString source = QStringLiteral("| a ").repeated(1000) + QStringLiteral("|\n") +
                     QStringLiteral("|---").repeated(1000) + QStringLiteral("|\n");
    for (int line = 1; line <= 600; ++line)
        source += QStringLiteral("r%1\n").arg(line);
    const QList<MarkdownBlock> blocks = MarkdownBlock::parse(source);
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks.first().kind, MarkdownBlock::Kind::Table);
    QVERIFY(blocks.first().rows.size() < 601);
    QCOMPARE(blocks.first().rows.last().size(), 1000);
    QCOMPARE(blocks.last().kind, MarkdownBlock::Kind::Text);
    QVERIFY(plainCharacters(blocks.last().text).endsWith(QStringLiteral("r599\nr600")));
}

void MarkdownTests::inlineFormattingIsKept_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<MarkdownText>("text");
    const QString url = QStringLiteral("https://example.org/a?b=1");
    QTest::newRow("strong and code in one line")
        << "1. **粗** 和 `代码`"
        << MarkdownText{
               {"1. "}, {"粗", MarkdownSpan::Strong}, {" 和 "}, {"代码", MarkdownSpan::Code}};
    QTest::newRow("link") << "看 [文档](" + url + ")"
                          << MarkdownText{{"看 "}, {"文档", MarkdownSpan::Plain, url}};
    QTest::newRow("strikethrough and emphasis in a list")
        << "- ~~旧~~ *新*"
        << MarkdownText{{"旧", MarkdownSpan::Strikethrough}, {" "}, {"新", MarkdownSpan::Emphasis}};
    QTest::newRow("nested emphasis")
        << "***两者***" << MarkdownText{{"两者", MarkdownSpan::Emphasis | MarkdownSpan::Strong}};
    QTest::newRow("markup in the source is text")
        << "<b>不是粗体</b>" << MarkdownText{{"<b>不是粗体</b>"}};
}

void MarkdownTests::inlineFormattingIsKept() {
    QFETCH(QString, source);
    const QList<MarkdownBlock> blocks = MarkdownBlock::parse(source);
    QCOMPARE(blocks.size(), 1);
    QTEST(blocks.first().text, "text");
}

void MarkdownTests::columnWidths_data() {
    QTest::addColumn<MarkdownBlock>("table");
    QTest::addColumn<QList<double>>("widths");
    QTest::newRow("numbered") << table({{"#", "步骤"}, {"1", "a"}, {"2", "b"}, {"-3", "c"}})
                              << QList<double>{32, 341};
    QTest::newRow("numbered, second column at least the base")
        << table({{"#", "x"}, {"+1", "a"}}) << QList<double>{32, 100};
    QTest::newRow("a word in a body row")
        << table({{"#", "x"}, {"1", "a"}, {"二", "b"}}) << QList<double>{60, 100};
    QTest::newRow("an empty first cell")
        << table({{"#", "x"}, {"", "a"}}) << QList<double>{60, 100};
    QTest::newRow("beyond 64 bits")
        << table({{"#", "x"}, {"99999999999999999999", "a"}}) << QList<double>{60, 100};
    QTest::newRow("three columns")
        << table({{"#", "x", "y"}, {"1", "a", "b"}}) << QList<double>{60, 100, 100};
    QTest::newRow("header only") << table({{"1", "x"}}) << QList<double>{60, 100};
}

void MarkdownTests::columnWidths() {
    QFETCH(MarkdownBlock, table);
    const double visible = QByteArray(QTest::currentDataTag()).startsWith("numbered,") ? 50 : 400;
    QTEST(markdownColumnWidths(table, 100, visible), "widths");
}

void MarkdownTests::markupEscapesEverySourceCharacter_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("forbidden");
    QTest::newRow("tag") << "<img src=x onerror=alert(1)>"
                         << "<img";
    QTest::newRow("tag in code") << "`<script>`"
                                 << "<script";
    QTest::newRow("tag in a list") << "- <a href=\"file:///etc\">x</a>"
                                   << "file:///etc\">x";
    QTest::newRow("quote in a link target") << "[x](https://e.org/\"onclick=\"y)"
                                            << "\"onclick";
}

void MarkdownTests::markupEscapesEverySourceCharacter() {
    QFETCH(QString, source);
    QFETCH(QString, forbidden);
    for (const MarkdownBlock& block : MarkdownBlock::parse(source)) {
        const RenderedText rendered =
            renderMarkdownText(block.text, {}, Environment::ColorScheme::Light);
        QVERIFY2(!rendered.markup.contains(forbidden), qPrintable(rendered.markup));
        QVERIFY(!rendered.markup.isEmpty());
    }
}

void MarkdownTests::spokenLabel_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::newRow("check mark") << "完成 ✅"
                                << "完成 ✅"
                                << "✓";
    QTest::newRow("address") << "见 https://e.org 和 http://f.org"
                             << "见  HTTPS e.org 和  HTTP f.org"
                             << "https://e.org";
    QTest::newRow("neither") << "普通文字"
                             << ""
                             << "普通文字";
}

void MarkdownTests::spokenLabel() {
    QFETCH(QString, source);
    QFETCH(QString, shown);
    const RenderedText rendered = renderMarkdownText(MarkdownBlock::inlineBlock(source).text, {},
                                                     Environment::ColorScheme::Light);
    QTEST(rendered.accessibleLabel, "label");
    QVERIFY2(rendered.markup.contains(shown), qPrintable(rendered.markup));
    QVERIFY(!rendered.markup.contains(QStringLiteral("✅")));
}

void MarkdownTests::bareWebAddressesBecomeLinks_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("between Chinese and a full stop")
        << "论文：https://doi.org/10.5555/orvanta.2024.001 ，说明见 https://example.org/x 。"
        << QStringList{"https://doi.org/10.5555/orvanta.2024.001", "https://example.org/x"};
    QTest::newRow("Chinese punctuation right after")
        << "见https://e.org/a，再看http://f.org/b。"
        << QStringList{"https://e.org/a", "http://f.org/b"};
    QTest::newRow("sentence punctuation after")
        << "看 https://e.org/a. 或 https://e.org/b!"
        << QStringList{"https://e.org/a", "https://e.org/b"};
    QTest::newRow("parentheses") << "(见 https://e.org/a_(b)) 和 (https://e.org/c)"
                                 << QStringList{"https://e.org/a_(b)", "https://e.org/c"};
    QTest::newRow("query kept") << "https://e.org/s?q=1&x=2"
                                << QStringList{"https://e.org/s?q=1&amp;x=2"};
    QTest::newRow("inside code") << "`https://e.org/a`" << QStringList{};
    QTest::newRow("a written link keeps its target")
        << "[文档](https://e.org/doc) https://e.org/b"
        << QStringList{"https://e.org/doc", "https://e.org/b"};
    QTest::newRow("glued to a word") << "xhttps://e.org/a" << QStringList{};
    QTest::newRow("scheme alone") << "https:// 空" << QStringList{};
    QTest::newRow("emphasised") << "**https://e.org/a**" << QStringList{"https://e.org/a"};
}

void MarkdownTests::bareWebAddressesBecomeLinks() {
    QFETCH(QString, source);
    QFETCH(QStringList, links);
    const RenderedText rendered = renderMarkdownText(MarkdownBlock::inlineBlock(source).text, {},
                                                     Environment::ColorScheme::Light);
    QStringList found;
    static const QRegularExpression href(QStringLiteral("<a href=\"([^\"]*)\""));
    for (auto matches = href.globalMatch(rendered.markup); matches.hasNext();)
        found << matches.next().captured(1);
    QCOMPARE(found, links);
    // What is shown reads as the source did.
    QTextDocument shown;
    shown.setHtml(rendered.markup);
    QCOMPARE(shown.toPlainText(), plainCharacters(MarkdownBlock::inlineBlock(source).text));
}

void MarkdownTests::mentionsBecomeLinksOutsideCode() {
    MessageMentions mentions;
    mentions.members.insert(QStringLiteral("@alice:example.org"), QStringLiteral("爱丽丝"));
    const QList<MarkdownBlock> blocks =
        MarkdownBlock::parse(QStringLiteral("# 通知\n请 @alice 看看 `@alice`"));
    const RenderedText rendered =
        renderMarkdownText(blocks.at(1).text, mentions, Environment::ColorScheme::Dark);
    QVERIFY(rendered.markup.contains(
        QStringLiteral("href=\"orvanta-mention://member?id=%40alice%3Aexample.org\"")));
    QVERIFY(rendered.markup.contains(QStringLiteral("@爱丽丝")));
    QVERIFY(rendered.markup.contains(QStringLiteral("rgba(121,181,255,1)")));
    // The one inside code stays as written.
    QVERIFY(rendered.markup.contains(QStringLiteral("@alice</span>")));
}

void MarkdownTests::onlyWebAndMailLinksLeaveTheApp_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("https") << "https://example.org/x" << true;
    QTest::newRow("http upper case") << "HTTP://example.org" << true;
    QTest::newRow("mail") << "mailto:a@example.org" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("mention") << "orvanta-mention://member?id=%40a%3Ab" << false;
    QTest::newRow("other handler") << "ssh://host" << false;
    QTest::newRow("no scheme") << "/etc/passwd" << false;
    QTest::newRow("web without host") << "https:relative" << false;
}

void MarkdownTests::onlyWebAndMailLinksLeaveTheApp() {
    QFETCH(QString, link);
    QTEST(opensExternally(QUrl(link)), "leaves");
}

void MarkdownTests::modelAnnouncesOnlyChangedBlocks() {
    MarkdownContentModel model;
    QSignalSpy changed(&model, &MarkdownContentModel::blocksChanged);
    model.setSource(QStringLiteral("# 标题\n@bob 你好"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.blocks().size(), 2);
    // Mentions that change no text announce nothing.
    MessageMentions strangers;
    strangers.members.insert(QStringLiteral("@carol:x"), QStringLiteral("Carol"));
    model.setMentions(strangers);
    QCOMPARE(changed.count(), 1);
    MessageMentions bob;
    bob.members.insert(QStringLiteral("@bob:x"), QStringLiteral("Bob"));
    model.setMentions(bob);
    QCOMPARE(changed.count(), 2);
    const QVariantMap second = model.blocks().at(1).toMap();
    QVERIFY(second.value(QStringLiteral("markup")).toString().contains(QStringLiteral("@Bob")));
    QCOMPARE(second.value(QStringLiteral("topInset")).toInt(), 4);
}

// Half a megabyte of backtick runs took seconds and gigabytes to read as Markdown at ten.
void MarkdownTests::longSourcesAreReadInPart_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<qsizetype>("read");
    const qsizetype limit = 512 * 1024;
    QTest::newRow("backtick runs on one line") << QString("`a` ").repeated(limit / 4 + 10) << limit;
    // Nine characters a line: the last whole line within the limit ends two before it.
    QTest::newRow("backtick runs in lines")
        << QString("`a` `bc`\n").repeated(limit / 9 + 10) << limit - 2;
    QTest::newRow("a character of two units across the limit")
        << QString(limit - 1, u'x') + "😀`a`" << limit - 1;
}

void MarkdownTests::longSourcesAreReadInPart() {
    QFETCH(QString, source);
    QFETCH(qsizetype, read);
    const QList<MarkdownBlock> blocks = MarkdownBlock::parse(source);
    QVERIFY(blocks.size() >= 2);
    // What was read is what its part alone gives; the rest is shown as it is.
    QCOMPARE(blocks.first(blocks.size() - 1), MarkdownBlock::parse(source.left(read)));
    QCOMPARE(blocks.last().kind, MarkdownBlock::Kind::Text);
    QCOMPARE(blocks.last().text, MarkdownText{{source.mid(read)}});
}

// 10 MB drawn whole took the message view past 800 MB and minutes of the main thread.
void MarkdownTests::theRestOfAHostileSourceIsShownNoLongerThanItsRead() {
    const qsizetype limit = MarkdownBlock::parsedLength;
    const QString source = QString("`a` `bc`\n").repeated(10 * 1024 * 1024 / 9);
    const QList<MarkdownBlock> blocks = MarkdownBlock::parse(source);
    const MarkdownBlock& rest = blocks.last();
    QVERIFY(rest.unread);
    QCOMPARE(rest.text.size(), 1);
    const QString shown = rest.text.first().text;
    QCOMPARE(shown.size(), limit + 1);
    QVERIFY(shown.endsWith(u'…'));
    QCOMPARE(shown.chopped(1), source.mid(limit - 2, limit));
    // A pair of two units across the cut stays whole.
    const QString paired = QString(limit, u'x') + QString(limit - 1, u'y') + "😀" + "tail";
    const QString cut = MarkdownBlock::parse(paired).last().text.first().text;
    QCOMPARE(cut, QString(limit - 1, u'y') + u'…');
}

// Rich text layout of the rest took the view minutes; as plain text it is drawn as it is.
void MarkdownTests::theRestIsDrawnAsPlainText() {
    MarkdownContentModel model;
    QSignalSpy changed(&model, &MarkdownContentModel::blocksChanged);
    const QString rest = QStringLiteral("<b>粗</b> & *斜*");
    model.setSource(QString("`a`\n").repeated(MarkdownBlock::parsedLength / 4 + 1) + rest);
    QTRY_COMPARE(changed.count(), 1);
    const QVariantList blocks = model.blocks();
    QVERIFY(!blocks.first().toMap().value("plain").toBool());
    const QVariantMap last = blocks.last().toMap();
    QVERIFY(last.value("plain").toBool());
    QVERIFY2(last.value("markup").toString().endsWith(rest),
             qPrintable(last.value("markup").toString().right(40)));
}

// Half a megabyte of code spans in one paragraph took the view most of a minute as one item.
void MarkdownTests::longTextBlocksAreDrawnInPieces() {
    const qsizetype piece = MarkdownBlock::pieceLength;
    MarkdownBlock paragraph;
    paragraph.text = {
        {QString(piece - 1, u'x') + "😀"}, {"`a`", MarkdownSpan::Code}, {QString(2 * piece, u'y')}};
    MarkdownBlock code{MarkdownBlock::Kind::Code, {}, {}, QStringLiteral("make"), {}};
    const QList<MarkdownBlock> drawn = MarkdownBlock::inPieces({paragraph, code});
    QCOMPARE(drawn.last(), code);
    QString joined;
    for (qsizetype at = 0; at + 1 < drawn.size(); ++at) {
        const QString characters = plainCharacters(drawn.at(at).text);
        QVERIFY(characters.size() <= piece);
        QVERIFY(!characters.endsWith(QChar(0xD83D)));
        joined += characters;
    }
    QCOMPARE(drawn.size(), 5);
    QCOMPARE(joined, plainCharacters(paragraph.text));
    // Formatting goes with each piece of its stretch.
    QCOMPARE(drawn.at(1).text.first(), MarkdownSpan("😀"));
    QCOMPARE(drawn.at(1).text.at(1), MarkdownSpan("`a`", MarkdownSpan::Code));
    // A short block stays one.
    QCOMPARE(MarkdownBlock::inPieces({code, paragraph}).first(), code);
}

// A heading or list item of half a megabyte was one text item of that length.
void MarkdownTests::everyTextKindIsDrawnInPieces_data() {
    QTest::addColumn<MarkdownBlock>("block");
    const qsizetype piece = MarkdownBlock::pieceLength;
    const MarkdownText text{
        {QString(piece, u'a')}, {"`b`", MarkdownSpan::Code}, {QString(2 * piece, u'c') + "😀"}};
    QTest::newRow("heading") << MarkdownBlock{MarkdownBlock::Kind::Heading, text, {}, {}, {}};
    QTest::newRow("list item") << MarkdownBlock{MarkdownBlock::Kind::ListItem, text, "3.", {}, {}};
    MarkdownBlock unread{MarkdownBlock::Kind::Text, text, {}, {}, {}};
    unread.unread = true;
    QTest::newRow("text past the read") << unread;
}

void MarkdownTests::everyTextKindIsDrawnInPieces() {
    QFETCH(MarkdownBlock, block);
    const QList<MarkdownBlock> drawn = MarkdownBlock::inPieces({block});
    QCOMPARE(drawn.size(), 4);
    QString joined;
    for (qsizetype at = 0; at < drawn.size(); ++at) {
        const MarkdownBlock& piece = drawn.at(at);
        QCOMPARE(piece.kind, block.kind);
        QCOMPARE(piece.unread, block.unread);
        QVERIFY(characterCount(piece.text) <= MarkdownBlock::pieceLength);
        // The marker stands once, before the item's first piece.
        QCOMPARE(piece.marker, at == 0 ? block.marker : QString());
        joined += plainCharacters(piece.text);
    }
    QCOMPARE(joined, plainCharacters(block.text));
}

void MarkdownTests::codeIsDrawnInPiecesAtLineEnds_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("between");
    QTest::addColumn<int>("pieces");
    const qsizetype piece = MarkdownBlock::pieceLength;
    // Nine characters and a line end a line.
    QTest::newRow("lines") << QStringLiteral("let x = 1\n").repeated(3 * (piece / 10)) << "\n" << 3;
    QTest::newRow("one long line") << QString(3 * piece, u'x') << "" << 3;
    QTest::newRow("a pair of two units across the cut")
        << QString(piece - 1, u'x') + "😀" + QString(piece, u'y') << "" << 3;
}

void MarkdownTests::codeIsDrawnInPiecesAtLineEnds() {
    QFETCH(QString, code);
    QFETCH(QString, between);
    const MarkdownBlock block{MarkdownBlock::Kind::Code, {}, {}, code, {}};
    const QList<MarkdownBlock> drawn = MarkdownBlock::inPieces({block});
    QTEST(int(drawn.size()), "pieces");
    QStringList pieces;
    for (const MarkdownBlock& piece : drawn) {
        QCOMPARE(piece.kind, MarkdownBlock::Kind::Code);
        QVERIFY(piece.code.size() <= MarkdownBlock::pieceLength);
        QVERIFY(!piece.code.endsWith(QChar(0xD83D)));
        pieces << piece.code;
    }
    QCOMPARE(pieces.join(between), code);
}

// A table of tens of thousands of rows made as many items at once.
void MarkdownTests::tablesAreDrawnInPiecesUnderTheirHeader() {
    const auto row = [](int first, int columns) {
        QList<MarkdownText> cells;
        for (int column = 0; column < columns; ++column)
            cells.append(MarkdownText{{QString::number(first + column)}});
        return cells;
    };
    MarkdownBlock table{MarkdownBlock::Kind::Table, {}, {}, {}, {row(-1, 2)}};
    for (int body = 0; body < 100; ++body)
        table.rows.append(row(body * 2, 2));
    const QList<MarkdownBlock> drawn = MarkdownBlock::inPieces({table});
    QVERIFY(drawn.size() > 1);
    QList<QList<MarkdownText>> bodyRows;
    for (const MarkdownBlock& piece : drawn) {
        QCOMPARE(piece.kind, MarkdownBlock::Kind::Table);
        QVERIFY(piece.rows.size() * 2 <= MarkdownBlock::pieceCells);
        QCOMPARE(piece.rows.first(), table.rows.first());
        bodyRows += piece.rows.mid(1);
    }
    QCOMPARE(bodyRows, table.rows.mid(1));
    // A row goes on with "…" past the columns shown, a cell past a piece's length.
    MarkdownBlock wide{MarkdownBlock::Kind::Table, {}, {}, {}, {row(0, 40), row(40, 40)}};
    wide.rows[1][0] = {{QString(3 * MarkdownBlock::pieceLength, u'x')}};
    const MarkdownBlock shown = MarkdownBlock::inPieces({wide}).first();
    QCOMPARE(shown.rows.size(), 2);
    for (qsizetype at = 0; at < shown.rows.size(); ++at) {
        const QList<MarkdownText>& cells = shown.rows.at(at);
        QCOMPARE(cells.size(), MarkdownBlock::pieceColumns);
        QCOMPARE(cells.mid(1, cells.size() - 2), wide.rows.at(at).mid(1, cells.size() - 2));
        QCOMPARE(cells.last(), MarkdownText{{"…"}});
    }
    QCOMPARE(plainCharacters(shown.rows.at(1).first()),
             QString(MarkdownBlock::pieceLength, u'x') + u'…');
}

// Half a megabyte of one-word headings or table rows made a hundred thousand items.
void MarkdownTests::whatIsDrawnOfALongSourceIsBounded_data() {
    QTest::addColumn<QString>("source");
    const qsizetype length = 10 * 1024 * 1024;
    QTest::newRow("headings") << QStringLiteral("# 标题\n").repeated(length / 5);
    QTest::newRow("table") << QStringLiteral("| # | 名称 |\n|---|---|\n") +
                                  QStringLiteral("| 1 | 部署 |\n").repeated(length / 10);
    QTest::newRow("list items") << QStringLiteral("- 项\n").repeated(length / 4);
}

void MarkdownTests::whatIsDrawnOfALongSourceIsBounded() {
    QFETCH(QString, source);
    const QList<MarkdownBlock> drawn = MarkdownBlock::inPieces(MarkdownBlock::parse(source));
    qsizetype items = 0;
    for (const MarkdownBlock& block : drawn) {
        items += 1;
        for (const QList<MarkdownText>& row : block.rows)
            items += row.size();
    }
    QVERIFY2(items <= MarkdownBlock::drawnItems + 1, qPrintable(QString::number(items)));
    // What is not drawn is told: the text goes on.
    QVERIFY(drawn.last().unread);
    QCOMPARE(drawn.last().text, MarkdownText{{"…"}});
}

void MarkdownTests::longSourcesAreReadOffTheMainThread() {
    MarkdownContentModel model;
    MessageMentions alice;
    alice.members.insert(QStringLiteral("@alice:x"), QStringLiteral("Alice"));
    model.setMentions(alice);
    QSignalSpy changed(&model, &MarkdownContentModel::blocksChanged);
    // Just past what a message within the Matrix event limit holds.
    const QString hostile = QString("`a` @alice ").repeated(64 * 1024 / 11 + 1);
    model.setSource(hostile);
    QCOMPARE(model.blocks().size(), 0);
    QTRY_COMPARE(changed.count(), 1);
    // One paragraph, drawn in pieces.
    QCOMPARE(model.blocks().size(), MarkdownBlock::inPieces(MarkdownBlock::parse(hostile)).size());
    QVERIFY(model.blocks().size() > 1);
    QVERIFY(model.blocks().first().toMap().value("markup").toString().contains("@Alice"));
    // A reading that a newer source overtook never lands.
    model.setSource(hostile + "x");
    model.setSource(QStringLiteral("短"));
    const QVariantList latest = model.blocks();
    QCOMPARE(latest.size(), 1);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(model.blocks(), latest);
}

// Member links in 10 MB of mentions were made on the main thread whenever the members changed.
void MarkdownTests::aLongSourceIsRenderedAgainOffTheMainThread() {
    MarkdownContentModel model;
    QSignalSpy changed(&model, &MarkdownContentModel::blocksChanged);
    model.setSource(QString("@alice ").repeated(10 * 1024 * 1024 / 7));
    QTRY_COMPARE(changed.count(), 1);
    const QVariantList unlinked = model.blocks();
    MessageMentions alice;
    alice.members.insert(QStringLiteral("@alice:x"), QStringLiteral("Alice"));
    model.setMentions(alice);
    QCOMPARE(model.blocks(), unlinked);
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(model.blocks().size(), unlinked.size());
    const QString markup = model.blocks().first().toMap().value("markup").toString();
    QVERIFY(markup.contains(QStringLiteral("@Alice")));
    QVERIFY(!markup.contains(QStringLiteral("@alice")));
}

void MarkdownTests::mentionsAcrossStretches() {
    MessageMentions mentions;
    mentions.members.insert(QStringLiteral("@alice:x"), QStringLiteral("爱丽丝"));
    const MarkdownText text{{"@alice 和 "},
                            {"@alice", MarkdownSpan::Strong},
                            {"、"},
                            {"@alice", MarkdownSpan::Code},
                            {"、"},
                            {"@alice", MarkdownSpan::Plain, "https://example.org"},
                            {" 与 @bob @alice"}};
    const MarkdownText rendered = mentions.render(text);
    QStringList mentioned;
    for (const MarkdownSpan& span : rendered)
        if (span.mention)
            mentioned << span.text + QString::number(span.style);
    // Plain and strong ones become links with their formatting; code and links keep theirs.
    QCOMPARE(mentioned, QStringList({"@爱丽丝0", "@爱丽丝2", "@爱丽丝0"}));
    QCOMPARE(plainCharacters(rendered),
             QStringLiteral("@爱丽丝 和 @爱丽丝、@alice、@alice 与 @bob @爱丽丝"));
}

void MarkdownTests::formattedJSON_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("sorted keys, slash kept") << R"({"b":1,"a":{"d":"x/y","c":[true]}})"
                                             << "{\n    \"a\": {\n        \"c\": [\n            "
                                                "true\n        ],\n        \"d\": \"x/y\"\n"
                                                "    },\n    \"b\": 1\n}\n";
    QTest::newRow("bare number") << "42"
                                 << "42";
    QTest::newRow("bare string") << R"("x")"
                                 << R"("x")";
    QTest::newRow("invalid") << "{a:1}"
                             << "{a:1}";
}

void MarkdownTests::formattedJSON() {
    QFETCH(QString, text);
    QTEST(::formattedJSON(text), "formatted");
}

QTEST_GUILESS_MAIN(MarkdownTests)
