/*
 * Runs the tool view models of a Manager's chat against a test deployment instead of canned
 * replies. Each test builds a Deployed, which holds that deployment and a store, and goes on only
 * if ready() succeeds. The view models share this store, and those that act inside a chat also
 * take the screen from chat(). Results arrive asynchronously, so the tests poll with a time limit
 * or run a task to its end with awaitTask(). Some tests use the deployment's control routes to
 * inject data or to read back what it holds.
 */
#include "ToolsIntegrationTests.h"

#include "Chat/ChatViewModel.h"
#include "Support/ManualClock.h"
#include "Support/QuickClock.h"
#include "Support/StoreSupport.h"
#include "Tools/ContextMeterViewModel.h"
#include "Tools/ConversationTaskListViewModel.h"
#include "Tools/ConversationToolsViewModel.h"
#include "Tools/ReminderForm.h"
#include "Tools/RoomSearchViewModel.h"
#include "Tools/SecureInputCardViewModel.h"

#include <QCoroTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Limit in milliseconds, so 20 s. The waits end as soon as their condition holds, so a larger
// value slows down only failing runs.
constexpr int kWait = 20000;
const QString kManagerRoom = u"!manager-zhangwei:orvanta.local"_s;
const QString kManager = u"@manager-default:orvanta.local"_s;
const QString kTicket = u"3f9a1c7e5b2d4f6081a9c3e5d7f90b12"_s;

//! The demo person signed in, with the store's loops running in the foreground.
struct Deployed {
    // Declared before the store so that it is destroyed after it: members go in reverse order, and
    // the store talks to this deployment.
    TestDeployment deployment{u"demo.json"_s, {u"--test-control"_s}};
    std::unique_ptr<AppStore> store;

    // The clock is a parameter because the notice test has to move time itself; the other tests
    // take the QuickClock default.
    explicit Deployed(std::shared_ptr<Clock> clock = std::make_shared<QuickClock>()) {
        store = std::make_unique<AppStore>(std::nullopt, std::make_unique<APIClient>(),
                                           std::make_unique<MemoryVault>(),
                                           std::unique_ptr<MessageCache>(), std::move(clock));
    }
    // Reports failure by its result because QVERIFY only returns from the function it stands in;
    // the callers wrap this call in QVERIFY, which stops the test itself. After sign-in the wait
    // needs three things together: the Manager's room, a finished refresh and at least one
    // manager.
    bool ready() {
        if (!signInAs(*store, deployment, u"zhangwei"_s))
            return false;
        store->setSceneActive(true);
        return QTest::qWaitFor(
            [&] {
                return store->matrix().rooms.contains(kManagerRoom) && store->refreshed() &&
                       !store->managers().isEmpty();
            },
            kWait);
    }
    //! A chat screen of the Manager's room, as the home list opens it.
    std::unique_ptr<ChatViewModel> chat() {
        // Opening the room comes first, because the screen's index is that of the last path entry,
        // size minus one. The screen gets a raw store pointer, so it has to go before the Deployed
        // that owns the store; the tests ensure this by declaring it later.
        store->openRoom(kManagerRoom);
        auto screen = std::make_unique<ChatViewModel>();
        screen->setStore(store.get());
        screen->setPathIndex(int(store->path().size()) - 1);
        screen->setVisible(true);
        return screen;
    }
    // Reads the deployment's own record through a separate client, so the answer does not depend
    // on what the store has loaded.
    JSONValue control(const QString& route, const QString& id) const {
        APIClient client;
        return awaitTask(client.request<JSONValue>(
            ServerAddress(deployment.address()), {u"_test"_s, route, id}, std::nullopt, u"GET"_s));
    }
};

// Compares whole bodies, not parts of them. An unknown room counts as not holding the text, so a
// wait can poll this before the room arrives.
bool roomHolds(const AppStore& store, const QString& room, const QString& body) {
    const auto found = store.matrix().rooms.constFind(room);
    if (found == store.matrix().rooms.constEnd())
        return false;
    const QList<ChatMessage> messages = found->messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const ChatMessage& message) { return message.body == body; });
}

} // namespace

// The calls build on each other: tapRing() opens the rows, act() only asks for confirmation, and
// confirm() starts the work.
void ToolsIntegrationTests::compactionReturnsToReady() {
    Deployed d;
    QVERIFY(d.ready());
    ContextMeterViewModel meter;
    meter.setStore(d.store.get());
    meter.setRoomID(kManagerRoom);
    QVERIFY(meter.shown());
    QTRY_VERIFY_WITH_TIMEOUT(meter.fraction() > 0.3, kWait);
    // 48.2 / 128 is about 0.3766, shown as 37.7%. The wait on the fraction stands before this line
    // because the hint is compared once, without polling.
    QCOMPARE(meter.hint(), u"上下文用量 48.2K / 128K · 37.7%"_s);
    meter.tapRing();
    QVERIFY(meter.opened());
    // value(0) gives a default-constructed row while the list is empty, so polling may start
    // before the rows are there.
    QTRY_VERIFY_WITH_TIMEOUT(meter.rows().value(0).actionTap == u"optimize"_s, kWait);
    meter.act(kManager);
    QVERIFY(meter.confirming());
    QCOMPARE(meter.confirmButton(), u"确认优化"_s);
    meter.confirm();
    // Queued, then compacting, then ready with the summary's smaller figures.
    QTRY_VERIFY_WITH_TIMEOUT(meter.control()->completed().contains(kManager), kWait);
    QCOMPARE(meter.control()->values().value(kManager).status, u"ready"_s);
    QCOMPARE(meter.rows().value(0).status, u"已优化"_s);
    QVERIFY(meter.fraction() < 0.1);
}

