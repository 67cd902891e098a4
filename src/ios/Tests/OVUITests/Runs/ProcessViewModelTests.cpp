/*
 * Tests the foldable process panel of a run: a ProcessViewModel reads a run message from the store
 * and turns its blocks into header texts and rows. A test puts events into a RunStore, builds the
 * model with view() and reads the result. Which panels, groups and rows are open is kept in a
 * RunViewState outside the model, so a second model continues where the first stopped. Waits
 * depend on the store's settable clock together with a real timer, and tests of them have to move
 * the clock themselves.
 */
#include "ProcessViewModelTests.h"

#include "Runs/ProcessViewModel.h"
#include "Support/RunSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace runs;

namespace {

// The two times are 200 ms apart, which the row shows as 0.2s.
const QString kRead =
    uR"({"type":"tool_call","tool_call_id":"r","tool_name":"read_file","status":"succeeded","arguments":{"path":"a.md"},"started_at":1000,"finished_at":1200})"_s;
const QString kFailed =
    uR"({"type":"tool_call","tool_call_id":"f","tool_name":"bash","status":"failed","arguments":{"command":"make"}})"_s;
const QString kRunning =
    uR"({"type":"tool_call","tool_call_id":"g","tool_name":"grep","status":"running"})"_s;
const QString kThinking = uR"({"type":"thinking","content":"先读文件"})"_s;
// The agent id a1 in the result is what ties this call to the group child-a1.
const QString kSpawn =
    uR"({"type":"tool_call","tool_call_id":"s","tool_name":"spawn_agent","status":"succeeded","result":{"agents":[{"id":"a1","name":"小蓝","task":"查资料","status":"running"}]}})"_s;

QString blocks(const QStringList& items) {
    return u"["_s + items.join(u',') + u"]"_s;
}

//! A view model over segment 0 of "$run", complete as QML would leave it.
std::unique_ptr<ProcessViewModel> view(AppStore* store, RunViewState* state,
                                       const QString& search = {}) {
    // Store and state are handed over as raw pointers; callers declare both before the model so
    // that they outlive it.
    auto model = std::make_unique<ProcessViewModel>();
    model->setStore(store);
    model->setRoomID(kRoom);
    model->setEventID(u"$run"_s);
    model->setSegment(0);
    model->setState(state);
    model->setSearchSummary(search);
    // Comes after the setters, as in QML, where completion follows the initial property values.
    model->componentComplete();
    return model;
}

QStringList rowKeys(const ProcessRowModel& rows) {
    QStringList keys;
    // Marks are added to the key in a fixed order: a call inside an open group reads "step:call:s
    // nested", and a row that carries a thinking text ends in " narrated".
    for (const ProcessRow& row : rows.rows())
        keys.append(row.key + (row.nested ? u" nested"_s : QString()) +
                    (row.narrationTitle.isEmpty() ? QString() : u" narrated"_s));
    return keys;
}

} // namespace

void ProcessViewModelTests::headerMarks_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("checkmark");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<bool>("failureMark");
    QTest::addColumn<QString>("countsColor");
    QTest::addColumn<QString>("label");
    const QString end = uR"({"type":"end","kind":"%1"})"_s;
    // The same call appears twice under one tool_call_id and is counted once: 1 step, 1 tool call.
    QTest::newRow("completed") << blocks({kRead, kRead, end.arg(u"completed"_s)}) << false << true
                               << "" << false << "muted"
                               << "执行过程，1 步 · 1 次工具，读取文件，执行完成";
    // A failed call does not undo the completed run: the checkmark and the failure mark are both
    // set, and the label ends with the number of failures.
    QTest::newRow("completed with a failed call")
        << blocks({kRead, kFailed, end.arg(u"completed"_s)}) << false << true << "" << true
        << "muted"
        << "执行过程，2 步 · 2 次工具，运行命令，执行完成，1 次调用失败";
    // No end block is present, so the running step is what makes the run live.
    QTest::newRow("running step, no status")
        << blocks({kRead, kRunning}) << true << false << "" << false << "running"
        << "执行过程，2 步 · 2 次工具，搜索，执行中";
    // Thinking counts as a step but not as a tool call: 2 steps, 1 call. With no status to report,
    // the label ends by repeating the panel's name.
    QTest::newRow("no status, nothing running")
        << blocks({kThinking, kRead}) << false << false << "" << false << "muted"
        << "执行过程，2 步 · 1 次工具，读取文件，执行过程";
}

