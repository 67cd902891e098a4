#include "ChatWebPreviewTests.h"

#include "Messages/ChatWebLink.h"
#include "Messages/ChatWebPreviewViewModel.h"
#include "Messages/Paper.h"
#include "TestDeployment.h"

#include <QTest>

namespace {

LinkSettings settings(const QString& works = QStringLiteral("https://api.crossref.org")) {
    return {QUrl(works), {"doi.org", "dx.doi.org"}, "matrix.to"};
}

//! A work reply whose "message" holds `members` (JSON object members).
QByteArray reply(const QByteArray& members) {
    return R"({"status":"ok","message":{)" + members + "}}";
}

} // namespace

void ChatWebPreviewTests::qualifyingLinks_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("qualifies");
    QTest::newRow("https") << "https://example.org/a?b=c" << true;
    QTest::newRow("upper-case scheme and host") << "HTTP://Example.ORG/" << true;
    QTest::newRow("file transfer") << "ftp://example.org/a" << false;
    QTest::newRow("mail") << "mailto:a@example.org" << false;
    QTest::newRow("user name") << "https://me@example.org/" << false;
    QTest::newRow("password") << "https://me:secret@example.org/" << false;
    QTest::newRow("permalink host") << "https://matrix.to/#/!room:h" << false;
    QTest::newRow("permalink host in capitals") << "https://MATRIX.TO/#/@u:h" << false;
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
}

void ChatWebPreviewTests::qualifyingLinks() {
    QFETCH(QString, url);
    QFETCH(bool, qualifies);
    QCOMPARE(ChatWebLink::from(QUrl(url), settings()).has_value(), qualifies);
}

void ChatWebPreviewTests::doiPattern_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("doi");
    QTest::newRow("four digits") << "https://doi.org/10.1234/abc"
                                 << "10.1234/abc";
    QTest::newRow("nine digits, second resolver") << "https://dx.doi.org/10.123456789/x.y"
                                                  << "10.123456789/x.y";
    QTest::newRow("kept percent-encoded") << "https://doi.org/10.1000/a%20b%2Fc"
                                          << "10.1000/a%20b%2Fc";
    QTest::newRow("three digits") << "https://doi.org/10.123/abc"
                                  << "";
    QTest::newRow("ten digits") << "https://doi.org/10.1234567890/abc"
                                << "";
    QTest::newRow("nothing after the slash") << "https://doi.org/10.1234/"
                                             << "";
    QTest::newRow("other host") << "https://example.org/10.1234/abc"
                                << "";
    QTest::newRow("dot-dot segment") << "https://doi.org/10.1234/../../admin"
                                     << "";
    QTest::newRow("encoded dot-dot") << "https://doi.org/10.1234/%2E%2E/x"
                                     << "";
    QTest::newRow("dot segment") << "https://doi.org/10.1234/./x"
                                 << "";
}

void ChatWebPreviewTests::doiPattern() {
    QFETCH(QString, url);
    QFETCH(QString, doi);
    const auto link = ChatWebLink::from(QUrl(url), settings());
    QVERIFY(link);
    QCOMPARE(link->doi(settings()).value_or(QString()), doi);
}

void ChatWebPreviewTests::paperReplies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("publication");
    QTest::addColumn<QString>("authors");
    QTest::addColumn<QString>("summary");
    QTest::newRow("title only") << reply(R"("title":["T"])") << true << ""
                                << ""
                                << "<none>";
    QTest::newRow("journal without date")
        << reply(R"("title":["T"],"container-title":["期刊"])") << true << "期刊"
        << ""
        << "<none>";
    QTest::newRow("journal and year")
        << reply(
               R"("title":["T"],"container-title":["J","K"],"published":{"date-parts":[[2021,3]]})")
        << true << "J · 2021"
        << ""
        << "<none>";
    QTest::newRow("several authors")
        << reply(
               R"("title":["T"],"author":[{"given":"A","family":"B","name":"团队"},{"family":"C"},{"given":"D","family":"E"}])")
        << true << ""
        << "团队, C, D E"
        << "<none>";
    QTest::newRow("abstract with markup")
        << reply(R"("title":["T"],"abstract":"<jats:p>Hello <b>big</b>\n\tworld</jats:p>")") << true
        << ""
        << ""
        << "Hello big world";
    QTest::newRow("published not integer lists")
        << reply(R"("title":["T"],"published":{"date-parts":[[2021]],"x":["a"]})") << false << ""
        << ""
        << "";
    QTest::newRow("fractional year")
        << reply(R"("title":["T"],"published":{"date-parts":[[2021.5]]})") << false << ""
        << ""
        << "";
    QTest::newRow("empty first title") << reply(R"("title":["","B"])") << false << ""
                                       << ""
                                       << "";
    QTest::newRow("no title") << reply(R"("author":[])") << false << ""
                              << ""
                              << "";
    QTest::newRow("author name a number")
        << reply(R"("title":["T"],"author":[{"name":5}])") << false << ""
        << ""
        << "";
    QTest::newRow("no message") << QByteArray(R"({"status":"ok"})") << false << ""
                                << ""
                                << "";
    QTest::newRow("not JSON") << QByteArray("<html>") << false << ""
                              << ""
                              << "";
}

