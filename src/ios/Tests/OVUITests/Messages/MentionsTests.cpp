#include "MentionsTests.h"

#include "Messages/Mentions.h"
#include "Room/ChatRoom.h"
#include "Store/Draft.h"
#include "Support/RoomSupport.h"

#include <QTest>

namespace {

const QString kLina = QStringLiteral("@lina:orvanta.local");
const QString kPartner = QStringLiteral("@lina:partner.example");
const QString kWang = QStringLiteral("@wang:orvanta.local");

MatrixEvent said(const QString& id, const QString& sender, const QString& body,
                 JSONObject extra = {}) {
    MatrixEvent event = rooms::message(id, 60'000, sender);
    extra.insert(QStringLiteral("msgtype"), QStringLiteral("m.text"));
    extra.insert(QStringLiteral("body"), body);
    event.content = extra;
    return event;
}

ChatRoom group(const QList<MatrixEvent>& events = {}) {
    ChatRoom chat = rooms::room(events);
    chat.members = {{rooms::kMe, QStringLiteral("我")},
                    {kLina, QStringLiteral("李娜")},
                    {kPartner, QStringLiteral("李娜")},
                    {kWang, kWang},
                    {QStringLiteral("not-an-id"), QStringLiteral("坏")}};
    return chat;
}

JSONObject mentions(const QStringList& ids) {
    JSONArray array;
    for (const QString& id : ids)
        array.append(id);
    return JSONObject{{QStringLiteral("user_ids"), array}};
}

} // namespace

void MentionsTests::wholeWordRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("kept");
    QTest::newRow("start") << "@wang 你好"
                           << "@wang" << true;
    QTest::newRow("end") << "你好 @wang"
                         << "@wang" << true;
    QTest::newRow("before a line break") << "@wang\n下一行"
                                         << "@wang" << true;
    QTest::newRow("after a line break") << "第一行\n@wang"
                                        << "@wang" << true;
    QTest::newRow("full-width comma") << "@wang，你好"
                                      << "@wang" << true;
    QTest::newRow("full-width stop") << "@wang。"
                                     << "@wang" << true;
    QTest::newRow("exclamation") << "@wang!"
                                 << "@wang" << true;
    QTest::newRow("full stop") << "@wang."
                               << "@wang" << false;
    QTest::newRow("colon") << "@wang:"
                           << "@wang" << false;
    QTest::newRow("hyphen") << "@wang-x"
                            << "@wang" << false;
    QTest::newRow("slash") << "@wang/x"
                           << "@wang" << false;
    QTest::newRow("plus and equals") << "@wang+ @wang="
                                     << "@wang" << false;
    QTest::newRow("digit") << "@wang2"
                           << "@wang" << false;
    QTest::newRow("Chinese character") << "@wang你好"
                                       << "@wang" << false;
    QTest::newRow("inside a word") << "mail@wang"
                                   << "@wang" << false;
    QTest::newRow("after a full-width bracket") << "（@wang）"
                                                << "@wang" << false;
    QTest::newRow("CJK name") << "@李娜 看一下"
                              << "@李娜" << true;
    QTest::newRow("CJK name running on") << "@李娜们"
                                         << "@李娜" << false;
    QTest::newRow("full id") << "@lina:orvanta.local 在吗" << kLina << true;
    QTest::newRow("full id running on") << "@lina:orvanta.locals" << kLina << false;
    QTest::newRow("metacharacters are literal") << "@axb"
                                                << "@a.b" << false;
}

void MentionsTests::wholeWordRule() {
    QFETCH(QString, text);
    QFETCH(QString, token);
    QFETCH(bool, kept);
    QCOMPARE(standsAsWord(text, token), kept);
    // The draft keeps an inline mention by the same rule.
    Draft draft;
    draft.inlineMentions = {ChatMention{kWang, QStringLiteral("王"), token}};
    draft.setText(text);
    QCOMPARE(draft.inlineMentions.size(), kept ? 1 : 0);
}

