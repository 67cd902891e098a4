#include "IdentifierTextTests.h"

#include "Style/IdentifierText.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>

#include <algorithm>

namespace {

//! The marked text written readably: "|" where a break may come, "+" where none may, "~" for a
//! space that takes no break.
QString shown(QString text) {
    text.replace(QChar(0x200B), u'|');
    text.replace(QChar(0x2060), u'+');
    text.replace(QChar(0x00A0), u'~');
    return text;
}

} // namespace

void IdentifierTextTests::breaksFollowSeparatorsOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marked");
    QTest::newRow("user id") << "@zhangwei:orvanta.local"
                             << "@+zhangwei:|orvanta.|local";
    QTest::newRow("room id") << "!leader-zhangwei:orvanta.local"
                             << "!+leader-zhangwei:|orvanta.|local";
    QTest::newRow("address") << "https://orvanta.example.com/dashboard/"
                             << "https://|orvanta.|example.|com/|dashboard/";
    QTest::newRow("port") << "http://127.0.0.1:8008"
                          << "http://|127.|0.|0.|1:|8008";
    QTest::newRow("plain name") << "研发团队"
                                << "研发团队";
    QTest::newRow("sigil alone") << "!"
                                 << "!";
    QTest::newRow("empty") << ""
                           << "";
}

void IdentifierTextTests::breaksFollowSeparatorsOnly() {
    QFETCH(QString, text);
    QFETCH(QString, marked);
    const QString breakable = IdentifierText::breakable(text);
    QCOMPARE(shown(breakable), marked);
    QCOMPARE(IdentifierText::plain(breakable), text);
}

void IdentifierTextTests::copyLeavesTheMarksBehind() {
    IdentifierText::copy(IdentifierText::breakable(QStringLiteral("@zhangwei:orvanta.local")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("@zhangwei:orvanta.local"));
}

void IdentifierTextTests::phraseMarks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marked");
    QTest::newRow("status and tool") << "执行中 · deploy_preview"
                                     << "执行中~· deploy_|preview";
    QTest::newRow("request id") << "请求 · approval-demo"
                                << "请求~· approval-demo";
    QTest::newRow("sender and runtime") << "Zudar · zudar"
                                        << "Zudar~· zudar";
    QTest::newRow("a number is no identifier") << "耗时 1.2 秒"
                                               << "耗时 1.2 秒";
    QTest::newRow("leading separator") << "· 推荐"
                                       << "· 推荐";
    QTest::newRow("file") << "已保存 notes/login_page.md"
                          << "已保存 notes/|login_|page.|md";
}

void IdentifierTextTests::phraseMarks() {
    QFETCH(QString, text);
    QFETCH(QString, marked);
    const QString phrase = IdentifierText::phrase(text);
    QCOMPARE(shown(phrase), marked);
    QCOMPARE(IdentifierText::plain(phrase), text);
}

namespace {

//! The lines of `text` wrapped into `width` as a wrapping text item lays them out, marks removed.
QStringList laidOut(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(IdentifierText::plain(text.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
    return lines;
}

} // namespace

void IdentifierTextTests::phraseWrapsBetweenItsParts_data() {
    QTest::addColumn<QString>("narrowest");
    QTest::newRow("the whole tool name") << "deploy_preview";
    QTest::newRow("its first part") << "deploy_";
    QTest::newRow("narrower than the status and separator") << "执行中";
}

// However narrow, down to the widest part, a line never starts with the separator and never
// breaks inside a word.
void IdentifierTextTests::phraseWrapsBetweenItsParts() {
    QFETCH(QString, narrowest);
    const QString text = QStringLiteral("执行中 · deploy_preview");
    const QFont font(QStringLiteral("Noto Sans CJK SC"), 30);
    const QFontMetricsF metrics(font);
    const qreal width = std::max(metrics.horizontalAdvance(narrowest),
                                 metrics.horizontalAdvance(QStringLiteral("deploy_"))) +
                        1;
    const QStringList lines = laidOut(IdentifierText::phrase(text), font, width);
    QCOMPARE(lines.join(QString()), text);
    const QStringList ends{QStringLiteral("执"), QStringLiteral("执行"),
                           QStringLiteral("执行中 · "), QStringLiteral("deploy_"),
                           QStringLiteral("preview")};
    qsizetype at = 0;
    for (const QString& line : lines) {
        QVERIFY2(!line.trimmed().startsWith(u'·'), qPrintable(lines.join(u'|')));
        at += line.size();
        const QString before = text.left(at);
        QVERIFY2(std::any_of(ends.begin(), ends.end(),
                             [&](const QString& end) { return before.endsWith(end); }),
                 qPrintable(lines.join(u'|')));
    }
}

QTEST_MAIN(IdentifierTextTests)
