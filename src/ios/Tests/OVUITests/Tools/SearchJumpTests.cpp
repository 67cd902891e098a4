#include "SearchJumpTests.h"

#include "Chat/ChatViewModel.h"
#include "Support/RunSupport.h"
#include "Tools/RoomSearch.h"
#include "Tools/RoomSearchViewModel.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kRun = u"$run"_s;

//! A run with a thinking block and a search tool call; its text names both.
MatrixEvent run() {
    MatrixEvent event =
        runs::runEvent(kRun, uR"([{"type":"thinking","content":3,"text":"read the output"},
                                  {"type":"tool_call","tool_call_id":"c1","tool_name":"Grep",
                                   "status":"succeeded"}])"_s);
    event.content.insert("body", u"正文：Grep 的 output"_s);
    return event;
}

//! A chat screen of a room holding the run, with the search panel over it.
struct Searched {
    runs::RunStore store;
    ChatViewModel chat;
    RoomSearchViewModel search;

    explicit Searched(bool largeText, const QList<MatrixEvent>& events = {run()}) : store(events) {
        store->setPath({Route::room({runs::kRoom, u"讨论"_s, {}, {}, {}, false})});
        // A read-only room opens and searches without asking the homeserver.
        store->setReadOnly({runs::kRoom});
        chat.setStore(store.store.get());
        chat.setPathIndex(0);
        search.setStore(store.store.get());
        search.setChat(&chat);
        search.setProperty("largeText", largeText);
    }
    QString searchStep() {
        for (const TimelineRow& row : chat.timeline()->rows())
            if (row.messageID == kRun)
                return row.searchStep;
        return u"(no row)"_s;
    }
    ChatMessage message() const {
        return store->matrix().rooms.value(runs::kRoom, ChatRoom(QString())).timeline().last();
    }
};

} // namespace

void SearchJumpTests::pickedStepIsOutlinedAfterTheJump_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("largeText");
    //! "tool", "thinking" or empty: the step the row hands its run views.
    QTest::addColumn<QString>("outlined");
    QTest::addColumn<bool>("toolJump");
    QTest::newRow("tool step") << u"grep"_s << false << u"tool"_s << true;
    QTest::newRow("thinking step opens in place") << u"output"_s << false << u"thinking"_s << false;
    QTest::newRow("thinking step at large text") << u"output"_s << true << u"thinking"_s << true;
    QTest::newRow("body only") << u"正文"_s << false << QString() << false;
}

void SearchJumpTests::pickedStepIsOutlinedAfterTheJump() {
    QFETCH(QString, term);
    QFETCH(bool, largeText);
    QFETCH(QString, outlined);
    QFETCH(bool, toolJump);
    Searched s(largeText);
    s.search.setText(term);
    QCOMPARE(s.search.matches().size(), 1);
    s.search.select(kRun);
    QCOMPARE(s.chat.searchTarget(), std::optional(kRun));
    // No row shows the step before the timeline stands on its message.
    QCOMPARE(s.searchStep(), QString());
    QTRY_VERIFY(!s.chat.searchTarget());
    QCOMPARE(s.chat.highlighted(), std::optional(kRun));
    const std::optional<RunProcess::Step> step = matchingStep(s.message(), term);
    if (outlined.isEmpty()) {
        QVERIFY(!step);
        QCOMPARE(s.searchStep(), QString());
    } else {
        QVERIFY(step);
        QCOMPARE(step->thinking(), outlined == u"thinking");
        if (outlined == u"tool")
            QCOMPARE(step->id, u"call:c1"_s);
        QCOMPARE(s.searchStep(), step->id);
    }
    QCOMPARE(s.chat.toolJumpPending(), toolJump);
    // The laid-out step finishes the jump once.
    QCOMPARE(s.chat.takeToolJump(), toolJump);
    QVERIFY(!s.chat.takeToolJump());
}

void SearchJumpTests::aNewSearchForgetsTheRevealedStep() {
    Searched s(false);
    s.chat.setVisible(true);
    QTRY_VERIFY(s.chat.ready());
    s.search.setText(u"grep"_s);
    s.search.select(kRun);
    QTRY_VERIFY(!s.chat.searchTarget());
    QCOMPARE(s.searchStep(), u"call:c1"_s);
    QVERIFY(s.chat.searchEnabled());
    s.chat.setSearching(true);
    QVERIFY(s.chat.searching());
    QCOMPARE(s.searchStep(), QString());
    QVERIFY(!s.chat.toolJumpPending());
}

void SearchJumpTests::anchoredContentY_data() {
    QTest::addColumn<double>("itemY");
    QTest::addColumn<double>("itemHeight");
    QTest::addColumn<double>("originY");
    QTest::addColumn<double>("contentHeight");
    QTest::addColumn<double>("contentY");
    // A viewport of 500 points and the step's point 30 % down at 30 % of the viewport.
    QTest::newRow("middle of a long list") << 1000.0 << 40.0 << 0.0 << 3000.0 << 862.0;
    QTest::newRow("near the top stops at the start") << 20.0 << 40.0 << 0.0 << 3000.0 << 0.0;
    QTest::newRow("near the end stops at the end") << 2980.0 << 20.0 << 0.0 << 3000.0 << 2500.0;
    QTest::newRow("list grown upwards") << -1500.0 << 40.0 << -2000.0 << 3000.0 << -1638.0;
    QTest::newRow("shorter than the viewport") << 100.0 << 40.0 << -300.0 << 300.0 << -300.0;
}

void SearchJumpTests::anchoredContentY() {
    QFETCH(double, itemY);
    QFETCH(double, itemHeight);
    QFETCH(double, originY);
    QFETCH(double, contentHeight);
    QFETCH(double, contentY);
    QCOMPARE(ChatViewModel::anchoredContentY(itemY, itemHeight, 500, originY, contentHeight, 0.3),
             contentY);
}

// A hit in a formatted message is excerpted from what the bubble shows, not from its markup.
void SearchJumpTests::anExcerptReadsThePlainText() {
    MatrixEvent formatted = runs::runEvent(u"$text"_s, u"[]"_s);
    formatted.content = {{"msgtype", "m.text"},
                         {"body", u"请看 **登录页** 的 [查看任务](#w/T-102)"_s}};
    Searched s(false, {formatted});
    s.search.setText(u"登录页"_s);
    QCOMPARE(s.search.matches().size(), 1);
    const RoomSearchHit row = s.search.rows().value(0);
    QCOMPARE(row.before, u"请看 "_s);
    QCOMPARE(row.match, u"登录页"_s);
    QCOMPARE(row.after, u" 的 查看任务"_s);
}

QTEST_MAIN(SearchJumpTests)
