/*
 * Checks the texts and the line order that the read-status functions produce from readers and
 * supplement receipts. Two helpers expand short strings of letters into those lists, so a table
 * row can state a scenario in a few characters. Each test fetches its inputs, calls the function
 * of interest and compares the result with the expected column of the same row. The tests share no
 * state and run without a GUI application.
 */
#include "ReadStatusTests.h"

#include "Chat/ReadStatus.h"

#include <QTest>

namespace {

using Kind = SupplementReceipt::Status::Kind;

//! "r" read, "u" unread, "s" accepted a supplement (and read).
QList<MessageReader> readers(const QString& marks) {
    QList<MessageReader> list;
    // The position makes each id and name distinct: "rru" gives @u0:h and @u1:h as read and @u2:h
    // as unread. Anything but "u" counts as read, which is why "s" sets both flags.
    for (qsizetype at = 0; at < marks.size(); ++at)
        list.append({QStringLiteral("@u%1:h").arg(at), QStringLiteral("U%1").arg(at),
                     marks.at(at) != u'u', std::nullopt, marks.at(at) == u's'});
    return list;
}

//! "a" accepted, "u" unconfirmed, "r" rejected.
QList<SupplementReceipt> receipts(const QString& marks) {
    QList<SupplementReceipt> list;
    for (qsizetype at = 0; at < marks.size(); ++at) {
        // Any letter other than "a" and "u" ends up as rejected.
        const Kind kind = marks.at(at) == u'a'   ? Kind::accepted
                          : marks.at(at) == u'u' ? Kind::unconfirmed
                                                 : Kind::rejected;
        list.append({QStringLiteral("@a%1:h").arg(at), {kind, std::nullopt}, std::nullopt});
    }
    return list;
}

} // namespace

void ReadStatusTests::summaries_data() {
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("single");
    // With no readers both forms fall back to the sent text instead of showing a count of zero.
    QTest::newRow("nobody") << ""
                            << "已发送"
                            << "已发送";
    QTest::newRow("one read") << "r"
                              << "已读 1"
                              << "已读";
    // The group form keeps its count even at zero, while the single form uses a plain word for a
    // lone reader.
    QTest::newRow("one unread") << "u"
                                << "已读 0"
                                << "未读";
    // For a lone reader the accepted supplement replaces the read mark; the group form still
    // counts that member as read.
    QTest::newRow("one took the supplement") << "s"
                                             << "已读 1"
                                             << "已补充到当前轮";
    // With more than one reader the single form needs both counts: two read, one unread.
    QTest::newRow("several") << "rru"
                             << "已读 2"
                             << "已读 2 · 未读 1";
}

void ReadStatusTests::summaries() {
    QFETCH(QString, marks);
    // QTEST fetches the expected column itself, so only the input needs QFETCH.
    QTEST(groupSummary(readers(marks)), "group");
    QTEST(summary(readers(marks)), "single");
}

void ReadStatusTests::supplementSummary_data() {
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("one unconfirmed") << "u"
                                     << "补充待确认";
    QTest::newRow("one accepted") << "a"
                                  << "已补充到当前轮";
    QTest::newRow("one rejected") << "r"
                                  << "补充被拒绝";
    // Accepted is given out of all three receipts; the unconfirmed one shows only in that total.
    QTest::newRow("one of each") << "aur"
                                 << "已接受 1/3 · 已拒绝 1";
    // The rejected part disappears when its count is zero.
    QTest::newRow("none rejected") << "aau"
                                   << "已接受 2/3";
}

void ReadStatusTests::supplementSummary() {
    QFETCH(QString, marks);
    // The leading :: is needed because the plain name would find this test slot instead of the
    // free function. An absent summary is compared as empty text.
    QTEST(::supplementSummary(receipts(marks)).value_or(QString()), "text");
}

void ReadStatusTests::receiptDetail_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");
    QTest::newRow("accepted") << int(Kind::accepted) << ""
                              << "已接受补充";
    QTest::newRow("unconfirmed") << int(Kind::unconfirmed) << ""
                                 << "暂无补充回执";
    QTest::newRow("rejected") << int(Kind::rejected) << ""
                              << "补充被拒绝";
    QTest::newRow("run ended") << int(Kind::rejected) << "run_ended"
                               << "补充被拒绝 · 本轮已结束";
    QTest::newRow("run ending") << int(Kind::rejected) << "run_ending"
                                << "补充被拒绝 · 本轮正在结束";
    QTest::newRow("runtime") << int(Kind::rejected) << "native_control_rejected"
                             << "运行时拒绝了补充";
    // A reason without a text of its own falls back to the plain rejection, and the raw code is
    // not shown.
    QTest::newRow("other") << int(Kind::rejected) << "busy"
                           << "补充被拒绝";
}

void ReadStatusTests::receiptDetail() {
    QFETCH(int, kind);
    QFETCH(QString, reason);
    // An empty reason column stands for no reason at all, so it becomes nullopt here.
    SupplementReceipt receipt{QStringLiteral("@a:h"),
                              {Kind(kind), reason.isEmpty() ? std::nullopt : std::optional(reason)},
                              std::nullopt};
    QTEST(::receiptDetail(receipt), "text");
}

void ReadStatusTests::linesListEachMemberOnce_data() {
    QTest::addColumn<bool>("group");
    QTest::addColumn<QStringList>("order");
    // Two readers and two receipts give three lines, because @agent:h is in both lists. The group
    // order takes readers first, read before unread, then members known only by a receipt; the
    // other order takes receipts first, then the reader left over.
    QTest::newRow("group: readers first") << true << QStringList{"@agent:h", "@late:h", "@only:h"};
    QTest::newRow("receipts first") << false << QStringList{"@agent:h", "@only:h", "@late:h"};
}

void ReadStatusTests::linesListEachMemberOnce() {
    QFETCH(bool, group);
    // The agent both read and answered the supplement; an unread reader sorts after it.
    const QList<MessageReader> list{{"@late:h", "Late", false, std::nullopt, false},
                                    {"@agent:h", "Agent", true, std::nullopt, false}};
    const QList<SupplementReceipt> answers{{"@agent:h", {Kind::accepted, {}}, std::nullopt},
                                           {"@only:h", {Kind::unconfirmed, {}}, std::nullopt}};
    const QList<ReadStatusLine> lines = readStatusLines(list, answers, group, {});
    QStringList order;
    for (const ReadStatusLine& line : lines)
        order << line.id;
    QTEST(order, "order");
    // @agent:h leads in both orders, so these checks hold for either row: its one line joins the
    // read mark from the reader with the detail from the receipt.
    QCOMPARE(lines.first().mark, QStringLiteral("已读"));
    QCOMPARE(lines.first().detail, QStringLiteral("已接受补充"));
    QVERIFY(lines.first().detailAccepted);
    // A member known by id only shows no second id line.
    const auto only = std::find_if(lines.begin(), lines.end(),
                                   [](const ReadStatusLine& line) { return line.id == "@only:h"; });
    // The order check above returns on failure, so @only:h is sure to be found here. It has a
    // receipt but no reader entry, hence no display name and no read mark.
    QCOMPARE(only->name, QStringLiteral("@only:h"));
    QVERIFY(only->userLine.isEmpty());
    QVERIFY(only->mark.isEmpty());
}

QTEST_GUILESS_MAIN(ReadStatusTests)
