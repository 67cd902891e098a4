#include "ToolsEndToEndTests.h"

#include "Shell/AppWindow.h"
#include "Support/QuickClock.h"
#include "Support/StoreSupport.h"
#include "Support/WindowDriver.h"
#include "Tasks/SquadCatalog.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QSettings>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 20000;
const QString kManagerRoom = u"!manager-zhangwei:orvanta.local"_s;
const QString kTicket = u"3f9a1c7e5b2d4f6081a9c3e5d7f90b12"_s;

//! The app's window over a store whose waits run on the quick clock.
struct App {
    AppStore store{std::nullopt, std::make_unique<APIClient>(), std::make_unique<MemoryVault>(),
                   nullptr, std::make_shared<QuickClock>()};
    AppWindow window{store};
    WindowDriver driver{window};
};

bool holds(const AppStore& store, const std::function<bool(const ChatMessage&)>& test) {
    const auto room = store.matrix().rooms.constFind(kManagerRoom);
    if (room == store.matrix().rooms.constEnd())
        return false;
    const QList<ChatMessage> messages = room->messages();
    return std::any_of(messages.begin(), messages.end(), test);
}

} // namespace

void ToolsEndToEndTests::initTestCase() {
    QQuickStyle::setStyle(u"Basic"_s);
}