void MentionsTests::queryAtTheCaret_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret"); // UTF-16, -1 for none
    QTest::addColumn<QVariant>("query");
    const QVariant none;
    QTest::newRow("at the end") << "你好 @li" << -1 << QVariant("li");
    QTest::newRow("a lone @") << "@" << -1 << QVariant("");
    QTest::newRow("inside a word") << "hi@li" << -1 << none;
    QTest::newRow("a blank ends it") << "@li na" << -1 << none;
    QTest::newRow("caret before the blank") << "@li na" << 3 << QVariant("li");
    QTest::newRow("after a family emoji") << "👨‍👩‍👧 @li" << -1 << QVariant("li");
    // A caret inside the emoji is no caret: the query is read at the end of the text.
    QTest::newRow("caret inside an emoji") << "@li 👨‍👩‍👧" << 6 << none;
    QTest::newRow("caret inside, query at end") << "👨‍👩‍👧 @li" << 2 << QVariant("li");
    QTest::newRow("emoji in the query") << "@li👍" << -1 << QVariant("li👍");
    QTest::newRow("caret after the emoji") << "@li👍 x" << 5 << QVariant("li👍");
    QTest::newRow("caret in the surrogate pair") << "@li👍 x" << 4 << none;
}

void MentionsTests::queryAtTheCaret() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QVariant, query);
    Draft draft;
    draft.setText(text);
    const std::optional<qsizetype> cursor =
        caret < 0 ? std::nullopt : Mentions::characterOffset(text, caret);
    const std::optional<QString> found = Mentions::query(draft, cursor);
    QCOMPARE(found.has_value(), query.isValid());
    if (found)
        QCOMPARE(*found, query.toString());
}

void MentionsTests::insertingAMember_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor"); // characters, -1 for the end
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("offset");
    QTest::newRow("replaces the typed query") << "你好 @wa" << -1 << "你好 @wang " << 9;
    QTest::newRow("adds a blank first") << "你好" << -1 << "你好 @wang " << 9;
    QTest::newRow("empty text") << "" << -1 << "@wang " << 6;
    QTest::newRow("keeps the text after the caret") << "@w 明天见" << 2 << "@wang  明天见" << 6;
    QTest::newRow("after an emoji")
        << "👨‍👩‍👧@" << 1 << "👨‍👩‍👧 @wang @" << 8;
}

void MentionsTests::insertingAMember() {
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, result);
    QFETCH(int, offset);
    Draft draft;
    draft.setText(text);
    const ChatMention wang{kWang, QStringLiteral("王"), QStringLiteral("@wang")};
    const qsizetype at =
        Mentions::insert(draft, wang, cursor < 0 ? std::nullopt : std::optional<qsizetype>(cursor));
    QCOMPARE(draft.text(), result);
    QCOMPARE(int(at), offset);
    QCOMPARE(draft.inlineMentions, QList<ChatMention>{wang});
    // A second insertion of the same member adds no second mention.
    Mentions::insert(draft, wang, std::nullopt);
    QCOMPARE(draft.inlineMentions.size(), 1);
}

void MentionsTests::tokensAndCandidates() {
    const ChatRoom chat = group();
    // Two members share the localpart "lina": both are named by their full ids.
    QCOMPARE(Mentions::token(chat, kLina), kLina);
    QCOMPARE(Mentions::token(chat, kWang), QStringLiteral("@wang"));
    const QList<ChatMention> all = Mentions::candidates(chat, rooms::kMe, QString());
    QList<ChatMention> expected{{kLina, QStringLiteral("李娜"), kLina},
                                {kPartner, QStringLiteral("李娜"), kPartner},
                                {kWang, QStringLiteral("wang"), QStringLiteral("@wang")}};
    QCOMPARE(all, expected);
    QCOMPARE(Mentions::candidates(chat, rooms::kMe, QStringLiteral("WANG")).size(), 1);
    QCOMPARE(Mentions::candidates(chat, rooms::kMe, QStringLiteral("partner")).size(), 1);
    QCOMPARE(Mentions::candidates(chat, rooms::kMe, QStringLiteral("李")).size(), 2);
    QVERIFY(Mentions::candidates(chat, rooms::kMe, QStringLiteral("赵")).isEmpty());
}

void MentionsTests::addressingANewMessage_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("mention");
    QTest::addColumn<QString>("leader");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("reply to a member") << "$wang"
                                       << ""
                                       << ""
                                       << "@wang 好的" << QStringList{kWang};
    QTest::newRow("reply to oneself") << "$mine"
                                      << ""
                                      << ""
                                      << "好的" << QStringList{};
    QTest::newRow("leader, not a member") << ""
                                          << ""
                                          << "@leader:h"
                                          << "@leader 好的" << QStringList{"@leader:h"};
    QTest::newRow("the leader yields to a reply") << "$wang"
                                                  << ""
                                                  << "@leader:h"
                                                  << "@wang 好的" << QStringList{kWang};
    QTest::newRow("target and reply sender")
        << "$wang" << kLina << ""
        << "@wang @lina:orvanta.local 好的" << QStringList{kLina, kWang};
}