void ChatWebPreviewTests::paperReplies() {
    QFETCH(QByteArray, body);
    QFETCH(bool, read);
    QFETCH(QString, publication);
    QFETCH(QString, authors);
    QFETCH(QString, summary);
    const std::optional<Paper> paper = Paper::fromReply(body);
    QCOMPARE(paper.has_value(), read);
    if (!paper)
        return;
    QCOMPARE(paper->publication(), publication);
    QCOMPARE(paper->authors(), authors);
    QCOMPARE(paper->summary().value_or("<none>"), summary);
}

void ChatWebPreviewTests::paperCardFromTheWorksEndpoint_data() {
    QTest::addColumn<QString>("doi");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("publication");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("authors");
    QTest::addColumn<QString>("summary");
    QTest::newRow("Chinese work") << "10.5555/orvanta.2024.001" << true
                                  << "论文 · 智能系统学报 · 2024"
                                  << "多智能体协作中的人类审批机制"
                                  << "伟 张, Orvanta 研究组"
                                  << "本文研究 多智能体 系统中的 人工审批。";
    QTest::newRow("English work") << "10.5555/orvanta.2023.042" << true
                                  << "论文 · Journal of Agent Systems · 2023"
                                  << "Human-in-the-loop approvals for agent teams"
                                  << "Lina Chen, Okafor"
                                  << "We study approval gates for agents.";
    QTest::newRow("unknown work") << "10.5555/none" << false << ""
                                  << ""
                                  << ""
                                  << "";
}

void ChatWebPreviewTests::paperCardFromTheWorksEndpoint() {
    QFETCH(QString, doi);
    QFETCH(bool, found);
    QFETCH(QString, publication);
    QFETCH(QString, title);
    QFETCH(QString, authors);
    QFETCH(QString, summary);
    TestDeployment deployment;
    ChatWebPreviewViewModel preview;
    preview.setLink("https://doi.org/" + doi, settings(deployment.address()));
    QVERIFY(preview.paperLink());
    QVERIFY(preview.pageUrl().isEmpty());
    QVERIFY(preview.loadingPaper());
    QTRY_VERIFY(!preview.loadingPaper());
    QCOMPARE(preview.failed(), !found);
    QCOMPARE(preview.paperShown(), found);
    if (!found) {
        // Reload shows the progress again.
        preview.reload();
        QVERIFY(preview.loadingPaper());
        QTRY_VERIFY(preview.failed());
        return;
    }
    QCOMPARE(preview.host(), "doi.org");
    QCOMPARE(preview.publicationLine(), publication);
    QCOMPARE(preview.title(), title);
    QCOMPARE(preview.authors(), authors);
    QCOMPARE(preview.doiLine(), "DOI " + doi);
    QCOMPARE(preview.summary(), summary);
}

void ChatWebPreviewTests::pageFailuresAndNavigation() {
    ChatWebPreviewViewModel preview;
    preview.setLink("https://example.org/page", settings());
    QVERIFY(!preview.paperLink());
    QCOMPARE(preview.pageUrl(), QUrl("https://example.org/page"));
    QVERIFY(preview.allowsNavigation(QUrl("https://example.org/other")));
    QVERIFY(!preview.allowsNavigation(QUrl("https://matrix.to/#/!r:h")));
    QVERIFY(!preview.allowsNavigation(QUrl("tel:123")));
    QVERIFY(!preview.allowsNavigation(QUrl()));
    preview.pageStarted();
    // A navigation replaced by a newer one is no failure.
    preview.pageFinished(false, true);
    QVERIFY(!preview.failed());
    preview.pageFinished(false, false);
    QVERIFY(preview.failed());
    QVERIFY(preview.pageUrl().isEmpty());
    preview.reload();
    QVERIFY(!preview.failed());
    QCOMPARE(preview.reloads(), 1);
    QCOMPARE(preview.pageUrl(), QUrl("https://example.org/page"));
}

QTEST_GUILESS_MAIN(ChatWebPreviewTests)
