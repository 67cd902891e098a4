/*
 * Tests how context usage is asked for, polled and presented for the agents of a chat. A Harness
 * builds a ContextControl whose requests go to the coroutine answer(), which records them and
 * replies from a script, and whose waiting goes to a fake clock that records the requested sleeps.
 * Tests queue replies first, then trigger a request, a refresh or a panel opening, and wait until
 * the agent's task has ended before looking at the values. States that would poll on are ended
 * with stop(). The meter's choice of agents and colours is checked through static functions
 * without a Harness.
 */
#include "ContextControlTests.h"

#include "Conversation/Execution.h"
#include "Support/StoreSupport.h"
#include "Tools/ContextControl.h"
#include "Tools/ContextMeterViewModel.h"

#include <QCoroTimer>
#include <QtTest>

#include <deque>
#include <memory>

using namespace Qt::StringLiterals;
using Action = ContextControl::Action;

namespace {

// The defaults describe a half-full window, so tests about the status alone need not give figures.
ChatContextUsage usage(const QString& status, std::optional<qint64> used = 50,
                       std::optional<qint64> window = 100, std::optional<bool> readOnly = {}) {
    return {status, used, window, readOnly};
}

//! The controller's scripted answers, one per request; an empty reply is a failure.
struct Script {
    std::deque<std::optional<ChatContextUsage>> replies;
    std::optional<ChatContextUsage> fallback;
    QList<std::optional<ContextAction>> actions;
    QStringList agents;
};

// The parameters are taken by value because the coroutine outlives the call that starts it. The
// shared pointer keeps the script alive just as long.
QCoro::Task<ChatContextUsage> answer(std::shared_ptr<Script> script, QString agent,
                                     std::optional<ContextAction> action, std::stop_token stop) {
    // A QCoro task runs at once up to its first suspension. The request is therefore recorded and
    // its reply taken from the queue during the call, even if the task is cancelled before the
    // reply is delivered.
    script->agents.append(agent);
    script->actions.append(action);
    std::optional<ChatContextUsage> reply = script->fallback;
    if (!script->replies.empty()) {
        reply = script->replies.front();
        script->replies.pop_front();
    }
    // Gives control back to the event loop, so a reply does not arrive inside the call that asked
    // for it. Tests can thus look at the state in between.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // A cancelled request ends with an exception just like a refused one. The control has to tell
    // the two apart.
    if (stop.stop_requested())
        throw std::runtime_error("cancelled");
    if (!reply)
        throw std::runtime_error("refused");
    co_return *reply;
}

struct Harness {
    // Shared with the request callback, so a reply still under way can reach the script.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    FakeClock clock;
    int changes = 0;
    // Declared last and so destroyed first, while the clock and the counter that its callback uses
    // still exist.
    std::unique_ptr<ContextControl> control;

    explicit Harness(QStringList ids = {u"@a:x"_s},
                     QMap<QString, QString> members = {{u"@a:x"_s, u"甲"_s}}) {
        control = std::make_unique<ContextControl>(
            ids, members, ids.size() > 1,
            [s = script](QString agent, std::optional<ContextAction> action, std::stop_token stop) {
                return answer(s, std::move(agent), action, std::move(stop));
            },
            clock, [this] { ++changes; });
    }
    void settle(const QString& id = u"@a:x"_s) {
        // Returns as soon as the agent's task has ended. The limit of 20 seconds replaces the
        // default of five.
        QTRY_VERIFY_WITH_TIMEOUT(!control->running(id), 20000);
    }
};

ChatRoom roomWith(QMap<QString, QString> members, bool encrypted = false) {
    ChatRoom room(u"!r:x"_s);
    room.members = std::move(members);
    room.encrypted = encrypted;
    return room;
}

} // namespace

