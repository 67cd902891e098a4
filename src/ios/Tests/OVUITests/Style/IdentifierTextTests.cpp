#include "IdentifierTextTests.h"

#include "Style/IdentifierText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

//! The marked text written readably: "|" where a break may come, "+" where none may.
QString shown(QString text) {
    text.replace(QChar(0x200B), u'|');
    text.replace(QChar(0x2060), u'+');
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

QTEST_MAIN(IdentifierTextTests)