void ProcessViewModelTests::headerMarks() {
    QFETCH(QString, content);
    RunStore store({runEvent(u"$run"_s, content)});
    RunViewState state;
    const auto model = view(store.store.get(), &state);
    QTEST(model->live(), "live");
    QTEST(model->checkmark(), "checkmark");
    QTEST(model->statusText(), "statusText");
    QTEST(model->failureMark(), "failureMark");
    QTEST(model->countsColor(), "countsColor");
    QTEST(model->accessibleLabel(), "label");
    // A new panel starts folded, and a folded panel has no rows in its model, not merely hidden
    // ones.
    QCOMPARE(model->chevron(), u"chevron.right"_s);
    QCOMPARE(model->accessibleValue(), u"已折叠"_s);
    QCOMPARE(model->rows()->rowCount(), 0);
}

void ProcessViewModelTests::openStateLivesInTheScreenState() {
    RunStore store({runEvent(u"$run"_s, blocks({kRead, kFailed}))});
    RunViewState state;
    QSignalSpy inspecting(&state, &RunViewState::inspecting);
    {
        const auto model = view(store.store.get(), &state);
        model->toggle();
        QVERIFY(model->expanded());
        QCOMPARE(model->rows()->rowCount(), 2);
        // Opening by hand announces itself once. The restored view and the later closing add
        // nothing, so the count is still 1 at the end.
        QCOMPARE(inspecting.count(), 1);
    }
    // The row scrolled away and its view went; a new view of the same run opens as it was.
    const auto again = view(store.store.get(), &state);
    QVERIFY(again->expanded());
    QCOMPARE(again->rows()->rowCount(), 2);
    again->toggle();
    QVERIFY(!again->expanded());
    QCOMPARE(again->rows()->rowCount(), 0);
    QCOMPARE(inspecting.count(), 1);
}