void ContextControlTests::meterAgents_data() {
    QTest::addColumn<QStringList>("agents");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QStringList>("expected");
    const QString me = u"@me:x"_s;
    // Only agents that are also members count: c is known but not in the room. The result is
    // sorted, whatever the order of the input.
    QTest::newRow("sorted agents among members")
        << QStringList{u"@b:x"_s, u"@a:x"_s, u"@c:x"_s} << QStringList{me, u"@b:x"_s, u"@a:x"_s}
        << false << QStringList{u"@a:x"_s, u"@b:x"_s};
    QTest::newRow("no known agent")
        << QStringList{u"@c:x"_s} << QStringList{me, u"@b:x"_s} << false << QStringList{};
    // The person is left out even when listed as an agent, so no meter remains.
    QTest::newRow("agent is the person")
        << QStringList{me} << QStringList{me} << false << QStringList{};
    // An encrypted room has no meter, although the agent and the person are both members.
    QTest::newRow("encrypted") << QStringList{u"@a:x"_s} << QStringList{me, u"@a:x"_s} << true
                               << QStringList{};
    // The agent alone would qualify, but the person has to be a member as well.
    QTest::newRow("person not yet a member")
        << QStringList{u"@a:x"_s} << QStringList{u"@a:x"_s} << false << QStringList{};
}

void ContextControlTests::meterAgents() {
    QFETCH(QStringList, agents);
    QFETCH(QStringList, members);
    QFETCH(bool, encrypted);
    QFETCH(QStringList, expected);
    QMap<QString, QString> map;
    for (const QString& member : members)
        map.insert(member, member.mid(1, 1));
    const QSet<QString> known(agents.begin(), agents.end());
    QCOMPARE(ContextMeterViewModel::meterAgents(known, roomWith(map, encrypted), u"@me:x"_s),
             expected);
}

void ContextControlTests::bandColours_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<QString>("colour");
    QTest::newRow("green below half") << u"ready"_s << qint64(49) << u"#33825e"_s;
    // The bounds belong to the upper band: 0.5 is already yellow while 0.49 is still green. The
    // same holds at 0.65 and 0.8.
    QTest::newRow("half is yellow") << u"ready"_s << qint64(50) << u"#d6ad05"_s;
    QTest::newRow("0.65 is orange") << u"ready"_s << qint64(65) << u"#e87d17"_s;
    QTest::newRow("0.8 is red") << u"ready"_s << qint64(80) << u"#d43d3d"_s;
    QTest::newRow("over the window is red") << u"ready"_s << qint64(130) << u"#d43d3d"_s;
    // The figures would give a fraction of one half, but this status does not use them.
    QTest::newRow("unsupported has none") << u"unsupported"_s << qint64(50) << QString();
}

void ContextControlTests::bandColours() {
    QFETCH(QString, status);
    QFETCH(qint64, used);
    QFETCH(QString, colour);
    const auto tint = ContextMeterViewModel::bandColor(usage(status, used, 100));
    QCOMPARE(tint ? tint->name() : QString(), colour);
    // Before the first answer there is no usage, and so no colour.
    QVERIFY(!ContextMeterViewModel::bandColor(std::nullopt));
}

void ContextControlTests::orderAndNames() {
    const QStringList ids{u"@a:x"_s, u"@b:x"_s, u"@c:x"_s, u"@d:x"_s};
    Harness h(ids, {{u"@a:x"_s, u"同名"_s},
                    {u"@b:x"_s, u"同名"_s},
                    {u"@c:x"_s, QString()},
                    {u"@d:x"_s, u"丁"_s}});
    // A refresh asks the agents in the order of their ids, so a gets 40 %, b the unsupported
    // status, c 90 % and d the failure. The figures of b are the default 50 of 100 and must still
    // not rank it between the others.
    h.script->replies = {usage(u"ready"_s, 40), usage(u"unsupported"_s), usage(u"ready"_s, 90),
                         std::nullopt};
    h.control->refresh();
    for (const QString& id : ids)
        h.settle(id);
    // 90 % before 40 %; no fraction and no usage come last, in id order.
    QCOMPARE(h.control->ordered(), (QStringList{u"@c:x"_s, u"@a:x"_s, u"@b:x"_s, u"@d:x"_s}));
    // Two agents share a name, so the id is shown to tell them apart. An empty name, as for c,
    // falls back to the id too, while the unique name of d is kept.
    QCOMPARE(h.control->name(u"@a:x"_s), u"@a:x"_s);
    QCOMPARE(h.control->name(u"@c:x"_s), u"@c:x"_s);
    QCOMPARE(h.control->name(u"@d:x"_s), u"丁"_s);
    QCOMPARE(h.control->action(u"@d:x"_s).text, u"请求失败，重试"_s);
}

