/*
 * Checks how Markdown is reduced to plain text and where the reader stops in a long source. The
 * first test compares small samples, the second builds one huge source, and the third pins the
 * stopping index itself. They meet in one rule: text before markdownReadEnd() is read as Markdown,
 * and text from there on is passed through unchanged.
 */
#include "MarkdownTextTests.h"

#include "Text/MarkdownText.h"

#include <QTest>

void MarkdownTextTests::plainText_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("plain");
    QTest::newRow("emphasis and links") << "*很* **好** [链接](https://a.example)"
                                        << "很 好 链接";
    // Blocks are joined with nothing between them, so a heading and two list items run together.
    QTest::newRow("heading and list") << "# 标题\n\n- 一\n- 二"
                                      << "标题一二";
    QTest::newRow("code") << "`x` 与\n\n```\ny\n```"
                          << "x 与y";
    QTest::newRow("escapes and entities") << "\\*a\\* &amp;"
                                          << "*a* &";
}

void MarkdownTextTests::plainText() {
    QFETCH(QString, markdown);
    // A missing result becomes an empty string, which fails each row because all expect text.
    QTEST(markdownPlainText(markdown).value_or(QString()), "plain");
}

void MarkdownTextTests::aHostileSourceIsReadAsMarkdownOnlyWithinTheBound() {
    // 10 MB of code spans: within the bound they lose their backticks, past it they stay.
    const QString line = QStringLiteral("`a` `b`\n");
    const QString source = line.repeated(10 * 1024 * 1024 / line.size());
    const qsizetype read = markdownReadEnd(source);
    QVERIFY(read <= markdownReadLength);
    // A line has 8 characters, so a remainder of 0 means the read stopped just after a line break.
    QCOMPARE(read % line.size(), 0);
    const std::optional<QString> plain = markdownPlainText(source);
    QVERIFY(plain);
    QVERIFY(plain->startsWith(QStringLiteral("a b a b")));
    QVERIFY(plain->endsWith(source.mid(read)));
    // Each line read gives "a b" plus a joining space, 4 characters, except that the last has no
    // space: two lines give 2 * 4 - 1 = 7. The unread rest keeps its full length.
    QCOMPARE(plain->size(), read / line.size() * 4 - 1 + (source.size() - read));
}

void MarkdownTextTests::theReadEndsAtALineBreakOrAWholeCharacter_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<qsizetype>("end");
    QTest::newRow("within the bound") << QStringLiteral("x").repeated(1000) << qsizetype(1000);
    QTest::newRow("just within") << QStringLiteral("x").repeated(markdownReadLength)
                                 << markdownReadLength;
    // The break sits at index 100, so the read ends at 101, with the break inside the part read.
    QTest::newRow("after the last line break")
        << QStringLiteral("x").repeated(100) + u'\n' +
               QStringLiteral("y").repeated(markdownReadLength)
        << qsizetype(101);
    QTest::newRow("no line break")
        << QStringLiteral("x").repeated(markdownReadLength + 5) << markdownReadLength;
    // The bound falls between the halves of "😀": the pair stays whole in the text past it.
    QTest::newRow("surrogate pair across the bound")
        << QStringLiteral("x").repeated(markdownReadLength - 1) + QStringLiteral("😀x")
        << markdownReadLength - 1;
}

void MarkdownTextTests::theReadEndsAtALineBreakOrAWholeCharacter() {
    QFETCH(QString, source);
    QTEST(markdownReadEnd(source), "end");
}

QTEST_GUILESS_MAIN(MarkdownTextTests)