// Follows one credential from the card to the controller, then checks the receipt that comes back
// through the room.
void ToolsIntegrationTests::secureCredentialIsSealedForTheController() {
    Deployed d;
    QVERIFY(d.ready());
    const auto screen = d.chat();
    SecureInputCardViewModel card;
    card.setStore(d.store.get());
    card.setChat(screen.get());
    card.setMessageID(u"$mz3"_s);
    QVERIFY(card.shown());
    QTRY_VERIFY_WITH_TIMEOUT(card.form(), kWait);
    QCOMPARE(card.title(), u"提供模型密钥"_s);
    QCOMPARE(card.submitLabel(), u"安全提交"_s);
    // The space inside breaks the rule of 1 to 4096 printable characters without blanks. The
    // message appears without a submit, and the button is disabled.
    card.setCredential(u"sk test"_s);
    QCOMPARE(card.validation(), u"请输入 1–4096 个无空格的可打印 ASCII 字符。"_s);
    QVERIFY(!card.submitEnabled());
    card.setCredential(u"sk-demo-2718"_s);
    QVERIFY(card.submitEnabled());
    card.submit();
    // No event loop turn lies between the two calls, so the second comes before any reply to the
    // first is handled. The card must still end up saved and without an error.
    card.submit();
    // The field is empty before the reply arrives, so the plain text does not stay in the card
    // while the request runs.
    QVERIFY(card.credential().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!card.busy() && card.saved(), kWait);
    QCOMPARE(card.statusText(), u"已保存，待验证"_s);
    QVERIFY(card.errorText().isEmpty());
    // The controller opened the envelope with the ticket's private key.
    const JSONValue opened = d.control(u"secure_inputs"_s, kTicket);
    QCOMPARE(opened.object()->value("credential").string(),
             std::optional<QString>(u"sk-demo-2718"_s));
    QCOMPARE(opened.object()->value("status").string(), std::optional<QString>(u"saved"_s));
    // The receipt reaches the chat; the credential never does.
    const QString receipt = u"安全输入 · bailian.default · 已保存，请验证连接。"_s;
    QTRY_VERIFY_WITH_TIMEOUT(roomHolds(*d.store, kManagerRoom, receipt), kWait);
    // The receipt has already been seen at this point, so the scan covers a timeline that includes
    // the result of the submission.
    const auto room = d.store->matrix().rooms.value(kManagerRoom, ChatRoom(QString()));
    for (const ChatMessage& message : room.messages())
        QVERIFY(!message.body.contains(u"sk-demo-2718"_s));
}

// update(false) loads the stored setting and update(true) checks and saves the edited one. Both
// are awaited, so the comparisons that follow need no polling.
void ToolsIntegrationTests::reminderIntervalIsSaved() {
    Deployed d;
    QVERIFY(d.ready());
    const auto screen = d.chat();
    ReminderForm form;
    form.setStore(d.store.get());
    form.setChat(screen.get());
    QVERIFY(form.available());
    awaitTask(form.update(false));
    QVERIFY(form.isLoaded());
    QCOMPARE(form.minutes(), u"30"_s);
    QVERIFY(!form.enabled());
    form.setEnabled(true);
    // 0.4 lies below the minimum of 0.5, so the form answers with the allowed range instead of
    // saving; the upper end, 525600 minutes, is 365 days.
    form.setMinutes(u"0.4"_s);
    awaitTask(form.update(true));
    QCOMPARE(form.messageText(), u"请输入 0.5 至 525600 分钟"_s);
    // A decimal comma is accepted, and after the save the field shows the value with a point:
    // "1,5" becomes "1.5".
    form.setMinutes(u"1,5"_s);
    awaitTask(form.update(true));
    QCOMPARE(form.messageText(), u"已保存"_s);
    QCOMPARE(form.minutes(), u"1.5"_s);
    QVERIFY(form.enabled());
    // A second form shares none of the first one's fields, so the values it loads show that the
    // save went beyond the form.
    ReminderForm again;
    again.setStore(d.store.get());
    again.setChat(screen.get());
    awaitTask(again.update(false));
    QCOMPARE(again.minutes(), u"1.5"_s);
    QVERIFY(again.enabled());
}