void ContextControlTests::hintNamesTheFullestAgentInGroups() {
    Harness single;
    QCOMPARE(single.control->hint(), u"上下文用量暂不可用"_s);
    // Figures are shortened in thousands: 64000 becomes 64K.
    single.script->replies = {usage(u"ready"_s, 64000, 128000)};
    single.control->refresh();
    single.settle();
    QCOMPARE(single.control->hint(), u"上下文用量 64K / 128K · 50%"_s);

    Harness pair({u"@a:x"_s, u"@b:x"_s}, {{u"@a:x"_s, u"甲"_s}, {u"@b:x"_s, u"乙"_s}});
    // The first reply goes to a and the second to b. With 70 % against 10 % the hint speaks for b
    // and starts with its name, which the hint of a single agent does not have.
    pair.script->replies = {usage(u"ready"_s, 10), usage(u"ready"_s, 70)};
    pair.control->refresh();
    pair.settle(u"@a:x"_s);
    pair.settle(u"@b:x"_s);
    QVERIFY(pair.control->group());
    QVERIFY(pair.control->hint().startsWith(u"乙 · 上下文用量 "_s));
}

void ContextControlTests::actionCell_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("figures");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("tap");
    const auto k = [](Action::Kind kind) { return int(kind); };
    // Queued stays visible to a read-only viewer, but as a label without the button that cancels
    // it.
    QTest::newRow("queued read-only") << u"queued"_s << true << true << k(Action::Kind::Label)
                                      << u"已排队"_s << QString() << QString();
    QTest::newRow("queued") << u"queued"_s << true << false << k(Action::Kind::Button)
                            << u"取消排队"_s << QString() << u"cancel"_s;
    QTest::newRow("compacting") << u"compacting"_s << true << false << k(Action::Kind::Label)
                                << u"优化中…"_s << QString() << QString();
    // A busy agent can still be asked to optimise. Only the tooltip changes, saying that the
    // request will be queued.
    QTest::newRow("busy") << u"busy"_s << true << false << k(Action::Kind::Optimize) << u"优化"_s
                          << u"排队优化"_s << u"optimize"_s;
    QTest::newRow("failed") << u"failed"_s << true << false << k(Action::Kind::Optimize)
                            << u"重试"_s << u"重试优化"_s << u"optimize"_s;
    QTest::newRow("ready") << u"ready"_s << true << false << k(Action::Kind::Optimize) << u"优化"_s
                           << u"优化上下文"_s << u"optimize"_s;
    QTest::newRow("unsupported") << u"unsupported"_s << true << false << k(Action::Kind::Label)
                                 << u"不支持优化"_s << QString() << QString();
    QTest::newRow("unavailable without figures")
        << u"unavailable"_s << false << false << k(Action::Kind::Label) << u"暂无用量"_s
        << QString() << QString();
    // Without the right to write, a status that would offer the optimisation shows a label with no
    // tap.
    QTest::newRow("ready read-only") << u"ready"_s << true << true << k(Action::Kind::Label)
                                     << u"只读"_s << QString() << QString();
    // An unknown status is judged by its figures: with them the cell stays empty, without them it
    // offers a retry.
    QTest::newRow("unknown status with figures")
        << u"strange"_s << true << false << k(Action::Kind::None) << QString() << QString()
        << QString();
    QTest::newRow("unknown status without figures")
        << u"strange"_s << false << false << k(Action::Kind::Button) << u"暂不可用，重试"_s
        << QString() << u"retry"_s;
}