void ProcessViewModelTests::rowsFollowDisplayStepsAndGroups() {
    // This later call reports on the same agent a1 as kSpawn, so both calls concern one child.
    const QString childRead =
        uR"({"type":"tool_call","tool_call_id":"w","tool_name":"wait_agent","status":"succeeded","result":{"agents":[{"id":"a1","name":"小蓝","status":"completed"}]}})"_s;
    RunStore store({runEvent(u"$run"_s, blocks({kThinking, kRead, kSpawn, kFailed, childRead}))});
    RunViewState state;
    const auto model = view(store.store.get(), &state);
    // Attached before the first toggle, so that it checks the model's signals while rows are
    // inserted, not just the final rows.
    QAbstractItemModelTester tester(model->rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->toggle();
    const QStringList closed = rowKeys(*model->rows());
    // The thinking block gets no row of its own when a call follows: its text becomes the
    // narration of that call, r.
    QCOMPARE(closed.first(), u"step:call:r narrated"_s);
    QVERIFY(closed.contains(u"group:child-a1"_s));
    QVERIFY(closed.contains(u"step:call:f"_s));
    // A closed group shows its header without its calls.
    QVERIFY(!closed.contains(u"step:call:s nested"_s));
    model->toggleGroup(u"child-a1"_s);
    const QStringList open = rowKeys(*model->rows());
    const qsizetype group = open.indexOf(u"group:child-a1"_s);
    QVERIFY(group >= 0);
    // The group's first call comes directly below its header.
    QCOMPARE(open.value(group + 1), u"step:call:s nested"_s);
    // Opening the group inserted rows; the rows already there kept their place.
    QCOMPARE(open.first(), closed.first());

    const ProcessRow& first = model->rows()->rows().first();
    QCOMPARE(first.narrationTitle, u"先读文件"_s);
    QCOMPARE(first.height, 22);
    // The line starts at the narration's mark and runs on through the main line.
    QVERIFY(!first.narrationLineTop);
    QVERIFY(first.lineTop);
    QVERIFY(first.lineBottom);
    QCOMPARE(first.elapsed, u"0.2s"_s);
    // The spoken name joins narration, title, title with argument, state and duration.
    QCOMPARE(first.accessibleName, u"先读文件，读取文件，读取文件 · a.md，成功，0.2s"_s);
}

void ProcessViewModelTests::searchTargetOpensItsTimelineGroupAndThinkingRow() {
    // No call follows this thinking block, so it stays a row of its own and does not become a
    // narration.
    const QString lone = uR"({"type":"thinking","content":"第一行\n第二行"})"_s;
    RunStore store({runEvent(u"$run"_s, blocks({kSpawn, kRead, lone}))});
    RunViewState state;
    QSignalSpy inspecting(&state, &RunViewState::inspecting);
    // The target lies within the child's group, so both the panel and that group have to open to
    // show it.
    const auto model = view(store.store.get(), &state, u"call:s"_s);
    QVERIFY(model->expanded());
    // Opening for a search is not reported as the user inspecting the run.
    QCOMPARE(inspecting.count(), 0);
    const QStringList keys = rowKeys(*model->rows());
    QVERIFY(keys.contains(u"step:call:s nested"_s));
    const auto match = std::find_if(model->rows()->rows().cbegin(), model->rows()->rows().cend(),
                                    [](const ProcessRow& row) { return row.match; });
    QVERIFY(match != model->rows()->rows().cend());
    QCOMPARE(match->accessibleID, u"chat.tool.match"_s);
    QCOMPARE(match->height, 44);

    // Names the block by event and position, counted from 0: 2 is the lone thinking block after
    // the two calls.
    const auto thinking = view(store.store.get(), &state, u"event:$run:2"_s);
    const ProcessRow& last = thinking->rows()->rows().last();
    QVERIFY(last.expanded);
    // The expanded row shows the whole text, with its line break.
    QCOMPARE(last.title, u"第一行\n第二行"_s);
    QCOMPARE(last.titleLines, 0);
    // A search that moves on closes nothing.
    thinking->setSearchSummary({});
    QVERIFY(thinking->expanded());
    QVERIFY(thinking->rows()->rows().last().expanded);
}

void ProcessViewModelTests::searchTargetElsewhereOnlyEnlargesRows() {
    RunStore store({runEvent(u"$run"_s, blocks({kRead, kFailed}))});
    RunViewState state;
    // The target belongs to no step here, so the panel stays folded until it is toggled.
    const auto model = view(store.store.get(), &state, u"call:elsewhere"_s);
    QVERIFY(!model->expanded());
    model->toggle();
    for (const ProcessRow& row : model->rows()->rows()) {
        // A search in progress raises rows from 22 to 44 even when none of them matches.
        QCOMPARE(row.height, 44);
        QVERIFY(!row.match);
    }
}

void ProcessViewModelTests::aWaitReplacesTheLiveIndicatorAndRedrawsAtItsDeadline() {
    const QString question =
        uR"({"type":"confirmation","confirmation_id":"q1","expires_at":%1,"questions":[{"question":"继续?","options":[{"id":"y","label":"是"}]}]})"_s;
    // Starts empty because the events need times relative to the fixture's clock, which exists
    // only once the store does.
    RunStore store({});
    const qint64 now = store.clock->current;
    store.show(
        {runEvent(u"$run"_s, blocks({kRunning})),
         runEvent(u"$ask"_s, u"["_s + question.arg(now + 40) + u"]"_s, u"run-1"_s, now - 1000)});
    RunViewState state;
    const auto model = view(store.store.get(), &state);
    QVERIFY(!model->live());
    QCOMPARE(model->waitTitle(), u"等待答复"_s);
    QVERIFY(model->deadline().isActive());
    // The timer is set to the time left: expires_at is now + 40, so 40 ms.
    QCOMPARE(model->deadline().interval(), 40);
    QVERIFY(model->accessibleLabel().endsWith(u"，等待答复"_s));

    // Nothing else changes; at the deadline the question has expired and the run is live again.
    store.clock->current = now + 40;
    QTRY_VERIFY(model->live());
    QVERIFY(model->waitTitle().isEmpty());
    QVERIFY(!model->deadline().isActive());
}

void ProcessViewModelTests::aFarDeadlineIsArmedInSteps() {
    const QString question =
        uR"([{"type":"confirmation","confirmation_id":"q1","expires_at":%1,"questions":[{"question":"继续?","options":[{"id":"y","label":"是"}]}]}])"_s;
    RunStore store({});
    const qint64 now = store.clock->current;
    // 30 days are 2,592,000,000 ms, more than a 32-bit int can hold, hence the LL. The model
    // therefore waits in steps, the first being 86,400,000 ms.
    const qint64 month = 30LL * 24 * 60 * 60 * 1000;
    store.show({runEvent(u"$run"_s, blocks({kRunning})),
                runEvent(u"$ask"_s, question.arg(now + month), u"run-1"_s, now - 1000)});
    RunViewState state;
    const auto model = view(store.store.get(), &state);
    QCOMPARE(model->waitTitle(), u"等待答复"_s);
    // A day at most per step.
    QCOMPARE(model->deadline().interval(), 24 * 60 * 60 * 1000);
}

// Only a question that belongs to the run may replace its live mark; the near misses below must
// not.
void ProcessViewModelTests::waitsOfOtherSendersDoNotHoldTheRun() {
    const QString question =
        uR"([{"type":"confirmation","confirmation_id":"q1","questions":[{"question":"继续?","options":[{"id":"y","label":"是"}]}]}])"_s;
    RunStore store({});
    const qint64 now = store.clock->current;
    // Same run id, but sent by somebody else.
    MatrixEvent other = runEvent(u"$ask"_s, question, u"run-1"_s, now - 1000);
    other.sender = u"@other:h"_s;
    // Has the run's id too, but sits in a thread and not in the room's main timeline.
    MatrixEvent thread =
        runEvent(u"$thread"_s, question, u"run-1"_s, now - 500,
                 uR"({"m.relates_to":{"rel_type":"m.thread","event_id":"$root"}})"_s);
    // Has a running step but an empty run id, so no question can be matched to it.
    MatrixEvent noRun = runEvent(u"$norun"_s, blocks({kRunning}), QString(), now - 2000);
    store.show(
        {runEvent(u"$run"_s, blocks({kRunning}), u"run-1"_s, now - 3000), other, thread, noRun});
    RunViewState state;
    const auto model = view(store.store.get(), &state);
    QVERIFY(model->waitTitle().isEmpty());
    QVERIFY(model->live());
    const QList<ChatMessage> messages = store->matrix().rooms.constFind(kRoom)->messages();
    const auto withoutRun = std::find_if(messages.cbegin(), messages.cend(),
                                         [](const ChatMessage& m) { return m.id == u"$norun"_s; });
    // Without a run id there is no wait to find, even though open questions are in the same room.
    QVERIFY(!runWait(*store.store, *withoutRun, kRoom));
}

void ProcessViewModelTests::aRowOpensItsDetails() {
    RunStore store({runEvent(u"$run"_s, blocks({kRead, kFailed}))});
    RunViewState state;
    const auto model = view(store.store.get(), &state);
    model->toggle();
    // Created after the panel was opened, so the count covers the row alone.
    QSignalSpy inspecting(&state, &RunViewState::inspecting);
    // False means the row was handled in place; true would ask the caller to show a sheet.
    QVERIFY(!model->activateRow(u"call:f"_s));
    QCOMPARE(inspecting.count(), 1);
    const ProcessRow& failed = model->rows()->rows().last();
    QVERIFY(failed.expanded);
    QVERIFY(!failed.details.isEmpty());
    QCOMPARE(failed.details.first().toMap().value(u"text"_s).toString(), u"失败"_s);
    QVERIFY(!model->activateRow(u"call:f"_s));
    // Activating an open row closes it. The row is looked up anew, because the change may have
    // replaced the earlier one.
    QVERIFY(!model->rows()->rows().last().expanded);
    QCOMPARE(inspecting.count(), 1);
}

void ProcessViewModelTests::aFailedRowAtAnAccessibilitySizeAsksForTheSheet() {
    RunStore store({runEvent(u"$run"_s, blocks({kRead, kFailed}))});
    RunViewState state;
    const auto model = view(store.store.get(), &state);
    model->setAccessibilitySize(true);
    model->toggle();
    // At this size a failed row returns true and stays closed; the caller gets the sheet's content
    // from details() with the same key.
    QVERIFY(model->activateRow(u"call:f"_s));
    QVERIFY(!model->rows()->rows().last().expanded);
    QVERIFY(!model->details(u"call:f"_s).isEmpty());
    // A successful row opens in place.
    QVERIFY(!model->activateRow(u"call:r"_s));
    QVERIFY(model->rows()->rows().first().expanded);
}

QTEST_MAIN(ProcessViewModelTests)