void ToolsIntegrationTests::searchFindsServerHits() {
    Deployed d;
    QVERIFY(d.ready());
    const auto screen = d.chat();
    RoomSearchViewModel search;
    search.setStore(d.store.get());
    search.setChat(screen.get());
    search.setText(u"密钥"_s);
    // The search counts as busy as soon as the text is set, before the event loop runs. The wait
    // below also asks for searched(), so merely being idle does not pass for a finished search.
    QVERIFY(search.busy());
    QTRY_VERIFY_WITH_TIMEOUT(!search.busy() && search.searched(), kWait);
    QVERIFY(search.failureText().isEmpty());
    QVERIFY(search.scope().startsWith(u"本会话索引和已加载 · "_s));
    // Also guards the next line, since first() must not be called on an empty list.
    QVERIFY(!search.rows().isEmpty());
    const RoomSearchHit first = search.rows().first();
    QVERIFY(first.identifier.startsWith(u"search."_s));
    // Dates read in Chinese even when the session's locale is the bare C one.
    QVERIFY2(first.date.contains(u"月"_s), qPrintable(first.date));
    search.select(first.id);
    QVERIFY(!screen->searching());
}

void ToolsIntegrationTests::taskNoticeFliesInThenStays_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("flies into the task button") << false;
    QTest::newRow("reduce motion: at the button at once") << true;
}

void ToolsIntegrationTests::taskNoticeFliesInThenStays() {
    QFETCH(bool, reduceMotion);
    // The store and the test share this clock, so the time limits below are met by advance() and
    // not by real waiting.
    const auto clock = std::make_shared<ManualClock>(QDateTime::currentMSecsSinceEpoch());
    Deployed d(clock);
    QVERIFY(d.ready());
    const auto screen = d.chat();
    ConversationToolsViewModel tools;
    // Set before the store, room and chat, so the choice is in place before a notice can appear.
    tools.setProperty("reduceMotion", reduceMotion);
    tools.setStore(d.store.get());
    tools.setRoomID(kManagerRoom);
    tools.setChat(screen.get());
    QVERIFY(tools.active());
    QVERIFY(!tools.noticeShown());

    // A main task asked from this room reaches the board.
    testControl(d.deployment, u"task"_s,
                {{"task_id", "T-300"},
                 {"main_task_id", "T-300"},
                 {"title", u"整理发布清单"_s},
                 {"status", "pending"},
                 {"assigned_to", "manager-default"},
                 {"source_room_id", u"room:"_s + kManagerRoom},
                 {"created_at", double(clock->now())}});
    // The injected task is its own main task, with T-300 in both id fields, and names this room as
    // its source. Awaiting refresh() brings the board up to date now instead of at some later
    // poll.
    awaitTask(d.store->refresh());
    QTRY_VERIFY_WITH_TIMEOUT(tools.noticeShown(), kWait);
    QCOMPARE(tools.noticeTitle(), u"整理发布清单"_s);
    QCOMPARE(tools.noticeDetail(), u"任务已创建，进展会通知"_s);
    QCOMPARE(tools.arrived(), reduceMotion);
    if (!reduceMotion) {
        // The label flies for 0.52 s, then the button pulses once.
        clock->advance(519);
        QVERIFY(tools.flying());
        QCOMPARE(tools.pulse(), 0);
        clock->advance(1);
        QVERIFY(tools.arrived());
        QCOMPARE(tools.pulse(), 1);
    }
    // It stays beside the strip for six seconds.
    clock->advance(5999);
    QVERIFY(tools.noticeShown());
    clock->advance(1);
    QVERIFY(!tools.noticeShown());
    // Announced once: the next refresh brings no second notice.
    awaitTask(d.store->refresh());
    QVERIFY(!tools.noticeShown());
}

// A task card the Manager posts in its room names a task of that room: the room's task shelf
// lists it.
void ToolsIntegrationTests::theManagersTaskLinksAreTheRoomsTasks() {
    Deployed d;
    QVERIFY(d.ready());
    testControl(
        d.deployment, u"inject"_s,
        {{"room_id", kManagerRoom},
         {"sender", u"@zhangwei:orvanta.local"_s},
         {"content", JSONObject{{"msgtype", "m.text"}, {"body", u"登录改版进展如何？"_s}}}});
    // Collects the ids of tasks that the Manager's messages link to. A message counts only if its
    // body reads as a link and that link resolves to a task the store has loaded, so the poll
    // below waits for both. The set counts a task linked twice once.
    const auto linked = [&] {
        QSet<QString> tasks;
        for (const ChatMessage& message :
             d.store->matrix().rooms.value(kManagerRoom, ChatRoom(QString())).messages())
            if (message.sender == kManager)
                if (const std::optional<TaskLink> link = TaskLink::read(message.body))
                    if (const std::optional<BoardTask> task = link->resolve(d.store->tasks()))
                        tasks.insert(task->id);
        return tasks;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!linked().isEmpty(), kWait);
    ConversationTaskListViewModel shelf;
    shelf.setStore(d.store.get());
    shelf.setRoomID(kManagerRoom);
    // Checks one direction only: the shelf must hold each linked task but may list others too.
    for (const QString& task : linked())
        QVERIFY2(shelf.tasks().contains(task), qPrintable(task));
    QCOMPARE(shelf.placeholder(), u"none"_s);
}

QTEST_MAIN(ToolsIntegrationTests)