void ContextControlTests::actionCell() {
    QFETCH(QString, status);
    QFETCH(bool, figures);
    QFETCH(bool, readOnly);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, tooltip);
    QFETCH(QString, tap);
    Harness h;
    // With neither a usage nor a failure recorded, the cell shows progress, even before any
    // request was made.
    QCOMPARE(int(h.control->action(u"@a:x"_s).kind), int(Action::Kind::Progress));
    // Leaving out the used amount is enough to count as having no figures, as the window stays at
    // 100. Read-only is either true or not given, never false.
    h.script->fallback = usage(status, figures ? std::optional<qint64>(50) : std::nullopt, 100,
                               readOnly ? std::optional<bool>(true) : std::nullopt);
    h.control->request(u"@a:x"_s, std::nullopt, false);
    // Queued and compacting answers poll on: stop the task once the reply is in.
    QTRY_VERIFY(h.control->values().contains(u"@a:x"_s));
    // Stopping keeps the usage already received, which the cell is then built from.
    h.control->stop();
    const Action action = h.control->action(u"@a:x"_s);
    QCOMPARE(int(action.kind), kind);
    QCOMPARE(action.text, text);
    QCOMPARE(action.tooltip, tooltip);
    QCOMPARE(action.tap, tap);
    if (kind == int(Action::Kind::Optimize))
        QCOMPARE(action.accessible, u"甲 · "_s + tooltip);
}

void ContextControlTests::footerPrefersTheRunningCompaction() {
    Harness h({u"@a:x"_s, u"@b:x"_s}, {});
    // Both agents keep polling; the clock stops them once the state to look at is reached.
    std::function<bool()> reached = [&] { return h.control->values().size() == 2; };
    h.clock.onSleep = [&] {
        if (reached())
            h.control->stop();
    };
    // Serves the polls that follow the scripted replies, so neither agent's task can fail for lack
    // of an answer before it is stopped.
    h.script->fallback = usage(u"queued"_s);
    // With a queued and b compacting, the running compaction decides the footer: it shows the
    // estimate without the note about waiting for the turn to end.
    h.script->replies = {usage(u"queued"_s), usage(u"compacting"_s)};
    h.control->refresh();
    QTRY_VERIFY(reached() && !h.control->running(u"@a:x"_s));
    QCOMPARE(h.control->footer(), ContextControl::estimate());
    // The values of the first half are still there, so their number no longer tells when the new
    // replies are in. The change of b to ready does.
    reached = [&] { return h.control->values().value(u"@b:x"_s).status == u"ready"_s; };
    h.script->replies = {usage(u"queued"_s), usage(u"ready"_s)};
    h.control->refresh();
    QTRY_VERIFY(reached() && !h.control->running(u"@a:x"_s));
    QCOMPARE(h.control->footer(), u"本轮结束后开始。"_s + ContextControl::estimate());
}

void ContextControlTests::polling_data() {
    QTest::addColumn<int>("action"); // -1 none, 0 compact, 1 cancel
    QTest::addColumn<bool>("afterReply");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QList<qint64>>("sleeps");
    QTest::addColumn<bool>("completed");
    // The wait depends on the last status: 5000 ms after queued and 2000 ms after compacting.
    // Ready ends the polling, so four replies have three sleeps between them.
    QTest::newRow("compaction queued, compacting, ready")
        << 0 << false << QStringList{u"queued"_s, u"queued"_s, u"compacting"_s, u"ready"_s}
        << QList<qint64>{5000, 5000, 2000} << true;
    // Reaching ready after a cancel is no success of the optimisation, although the agent was seen
    // compacting.
    QTest::newRow("cancelled compaction is not marked")
        << 1 << false << QStringList{u"compacting"_s, u"ready"_s} << QList<qint64>{2000} << false;
    // Right after a turn the figures may not be there yet. One retry follows after 1000 ms, and
    // the second unavailable is accepted.
    QTest::newRow("ended turn retries unavailable once")
        << -1 << true << QStringList{u"unavailable"_s, u"unavailable"_s} << QList<qint64>{1000}
        << false;
    QTest::newRow("plain refresh takes unavailable as it is")
        << -1 << false << QStringList{u"unavailable"_s} << QList<qint64>{} << false;
    // The compaction was sent, but neither queued nor compacting was seen before ready, so nothing
    // is marked as optimised.
    QTest::newRow("ready at once")
        << 0 << false << QStringList{u"ready"_s} << QList<qint64>{} << false;
}