void MentionsTests::addressingANewMessage() {
    QFETCH(QString, reply);
    QFETCH(QString, mention);
    QFETCH(QString, leader);
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    const ChatRoom chat =
        group({said("$wang", kWang, "看看"), said("$mine", rooms::kMe, "我说的")});
    Draft draft;
    if (!reply.isEmpty())
        draft.reply = reply;
    if (!mention.isEmpty())
        draft.mention = mention;
    QString body = QStringLiteral("好的");
    JSONObject extra;
    Mentions::address(draft, body, extra, chat, rooms::kMe,
                      leader.isEmpty() ? std::nullopt : std::optional(leader));
    QCOMPARE(body, text);
    if (ids.isEmpty())
        QVERIFY(!extra.contains("m.mentions"));
    else
        QCOMPARE(extra.value("m.mentions"), JSONValue(mentions(ids)));
}

void MentionsTests::editsCarryTheirMentionsAndFallback() {
    const ChatRoom chat =
        group({said("$sent", rooms::kMe, "@wang 看一下", {{"m.mentions", mentions({kWang})}})});
    Draft draft;
    draft.edit = QStringLiteral("$sent");
    draft.setText(QStringLiteral("看一下"));
    QString text = draft.text();
    JSONObject extra{{"stale", true}};
    Mentions::address(draft, text, extra, chat, rooms::kMe, QStringLiteral("@leader:h"));
    QCOMPARE(text, QStringLiteral("* 看一下"));
    // The removed mention is cleared in the new content and nobody new is mentioned.
    const JSONObject* content = extra.value("m.new_content").object();
    QVERIFY(content);
    QCOMPARE(content->value("body"), JSONValue("看一下"));
    QCOMPARE(content->value("m.mentions"), JSONValue(mentions({})));
    QCOMPARE(extra.value("m.mentions"), JSONValue(mentions({})));
    QCOMPARE(extra.value("m.relates_to").object()->value("rel_type"), JSONValue("m.replace"));
    QVERIFY(!extra.contains("stale"));

    // An edit of a message without mentions, mentioning nobody, writes no mentions at all.
    const ChatRoom plain = group({said("$sent", rooms::kMe, "原文")});
    QString again = QStringLiteral("新文");
    JSONObject none;
    Mentions::address(draft, again, none, plain, rooms::kMe, std::nullopt);
    QVERIFY(!none.contains("m.mentions"));
    QVERIFY(!none.value("m.new_content").object()->contains("m.mentions"));
}

void MentionsTests::beginningAnEditKeepsMembersOnlyInMentions() {
    const ChatRoom chat = group(
        {said("$sent", rooms::kMe, "@wang 请看", {{"m.mentions", mentions({kWang, kLina})}})});
    const ChatMessage sent = chat.messages().first();
    QCOMPARE(Mentions::missing(sent, chat), QStringList{kLina});
    Draft draft;
    draft.setText(QStringLiteral("草稿"));
    draft.reply = QStringLiteral("$other");
    Mentions::beginEditing(draft, sent, chat, rooms::kMe);
    QCOMPARE(draft.text(), QStringLiteral("@wang 请看 ") + kLina);
    QCOMPARE(draft.edit, std::optional<QString>("$sent"));
    QVERIFY(!draft.reply);
    QCOMPARE(draft.beforeEdit->text, QStringLiteral("草稿"));
    QCOMPARE(draft.beforeEdit->reply, std::optional<QString>("$other"));
    // Both members stay addressed, the one only in "m.mentions" by its full id.
    QCOMPARE(draft.targets(), (QStringList{kLina, kWang}));
}

void MentionsTests::mentionedUsersSkipNonStrings() {
    const ChatRoom chat =
        group({said("$sent", rooms::kMe, "你好",
                    {{"m.mentions", JSONObject{{"user_ids", JSONArray{7, kWang}}}}})});
    QCOMPARE(Mentions::missing(chat.messages().first(), chat), QStringList{kWang});
}

QTEST_GUILESS_MAIN(MentionsTests)
