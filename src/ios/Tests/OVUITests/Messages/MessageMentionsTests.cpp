#include "MessageMentionsTests.h"

#include "Messages/MessageMentions.h"

#include <QTest>

namespace {

//! "id=name" pairs separated by ";".
MessageMentions mentionsOf(const QString& members, const QStringList& addressed) {
    MessageMentions mentions;
    for (const QString& pair : members.split(u';', Qt::SkipEmptyParts))
        mentions.members.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    mentions.addressed = addressed;
    return mentions;
}

//! Plain text with each member link written as "[shown→id]".
QString describe(const MarkdownText& text, const MessageMentions& mentions) {
    QString result;
    for (const MarkdownSpan& span : text) {
        if (!span.mention) {
            result += span.text;
            continue;
        }
        const auto member = mentions.member(QUrl(span.link));
        result += u'[' + span.text + QStringLiteral("→") +
                  (member ? member->id : QStringLiteral("?")) + u']';
    }
    return result;
}

} // namespace

void MessageMentionsTests::render_data() {
    QTest::addColumn<QString>("members");
    QTest::addColumn<QStringList>("addressed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString alice = QStringLiteral("@alice:a.org=Alice");
    QTest::newRow("short token") << alice << QStringList() << "你好 @alice。"
                                 << "你好 [@Alice→@alice:a.org]。";
    QTest::newRow("full id") << alice << QStringList() << "@alice:a.org 请看"
                             << "[@Alice→@alice:a.org] 请看";
    QTest::newRow("unknown full id") << alice << QStringList() << "@alice:b.org 请看"
                                     << "@alice:b.org 请看";
    QTest::newRow("shared localpart")
        << alice + ";@alice:b.org=Alice B" << QStringList() << "@alice 在吗"
        << "@alice 在吗";
    QTest::newRow("shared localpart, one addressed")
        << alice + ";@alice:b.org=Alice B" << QStringList{"@alice:b.org"} << "@alice 在吗"
        << "[@Alice B→@alice:b.org] 在吗";
    QTest::newRow("display name") << "@u1:a.org=王伟" << QStringList() << "@王伟 好"
                                  << "[@王伟→@u1:a.org] 好";
    QTest::newRow("empty display name") << "@bob:a.org=" << QStringList() << "@bob"
                                        << "[@bob→@bob:a.org]";
    QTest::newRow("display name is the id") << "@bob:a.org=@bob:a.org" << QStringList() << "@bob"
                                            << "[@bob→@bob:a.org]";
    QTest::newRow("display name starting with @") << "@bob:a.org=@@Bob" << QStringList() << "@bob"
                                                  << "[@Bob→@bob:a.org]";
    QTest::newRow("mail address") << alice << QStringList() << "x@alice.org"
                                  << "x@alice.org";
    QTest::newRow("after Chinese") << alice << QStringList() << "请@alice"
                                   << "请@alice";
    QTest::newRow("Chinese after the token") << alice << QStringList() << "@alice请看"
                                             << "@alice请看";
    QTest::newRow("server with port")
        << "@bob:h.org:8448=Bob" << QStringList() << "@bob:h.org:8448!"
        << "[@Bob→@bob:h.org:8448]!";
    QTest::newRow("IPv6 server") << "@bob:[::1]=Bob" << QStringList() << "@bob:[::1] 你好"
                                 << "[@Bob→@bob:[::1]] 你好";
    QTest::newRow("addressed but not a member") << QString() << QStringList{"@eve:a.org"} << "@eve"
                                                << "[@eve→@eve:a.org]";
    QTest::newRow("nobody known") << QString() << QStringList() << "@alice"
                                  << "@alice";
}

void MessageMentionsTests::render() {
    QFETCH(QString, members);
    QFETCH(QStringList, addressed);
    QFETCH(QString, text);
    const MessageMentions mentions = mentionsOf(members, addressed);
    QTEST(describe(mentions.render(MarkdownText{{text}}), mentions), "shown");
}

void MessageMentionsTests::linksReadBack_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("member");
    QTest::newRow("written link")
        << MessageMentions::link(QStringLiteral("@alice:a.org")).toString() << "@alice:a.org";
    QTest::newRow("other host") << "orvanta-mention://x?id=%40alice%3Aa.org"
                                << "@alice:a.org";
    QTest::newRow("stranger") << MessageMentions::link(QStringLiteral("@zed:a.org")).toString()
                              << "";
    QTest::newRow("no query") << "orvanta-mention://member"
                              << "";
    QTest::newRow("empty value") << "orvanta-mention://member?id="
                                 << "";
    QTest::newRow("web link") << "https://a.org/?id=%40alice%3Aa.org"
                              << "";
}

void MessageMentionsTests::linksReadBack() {
    QFETCH(QString, link);
    const auto member = mentionsOf(QStringLiteral("@alice:a.org=Alice"), {}).member(QUrl(link));
    QTEST(member ? member->id : QString(), "member");
}

void MessageMentionsTests::missing_data() {
    QTest::addColumn<QStringList>("addressed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("named in code counts")
        << QStringList{"@alice:a.org"} << "`@alice`" << QStringList();
    QTest::newRow("twice, neither named") << QStringList{"@bob:a.org", "@alice:a.org", "@bob:a.org"}
                                          << "你好" << QStringList{"@bob:a.org", "@alice:a.org"};
    QTest::newRow("one named") << QStringList{"@alice:a.org", "@bob:a.org"} << "@bob 看"
                               << QStringList{"@alice:a.org"};
    QTest::newRow("nobody addressed") << QStringList() << "@alice" << QStringList();
}

void MessageMentionsTests::missing() {
    QFETCH(QStringList, addressed);
    QFETCH(QString, text);
    QTEST(mentionsOf(QStringLiteral("@alice:a.org=Alice"), addressed).missing(text), "missing");
}

QTEST_GUILESS_MAIN(MessageMentionsTests)