void ContextControlTests::polling() {
    QFETCH(int, action);
    QFETCH(bool, afterReply);
    QFETCH(QStringList, statuses);
    QFETCH(QList<qint64>, sleeps);
    QFETCH(bool, completed);
    Harness h;
    for (const QString& status : statuses)
        h.script->replies.push_back(usage(status));
    const std::optional<ContextAction> sent =
        action < 0 ? std::nullopt
                   : std::optional<ContextAction>(action == 0 ? ContextAction::Compact
                                                              : ContextAction::Cancel);
    h.control->request(u"@a:x"_s, sent, afterReply);
    // The mark is set within the call, before any reply, and only for requests that carry an
    // action.
    QCOMPARE(h.control->writing().contains(u"@a:x"_s), sent.has_value());
    h.settle();
    QCOMPARE(h.clock.sleeps, sleeps);
    // One request per status shows that the polling ended with the last one and did not run into
    // the empty script.
    QCOMPARE(h.script->actions.size(), statuses.size());
    QCOMPARE(h.script->actions.first(), sent);
    // Only the first request carries the action. A poll that repeated it would start another
    // compaction or cancel.
    for (qsizetype i = 1; i < h.script->actions.size(); ++i)
        QCOMPARE(h.script->actions.at(i), std::nullopt);
    QCOMPARE(h.control->completed().contains(u"@a:x"_s), completed);
    QVERIFY(h.control->writing().isEmpty());
    QCOMPARE(h.control->values().value(u"@a:x"_s).status, statuses.last());
    if (completed)
        QCOMPARE(h.control->statusLine(u"@a:x"_s), u"已优化"_s);
}

void ContextControlTests::pollingStopsAfterSixtyPolls() {
    Harness h;
    h.script->fallback = usage(u"compacting"_s);
    h.control->request(u"@a:x"_s, ContextAction::Compact, false);
    h.settle();
    // The first request and 60 polls. The script would go on answering compacting for ever, so the
    // limit alone ends the task.
    QCOMPARE(h.script->actions.size(), 61);
    QCOMPARE(h.clock.sleeps.size(), 60);
    // Giving up leaves the last known status in place and does not count as a failure.
    QCOMPARE(h.control->action(u"@a:x"_s).text, u"优化中…"_s);
}

void ContextControlTests::failureDropsTheUsageAndTheConfirmation() {
    Harness h;
    h.script->replies = {usage(u"ready"_s), std::nullopt};
    // Opening the panel asks for the usage and takes the first reply. The failure is left for the
    // request below.
    h.control->openPanel();
    h.settle();
    // Choosing a target opens the confirmation, which must not outlast the usage it was based on.
    h.control->setTarget(u"@a:x"_s);
    QVERIFY(h.control->confirming());
    h.control->request(u"@a:x"_s, std::nullopt, false);
    h.settle();
    QVERIFY(!h.control->target());
    QVERIFY(!h.control->confirming());
    QVERIFY(!h.control->values().contains(u"@a:x"_s));
    QVERIFY(h.control->failures().contains(u"@a:x"_s));
    QCOMPARE(h.control->action(u"@a:x"_s).tap, u"retry"_s);
    // The next request clears the mark.
    h.script->replies = {usage(u"ready"_s)};
    h.control->request(u"@a:x"_s, std::nullopt, false);
    // Checked before settling: the mark goes when the request starts, not when its reply arrives.
    QVERIFY(!h.control->failures().contains(u"@a:x"_s));
    h.settle();
    QCOMPARE(h.control->values().value(u"@a:x"_s).status, u"ready"_s);
}

