/*
 * Checks when a running execution offers its stop and its note, and which timeline row carries the
 * controls. Each case builds Matrix events for one room and hands them to Screen, which puts them
 * in a store whose server answers every request with 404. A ChatViewModel opened on that room
 * selects the run, and ExecutionActionsViewModel takes its state from the chat.
 */
#include "ExecutionActionsViewModelTests.h"

#include "Chat/ChatViewModel.h"
#include "Composer/ExecutionActionsViewModel.h"
#include "LoopbackServer.h"
#include "MatrixTestSession.h"
#include "Support/RoomSupport.h"
#include "Support/StoreSupport.h"

#include <QTest>

namespace {

using namespace rooms;

//! The agent's running execution r1, started at minute 5; `group` runs it for a group.
MatrixEvent execution(bool group) {
    MatrixEvent state = message("$run", 5 * 60'000, kAgent);
    JSONObject execution{{"run_id", "r1"}, {"status", "running"}};
    // The two kinds of run announce their stop under different capability names. A group run also
    // names its controllers, here the person alone.
    if (group) {
        execution.insert("capabilities", JSONArray{"group_stop", "group_steer"});
        execution.insert("message_run_id", "m1");
        execution.insert("controllers", JSONArray{kMe});
    } else {
        execution.insert("capabilities", JSONArray{"stop", "steer"});
    }
    state.content = {
        {"msgtype", "m.notice"}, {"body", "执行状态"}, {"com.orvanta.execution", execution}};
    return state;
}

//! The person's stop of r1 at minute 6, as the execution's kind sends it.
MatrixEvent stop(bool group) {
    MatrixEvent event = message("$stop", 6 * 60'000, kMe);
    const JSONObject target{{"agent_id", kAgent}, {"run_id", "r1"}, {"action", "stop"}};
    // A plain run is stopped by a text message that carries the target, a group run by an event of
    // its own type with a list of targets. Both name the run by agent and run id.
    if (!group) {
        event.content = {
            {"msgtype", "m.text"}, {"body", "停止当前执行"}, {"com.orvanta.control", target}};
        return event;
    }
    event.type = QStringLiteral("com.orvanta.group_control");
    event.content = {{"version", 1},
                     {"action", "stop"},
                     {"targets", JSONArray{JSONObject{{"agent_id", kAgent}, {"run_id", "r1"}}}}};
    return event;
}

//! The agent's refusal of the stop.
MatrixEvent refusal() {
    MatrixEvent event = message("$refused", 7 * 60'000, kAgent);
    event.type = QStringLiteral("com.orvanta.group_control_ack");
    // request_event_id repeats the id given in stop(), which ties the refusal to that event; it
    // therefore belongs in a list after stop(true).
    event.content = {
        {"version", 1}, {"status", "rejected"}, {"request_event_id", "$stop"}, {"run_id", "r1"}};
    return event;
}

//! Only people of power 50 may post messages; the person has none.
MatrixEvent silencing() {
    // Dated 30 seconds, before the person's first message at one minute, although Screen appends
    // it later in the list.
    MatrixEvent event = message("$levels", 30'000, kMe);
    event.type = QStringLiteral("m.room.power_levels");
    // Having a state key is what makes a Matrix event a state event.
    event.state_key = QString();
    event.content = {{"users", JSONObject{{kMe, 0}, {kAgent, 100}}},
                     {"events", JSONObject{{"m.room.message", 50}}}};
    return event;
}

//! The agent's private room "!r:h" open on a chat screen, holding `events` after the person's
//! first message.
struct Screen {
    // The order of these members matters: the store needs the server's address, and the view
    // models, which hold plain pointers, are destroyed before the store and the chat they point
    // at.
    LoopbackServer server{[](const RecordedRequest&) { return CannedReply{404, {}, "{}"}; }};
    TestStore store{loopbackSession(server.address())};
    ChatViewModel chat;
    ExecutionActionsViewModel actions;

    explicit Screen(const QList<MatrixEvent>& events) {
        QList<MatrixEvent> all{message("$1", 60'000, kMe)};
        all.append(events);
        ChatRoom chatRoom = room(all);
        chatRoom.members = {{kMe, kMe}, {kAgent, kAgent}};
        put(*store.store, chatRoom);
        store->setWorkers({agent()});
        store->setPath({Route::room({kRoom, QStringLiteral("助手"), {}, {}, {}, false})});
        // The room, the workers and the path are in the store before the chat sees it; index 0 is
        // the room route just set.
        chat.setStore(store.store.get());
        chat.setPathIndex(0);
        actions.setChat(&chat);
    }
    // Ids of the rows that hold controls, in timeline order; an empty list means that no row does.
    QStringList controlRows() {
        QStringList ids;
        for (const TimelineRow& row : chat.timeline()->rows())
            if (row.control)
                ids.append(row.id);
        return ids;
    }
};

} // namespace

void ExecutionActionsViewModelTests::theRunsRowCarriesItsStop_data() {
    QTest::addColumn<bool>("group");
    QTest::addColumn<QList<MatrixEvent>>("later");
    QTest::addColumn<bool>("stopVisible");
    QTest::addColumn<bool>("noteVisible");
    QTest::newRow("running") << false << QList<MatrixEvent>() << true << false;
    // An unanswered stop hides the button; in the refused case below the button returns together
    // with the note.
    QTest::newRow("its stop is waiting")
        << false << QList<MatrixEvent>{stop(false)} << false << false;
    QTest::newRow("a group run's stop is waiting")
        << true << QList<MatrixEvent>{stop(true)} << false << false;
    QTest::newRow("a group run's stop was refused")
        << true << QList<MatrixEvent>{stop(true), refusal()} << true << true;
    // The stop of a plain run is itself a message, so a person whose level 0 is below the required
    // 50 is not offered it.
    QTest::newRow("no right to post its stop")
        << false << QList<MatrixEvent>{silencing()} << false << false;
}

void ExecutionActionsViewModelTests::theRunsRowCarriesItsStop() {
    QFETCH(bool, group);
    QFETCH(QList<MatrixEvent>, later);
    QFETCH(bool, stopVisible);
    QFETCH(bool, noteVisible);
    QList<MatrixEvent> events{execution(group)};
    events.append(later);
    Screen screen(events);
    QVERIFY(screen.chat.selectedRun());
    // The controls stay on the row of the execution in all cases, even where a stop event follows
    // it or the button is hidden.
    QCOMPARE(screen.controlRows(), QStringList{"$run"});
    QCOMPARE(screen.actions.stopVisible(), stopVisible);
    QCOMPARE(screen.actions.noteVisible(), noteVisible);
    // Enabled is separate from visible: it holds in the cases with a hidden button too.
    QVERIFY(screen.actions.stopEnabled());
}

void ExecutionActionsViewModelTests::aThreadHasNoControlRow() {
    Screen screen({execution(false)});
    // Shows that the row is there beforehand, so its absence below comes from opening the thread.
    QCOMPARE(screen.controlRows(), QStringList{"$run"});
    screen.chat.choose(QStringLiteral("$1"), QStringLiteral("thread"));
    QVERIFY(screen.chat.thread());
    QVERIFY(screen.controlRows().isEmpty());
}

QTEST_MAIN(ExecutionActionsViewModelTests)
