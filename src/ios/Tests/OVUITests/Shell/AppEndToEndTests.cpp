/*
 * Signs the app in to a test deployment loaded with `demo.json`, then drives its window and store
 * through the home list, a chat room and the slide viewer. Each test builds its own deployment and
 * app, gives up if signing in failed, and polls with bounded waits, because the data arrives
 * asynchronously. Events are caused through the store, through taps or through the deployment's
 * test control, and the outcome is read from named items in the window or from the store. Setting
 * the scene inactive is the last step of each test.
 */
#include "AppEndToEndTests.h"

#include "Shell/AppWindow.h"
#include "Support/SignedInApp.h"
#include "Support/StoreSupport.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

// A statically linked QML plugin has to be referenced by name, or the linker may drop it and the
// module's types cannot be found.
Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

namespace {

const QString kManagerRoom = QStringLiteral("!manager-zhangwei:orvanta.local");

} // namespace

void AppEndToEndTests::initTestCase() {
    // The style must be chosen before any QML that uses Qt Quick Controls is loaded, hence here,
    // ahead of the first window.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

void AppEndToEndTests::signsInAndFollowsTheManagersRoom() {
    // Declared before the app so that it is destroyed after it: the app never outlives the
    // deployment it talks to.
    TestDeployment deployment(QStringLiteral("demo.json"), {QStringLiteral("--test-control")});
    SignedInApp demo;
    demo.signIn(deployment.address());
    // A failed check inside `signIn` returns only from that helper, so the test has to ask and
    // stop by itself.
    if (QTest::currentTestFailed())
        return;
    AppStore& store = demo.store;
    WindowDriver& window = demo.driver;
    QVERIFY(store.sceneActive());

    // The assistant list shows the default Manager's room once the account is connected.
    const QString row = QStringLiteral("home.room:") + kManagerRoom + QStringLiteral(".row");
    // Reads the list afresh at each poll and keeps it in a local, so that both iterators belong to
    // the same list. A room not yet there gives an empty name.
    const auto managerName = [&] {
        const QList<RoomDestination> rooms = store.assistantRooms();
        const auto found = std::find_if(rooms.begin(), rooms.end(),
                                        [](const auto& room) { return room.id == kManagerRoom; });
        return found == rooms.end() ? QString() : found->name;
    };
    // Waiting for a name comes first, as the comparison below would otherwise expect an empty
    // title while the room is still missing.
    QTRY_VERIFY_WITH_TIMEOUT(!managerName().isEmpty(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(window.textOf(row + QStringLiteral(".title")), managerName(), 10000);

    // A question makes the scripted Manager answer with one of its own, and the row follows.
    QVERIFY(awaitTask(store.send(kManagerRoom, QStringLiteral("有个问题"), std::nullopt,
                                 QUuid::createUuid().toString(QUuid::WithoutBraces), {})));
    QTRY_COMPARE_WITH_TIMEOUT(window.textOf(row + QStringLiteral(".summary")),
                              QStringLiteral("请回答下面的问题。"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(window.textOf(row + QStringLiteral(".pending")),
                              QStringLiteral("待处理 1"), 30000);
    store.setSceneActive(false);
}

void AppEndToEndTests::opensTheManagersRoomAndSeesTheAgentsPosts() {
    TestDeployment deployment(QStringLiteral("demo.json"), {QStringLiteral("--test-control")});
    SignedInApp demo;
    demo.signIn(deployment.address());
    if (QTest::currentTestFailed())
        return;
    AppStore& store = demo.store;
    WindowDriver& window = demo.driver;

    const QString row = QStringLiteral("home.room:") + kManagerRoom + QStringLiteral(".row");
    const auto openRoom = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(window.item(row + QStringLiteral(".button")) != nullptr, 30000);
        window.tap(window.item(row + QStringLiteral(".button")));
        QTRY_VERIFY_WITH_TIMEOUT(window.item(QStringLiteral("chat.heading")) != nullptr, 10000);
    };
    // Returns the new event's id, which also names its row in the chat, or an empty string when
    // the reply holds none.
    const auto post = [&](const QString& body) {
        return testControl(deployment, "inject",
                           {{"room_id", kManagerRoom},
                            {"sender", "@manager-default:orvanta.local"},
                            {"content", JSONObject{{"msgtype", "m.text"}, {"body", body}}}})
            .object()
            ->value("event_id")
            .string()
            .value_or(QString());
    };
    // Looks the room up on each call, since a sync may change the container and leave a kept
    // iterator invalid.
    const auto room = [&] { return store.matrix().rooms.constFind(kManagerRoom); };
    const auto rowItem = [&](const QString& id) {
        return window.item(QStringLiteral("chat.row.") + id);
    };

    openRoom();
    QTRY_VERIFY_WITH_TIMEOUT(rowItem(QStringLiteral("$mz3")) != nullptr, 15000);
    // The room opens at its unread divider; going to the latest follows the conversation.
    QQuickItem* latest = window.item(QStringLiteral("chat.latest"));
    QTRY_VERIFY(latest->isVisible());
    window.tap(latest);
    // The button's disappearance is the sign that the timeline has reached its newest end; the
    // post below relies on that.
    QTRY_VERIFY(!latest->isVisible());
    // While following, a new post joins at the bottom, below the one before it, and is read.
    const QString first = post(QStringLiteral("新的进展：联调完成。"));
    QTRY_VERIFY_WITH_TIMEOUT(rowItem(first) != nullptr, 15000);
    const auto sceneY = [](QQuickItem* item) { return item->mapToScene(QPointF()).y(); };
    QTRY_VERIFY(sceneY(rowItem(first)) > sceneY(rowItem(QStringLiteral("$mz3"))));
    // The row must end inside the timeline: one at y 500 with height 60 ends at 560, within a
    // timeline from 100 with height 600, which ends at 700.
    QTRY_VERIFY(sceneY(rowItem(first)) + rowItem(first)->height() <=
                sceneY(window.item(QStringLiteral("chat.timeline"))) +
                    window.item(QStringLiteral("chat.timeline"))->height());
    QTRY_VERIFY_WITH_TIMEOUT(room()->fullyRead == first, 15000);
    QVERIFY(!latest->isVisible());

    // Back on the list, another post arrives; reopening shows it below the unread divider.
    window.tap(window.item(QStringLiteral("chat.back")));
    // The room must be closed before the next post, or that post could be read on arrival and
    // leave nothing unread to divide.
    QTRY_VERIFY(store.path().isEmpty());
    const QString second = post(QStringLiteral("另一条：请查看部署结果。"));
    // Reopening waits until the store knows the post, so that the room opens with it already
    // unread.
    QTRY_VERIFY_WITH_TIMEOUT(room()->latestEventID() == second, 15000);
    openRoom();
    QTRY_VERIFY_WITH_TIMEOUT(rowItem(second) != nullptr, 15000);
    // Searched for inside the row, because rows carry a divider item of the same name and differ
    // in whether it is visible.
    QQuickItem* divider = WindowDriver::find(rowItem(second), QStringLiteral("chat.unread"));
    QVERIFY(divider);
    QTRY_VERIFY_WITH_TIMEOUT(divider->isVisible(), 15000);
    QVERIFY(!WindowDriver::find(rowItem(first), QStringLiteral("chat.unread"))->isVisible());
    store.setSceneActive(false);
}

void AppEndToEndTests::opensTheTeamsPresentationInTheSlideViewer() {
    TestDeployment deployment(QStringLiteral("demo.json"));
    SignedInApp demo;
    demo.signIn(deployment.address());
    if (QTest::currentTestFailed())
        return;
    AppStore& store = demo.store;
    WindowDriver& window = demo.driver;
    const QString team = QStringLiteral("!team-dev:orvanta.local");
    // The room has to be synced before the path below can lead to it; setting the path directly
    // spares the test the home list.
    QTRY_VERIFY_WITH_TIMEOUT(store.matrix().rooms.contains(team), 30000);
    store.setPath({Route::room({team, QStringLiteral("研发团队"), {}, {}, {}, false})});

    // The deck shared in the room opens from its file row into its slides, over the room.
    const QString row = QStringLiteral("messageFiles.$team3b.0");
    QTRY_VERIFY_WITH_TIMEOUT(window.item(row) != nullptr, 30000);
    window.tap(window.item(row));
    const auto shown = [&](const QString& name) {
        return WindowDriver::find(demo.window.contentItem(), name);
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown("slides.bar") && shown("slides.bar")->isVisible(), 60000);
    // Searches below the slides' bar alone, so that a page bar elsewhere in the window cannot
    // match.
    const auto bar = [&](const QString& name) {
        return WindowDriver::find(shown("slides.bar"), name);
    };
    QCOMPARE(bar("pageBar.label")->property("text").toString(), QStringLiteral("1 / 4"));
    // Its first slide has two text boxes on one frame.
    QVERIFY(shown("slides.textLink")->isVisible());
    window.tap(bar("pageBar.next"));
    // One tap moves the label from "1 / 4" to "2 / 4"; the comparison polls, as the change need
    // not be immediate.
    QTRY_COMPARE_WITH_TIMEOUT(bar("pageBar.label")->property("text").toString(),
                              QStringLiteral("2 / 4"), 30000);
    store.setSceneActive(false);
}

// The web engine is readied before the application exists, as the app does.
int main(int argc, char** argv) {
    // This step is why `main` is written out: `QTEST_MAIN` creates the application itself and
    // leaves no place for anything before it.
    AppWindow::prepareProcess();
    QGuiApplication application(argc, argv);
    AppEndToEndTests tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}