void ContextControlTests::actionInFlightIsNeverInterrupted() {
    Harness h;
    h.script->replies = {usage(u"ready"_s)};
    h.control->request(u"@a:x"_s, ContextAction::Compact, false);
    // None of these three calls may replace or add to the request under way, since cancelling it
    // could lose the outcome of an action already sent. The script holds just one reply, so a
    // second request would also fail.
    h.control->refresh();
    h.control->openPanel();
    h.control->request(u"@a:x"_s, std::nullopt, false);
    h.settle();
    QCOMPARE(h.script->actions.size(), 1);
    QCOMPARE(h.script->actions.first(), std::optional<ContextAction>(ContextAction::Compact));
}

void ContextControlTests::backgroundStopsAndForegroundAsksAgain() {
    Harness h;
    h.script->fallback = usage(u"queued"_s);
    h.control->openPanel();
    // The first sleep shows that a reply has landed and the agent is being polled, so there is a
    // running task to stop.
    QTRY_VERIFY(!h.clock.sleeps.isEmpty());
    h.control->setActive(false);
    QVERIFY(!h.control->opened());
    QVERIFY(!h.control->running(u"@a:x"_s));
    // Read after the stop, because the number of polls up to then is not fixed.
    const qsizetype asked = h.script->actions.size();
    // While inactive, neither a refresh nor a direct request reaches the agent. The last usage
    // stays on show.
    h.control->refresh();
    h.control->request(u"@a:x"_s, std::nullopt, false);
    QCOMPARE(h.script->actions.size(), asked);
    QCOMPARE(h.control->values().value(u"@a:x"_s).status, u"queued"_s);
    // Ready ends the task after one reply, so returning to the foreground accounts for exactly one
    // more request.
    h.script->fallback = usage(u"ready"_s);
    h.control->setActive(true);
    h.settle();
    QCOMPARE(h.script->actions.size(), asked + 1);
}

void ContextControlTests::turnsAskOnlyWhenAnAgentStartsOrStops() {
    Harness h({u"@a:x"_s, u"@b:x"_s}, {});
    h.script->fallback = usage(u"ready"_s);
    Execution a;
    a.agent = u"@a:x"_s;
    a.status = u"running"_s;
    Execution changedA = a;
    changedA.status = u"stopping"_s;
    // The agent is in both lists and only its status differs, so its turn neither began nor ended.
    h.control->runsChanged({a}, {changedA});
    QVERIFY(h.script->agents.isEmpty());
    // A run that appears asks about its agent alone, and b is left out. The same goes for a run
    // that disappears, below.
    h.control->runsChanged({}, {a});
    h.settle(u"@a:x"_s);
    QCOMPARE(h.script->agents, QStringList{u"@a:x"_s});
    h.control->runsChanged({a}, {});
    h.settle(u"@a:x"_s);
    QCOMPARE(h.script->agents, (QStringList{u"@a:x"_s, u"@a:x"_s}));
    // Equal lists are a plain refresh of every agent.
    h.control->runsChanged({a}, {a});
    h.settle(u"@a:x"_s);
    h.settle(u"@b:x"_s);
    // Two single requests for a, then one for each of the two agents.
    QCOMPARE(h.script->agents.size(), 4);
}

void ContextControlTests::replacedTaskWritesNothing() {
    Harness h;
    // Each reply is taken when its request starts: the first request gets failed and its
    // replacement gets ready. A request without an action may be replaced like this, unlike one
    // that carries an action.
    h.script->replies = {usage(u"failed"_s), usage(u"ready"_s)};
    h.control->request(u"@a:x"_s, std::nullopt, false);
    h.control->request(u"@a:x"_s, std::nullopt, false);
    h.settle();
    // The first answer arrived for a cancelled task: only the second one lands.
    QCOMPARE(h.control->values().value(u"@a:x"_s).status, u"ready"_s);
    // The cancelled request ends with an exception, which must not be recorded as a failure of the
    // agent.
    QVERIFY(h.control->failures().isEmpty());
}

QTEST_GUILESS_MAIN(ContextControlTests)