void ToolsEndToEndTests::toolsOfTheManagersChat() {
    TestDeployment deployment(u"demo.json"_s, {u"--test-control"_s});
    QSettings(u"Orvanta"_s, u"OrvantaMobile"_s)
        .setValue(SquadCatalog::settingsKey(), deployment.address() + u"/skills/"_s);
    App app;
    WindowDriver& window = app.driver;
    // Sheets and popovers live in the window's overlay, beside the root item.
    const auto item = [&](const QString& name) {
        return WindowDriver::find(app.window.contentItem(), name);
    };
    const auto shown = [&](const QString& name) { return item(name) && item(name)->isVisible(); };
    // A tap right after a sheet closed may still meet its fading dimmer: tap until focused.
    const auto type = [&](const QString& name, const QString& typed) {
        QTRY_VERIFY((window.tap(item(name)), item(name)->hasActiveFocus()));
        QTest::keyClick(&app.window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&app.window, Qt::Key_Delete);
        for (const QChar character : typed)
            QTest::keyClick(&app.window, character.toLatin1());
    };
    const auto text = [&](const QString& name) {
        return item(name) ? item(name)->property("text").toString() : QString();
    };
    QVERIFY(app.window.loaded());
    app.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.window));
    window.signIn(deployment.address());
    QTRY_VERIFY_WITH_TIMEOUT(app.store.signedIn(), kWait);
    const QString row = u"home.room:"_s + kManagerRoom + u".row.button"_s;
    QTRY_VERIFY_WITH_TIMEOUT(item(row) != nullptr, kWait);
    window.tap(item(row));
    QTRY_VERIFY_WITH_TIMEOUT(item(u"chat.row.$mz3"_s) != nullptr, kWait);

    // The tools strip opens the tasks shelf of the room.
    QTRY_VERIFY_WITH_TIMEOUT(item(u"chat.tools"_s) != nullptr, kWait);
    // Each tap is repeated until it took (the first may come before the strip is laid out), and
    // never once more: a tap on the open strip closes it again.
    const auto tapUntil = [&](const QString& name, const std::function<bool()>& took) {
        QTRY_VERIFY(took() || (window.tap(item(name)), took()));
    };
    tapUntil(u"chat.tools"_s, [&] { return shown(u"chat.tasks"_s); });
    tapUntil(u"chat.tasks"_s, [&] { return item(u"panel.tasks"_s) != nullptr; });
    // The main task asked for from this room, whose card the Manager posts.
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"taskCard.dev/P-1/T-100"_s), kWait);
    QVERIFY(!shown(u"panel.tasks.empty"_s));
    QTest::keyClick(&app.window, Qt::Key_Escape);
    QTRY_VERIFY(item(u"panel.tasks"_s) == nullptr);

    // The context meter compacts the Manager's context; the ring comes back with the summary's
    // smaller figures.
    const QString manager = u"@manager-default:orvanta.local"_s;
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"chat.contextMeter"_s), kWait);
    const auto fraction = [&] {
        return item(u"chat.contextMeter"_s)
            ->parentItem()
            ->property("meter")
            .value<QObject*>()
            ->property("fraction")
            .toDouble();
    };
    QTRY_VERIFY_WITH_TIMEOUT(fraction() > 0.3, kWait);
    tapUntil(u"chat.contextMeter"_s, [&] { return shown(u"context.tap."_s + manager); });
    tapUntil(u"context.tap."_s + manager, [&] { return shown(u"context.confirm.ok"_s); });
    tapUntil(u"context.confirm.ok"_s, [&] { return !shown(u"context.confirm.ok"_s); });
    QTRY_COMPARE_WITH_TIMEOUT(text(u"context.status."_s + manager), u"已优化"_s, kWait);
    QVERIFY(fraction() < 0.1);
    QTest::keyClick(&app.window, Qt::Key_Escape);
    QTRY_VERIFY(!shown(u"context.status."_s + manager));

    // The secure credential card seals the typed credential for the controller alone.
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"secureInput.field"_s), kWait);
    type(u"secureInput.field"_s, u"sk-window-31"_s);
    QTRY_VERIFY(item(u"secureInput.submit"_s)->isEnabled());
    window.tap(item(u"secureInput.submit"_s));
    QTRY_COMPARE_WITH_TIMEOUT(text(u"secureInput.status"_s), u"已保存，待验证"_s, kWait);
    APIClient client;
    const JSONValue opened = awaitTask(client.request<JSONValue>(
        ServerAddress(deployment.address()), {u"_test"_s, u"secure_inputs"_s, kTicket},
        std::nullopt, u"GET"_s));
    QCOMPARE(opened.object()->value("credential").string(),
             std::optional<QString>(u"sk-window-31"_s));
    QTRY_VERIFY_WITH_TIMEOUT(
        holds(app.store,
              [](const ChatMessage& message) { return message.body.startsWith(u"安全输入 · "_s); }),
        kWait);

    // The squad menu deploys a template: the instructions go to the Manager.
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"chat.squads.menu"_s), kWait);
    window.tap(item(u"chat.squads.menu"_s));
    // The development squad comes first; the one without a repository is deployed here.
    QTRY_VERIFY(item(u"chat.squads.template.1"_s) != nullptr);
    QCOMPARE(item(u"chat.squads.template.0"_s)->property("modelData").toString(), u"研发小队"_s);
    window.tap(item(u"chat.squads.template.1"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"squad.submit"_s), kWait);
    QCOMPARE(text(u"squad.title"_s), u"辩论小队"_s);
    window.tap(item(u"squad.submit"_s));
    QTRY_VERIFY_WITH_TIMEOUT(holds(app.store,
                                   [](const ChatMessage& message) {
                                       return message.sender == u"@zhangwei:orvanta.local"_s &&
                                              message.body.contains(u"debate"_s);
                                   }),
                             kWait);
    QTRY_VERIFY_WITH_TIMEOUT(
        item(u"squad.submit"_s) == nullptr || !item(u"squad.submit"_s)->isVisible(), kWait);
    // The chat screen says the request is on its way.
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"chat.squadNotice"_s), kWait);

    // The search finds the credential request among the loaded messages and jumps to it.
    window.tap(item(u"chat.search"_s));
    QTRY_VERIFY(item(u"search.field"_s) != nullptr);
    type(u"search.field"_s, u"secure"_s);
    QTRY_VERIFY_WITH_TIMEOUT(item(u"search.local.$mz3"_s) != nullptr, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(text(u"search.scope"_s).startsWith(u"本会话索引和已加载"_s), kWait);
    window.tap(item(u"search.local.$mz3"_s));
    QTRY_VERIFY(item(u"search.field"_s) == nullptr);

    // The room context sheet reads the assistant's reminder setting.
    window.tap(item(u"chat.context"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shown(u"reminder.minutes"_s), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(text(u"reminder.minutes"_s), u"30"_s, kWait);
    // The person turns the reminder on every one and a half minutes and saves it.
    QTRY_VERIFY(item(u"reminder.enabled"_s)->isEnabled());
    window.tap(item(u"reminder.enabled"_s));
    QTRY_VERIFY(item(u"reminder.enabled"_s)->property("checked").toBool());
    QTRY_VERIFY(item(u"reminder.minutes"_s)->isEnabled());
    type(u"reminder.minutes"_s, u"1,5"_s);
    window.tap(item(u"reminder.save"_s));
    QTRY_COMPARE_WITH_TIMEOUT(text(u"reminder.message"_s), u"已保存"_s, kWait);
    QCOMPARE(text(u"reminder.minutes"_s), u"1.5"_s);
    // Read back from the controller.
    type(u"reminder.minutes"_s, u"7"_s);
    window.tap(item(u"reminder.reload"_s));
    QTRY_COMPARE_WITH_TIMEOUT(text(u"reminder.minutes"_s), u"1.5"_s, kWait);
    QVERIFY(item(u"reminder.enabled"_s)->property("checked").toBool());
    app.store.setSceneActive(false);
}

QTEST_MAIN(ToolsEndToEndTests)
