#include "AppWalkTests.h"

#include "Files/WebContent.h"
#include "Store/MessageCache.h"
#include "Style/Style.h"
#include "Support/LayoutInvariants.h"
#include "Support/SignedInApp.h"

#include <QDirIterator>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 30000;
//! How long a screen may take to come to rest before what it shows is taken as its layout.
constexpr int kSettle = 4000;

//! The app's window over a store that keeps its histories in `folder`, signed in already when
//! `session` is given, as after a restart.
struct CachingApp {
    AppStore store;
    AppWindow window{store};
    WindowDriver driver{window};

    CachingApp(const QString& folder, std::optional<AccountSession> session)
        : store(std::move(session), std::make_unique<APIClient>(), std::make_unique<MemoryVault>(),
                std::make_unique<MessageCache>(folder)) {}
    ~CachingApp() { store.setSceneActive(false); }
};

//! True when a stack below `item` is still pushing or popping a screen.
bool stackMoving(const QQuickItem* item) {
    if (item->inherits("QQuickStackView") && item->property("busy").toBool())
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), stackMoving);
}

//! The screen at rest: no stack moving, nothing waiting to be laid out, no popup on its way.
bool atRest(QQuickWindow& window) {
    return !stackMoving(window.contentItem()) && !QQuickTest::qIsPolishScheduled(&window) &&
           LayoutInvariants::popupsAtRest(window);
}

//! Walks screens and notes on each every broken layout rule, so that one run reports them all.
struct Walk {
    QQuickWindow& window;
    QStringList broken;

    //! Waits, within bounds, for the screen to come to rest with its layout whole; what is still
    //! broken then is noted under the screen's name. The rules are read only at rest, so that
    //! the screen left behind, or one still moving in, never passes for this one.
    void check(const QString& screen) {
        const bool whole = QTest::qWaitFor(
            [&] { return atRest(window) && LayoutInvariants::brokenLayout(window).isEmpty(); },
            kSettle);
        if (whole)
            return;
        for (const QString& issue : LayoutInvariants::brokenLayout(window))
            broken.append(screen + u": "_s + issue);
    }
    //! Notes `fault` when `holds` is still false after a bounded wait.
    void expect(const std::function<bool()>& holds, const QString& fault) {
        if (!QTest::qWaitFor(holds, kSettle))
            broken.append(fault);
    }
    QString report() const { return u"\n"_s + broken.join(u'\n'); }
};

QQuickItem* shown(QQuickWindow& window, const QString& name) {
    QQuickItem* item = WindowDriver::find(window.contentItem(), name);
    return item && item->isVisible() ? item : nullptr;
}

//! Every room the person is in, as the chat screen opens it.
QList<RoomDestination> roomsOf(const AppStore& store) {
    QList<RoomDestination> rooms = store.assistantRooms();
    for (const ChatRoom& room : store.matrix().rooms) {
        const bool listed = std::any_of(rooms.begin(), rooms.end(), [&](const auto& destination) {
            return destination.id == room.id;
        });
        if (!listed)
            rooms.append({room.id, room.name, {}, {}, {}, false});
    }
    return rooms;
}

//! Signed in, synced, and the controller's lists in: the home screen as a person first meets it.
void awaitHome(const AppStore& store) {
    QTRY_VERIFY_WITH_TIMEOUT(store.matrix().nextBatch.has_value(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(store.refreshed() && !store.loading(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!store.assistantRooms().isEmpty() && !store.tasks().isEmpty(), kWait);
}

int cachedFiles(const QString& folder) {
    int count = 0;
    for (QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories); files.hasNext();
         files.next())
        ++count;
    return count;
}

//! Opens each room and checks it once its latest message is drawn.
void walkRooms(AppStore& store, Walk& walk, const QString& pass) {
    for (const RoomDestination& room : roomsOf(store)) {
        store.setPath({Route::room(room)});
        const auto latestDrawn = [&] {
            const auto found = store.matrix().rooms.constFind(room.id);
            const QString latest = found->latestEventID().value_or(QString());
            return shown(walk.window, u"chat.row."_s + latest) != nullptr;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(latestDrawn(), qPrintable(room.name), kWait);
        walk.check(pass + u" room "_s + room.name);
    }
    store.setPath({});
}

//! Opens a screen by its store path and checks it once `ready` names an item it shows.
void visit(AppStore& store, Walk& walk, const QList<Route>& path, const QString& ready,
           const QString& screen) {
    store.setPath(path);
    QTRY_VERIFY2_WITH_TIMEOUT(shown(walk.window, ready), qPrintable(screen), kWait);
    walk.check(screen);
}

//! Taps a file row and checks its preview once `ready` shows; its back button closes it again.
void openAndClose(WindowDriver& driver, Walk& walk, const QString& name, const QString& ready,
                  const QString& screen) {
    QTRY_VERIFY2_WITH_TIMEOUT(shown(walk.window, name), qPrintable(screen), kWait);
    driver.tap(shown(walk.window, name));
    QTRY_VERIFY2_WITH_TIMEOUT(shown(walk.window, ready), qPrintable(screen), kWait);
    walk.check(screen);
    driver.tap(shown(walk.window, u"filePreview.back"_s));
    QTRY_VERIFY2_WITH_TIMEOUT(!shown(walk.window, ready), qPrintable(screen), kWait);
}

RoomDestination teamRoom() {
    return {u"!team-dev:orvanta.local"_s, u"研发团队"_s, {}, {}, {}, false};
}

} // namespace

void AppWalkTests::initTestCase() {
    QGuiApplication::setFont(QFont(StyleFonts::kSystemFamily));
    QQuickStyle::setStyle(u"Basic"_s);
}

void AppWalkTests::walksEveryRoomAgainFromItsCachedHistory() {
    TestDeployment deployment(u"demo.json"_s);
    QTemporaryDir folder;
    CachingApp first(folder.path(), std::nullopt);
    SignedInApp::show(first.window);
    first.driver.signIn(deployment.address());
    QTRY_VERIFY_WITH_TIMEOUT(first.store.signedIn(), kWait);
    awaitHome(first.store);
    Walk walk{first.window, {}};
    walk.check(u"home"_s);
    walkRooms(first.store, walk, u"first sign-in,"_s);
    // Each room's history is on disk before the app goes.
    const QList<RoomDestination> rooms = roomsOf(first.store);
    const auto kept = std::count_if(rooms.begin(), rooms.end(), [&](const RoomDestination& room) {
        return first.store.allowsRoom(room.id) && !first.store.readOnly().contains(room.id);
    });
    QTRY_VERIFY_WITH_TIMEOUT(cachedFiles(folder.path()) >= kept, kWait);
    // A store's requests end with it only when the app ends; the first one rests until then.
    first.window.hide();
    QTRY_VERIFY(!first.store.sceneActive());

    CachingApp second(folder.path(), first.store.session());
    SignedInApp::show(second.window);
    Walk again{second.window, walk.broken};
    awaitHome(second.store);
    walkRooms(second.store, again, u"after a restart,"_s);
    QVERIFY2(again.broken.isEmpty(), qPrintable(again.report()));
}

void AppWalkTests::walksTheWorkbenchTheTaskAndEveryPreview() {
    TestDeployment deployment(u"demo.json"_s);
    SignedInApp demo;
    demo.signIn(deployment.address());
    if (QTest::currentTestFailed())
        return;
    AppStore& store = demo.store;
    awaitHome(store);
    Walk walk{demo.window, {}};

    // The teams tab, a team's page and each screen of the workbench.
    store.setSelectedTab(1);
    walk.check(u"teams"_s);
    visit(store, walk, {Route::team(store.teams().first().name)}, u"team.title"_s, u"team page"_s);
    store.setPath({});
    store.setSelectedTab(2);
    const QStringList screens{u"workbench.board"_s, u"workbench.artifacts"_s, u"workbench.files"_s};
    for (int page = 0; page < screens.size(); ++page) {
        store.setWorkspace(page);
        QTRY_VERIFY_WITH_TIMEOUT(shown(walk.window, screens[page]), kWait);
        walk.check(screens[page]);
    }

    // A task's tabs and a node's page.
    const auto tasks = store.tasks();
    const auto main = std::find_if(tasks.begin(), tasks.end(), [](const BoardTask& task) {
        return task.id.endsWith(u"/T-100");
    });
    QVERIFY(main != tasks.end());
    const QString task = main->id;
    visit(store, walk, {Route::task(task)}, u"taskDetail.title"_s, u"task "_s + task);
    QObject* detail = shown(walk.window, u"taskDetail"_s)->property("model").value<QObject*>();
    for (const int tab : {1, 2}) {
        detail->setProperty("tab", tab);
        walk.check(u"task %1, tab %2"_s.arg(task).arg(tab));
    }
    visit(store, walk, {Route::task(task, u"T-102"_s)}, u"nodePage.T-102"_s, u"node page T-102"_s);

    // Each kind of preview the demo holds: Markdown text, PDF and slides, with their share and
    // save buttons.
    visit(store, walk, {Route::room(teamRoom())}, u"chat.row.$team3b"_s, u"team room"_s);
    openAndClose(demo.driver, walk, u"messageFiles.$team2b.0"_s, u"previewContent.markdown"_s,
                 u"Markdown preview"_s);
    openAndClose(demo.driver, walk, u"messageFiles.$team3.0"_s, u"previewContent.pdf"_s,
                 u"PDF preview"_s);
    openAndClose(demo.driver, walk, u"messageFiles.$team3b.0"_s, u"slides.bar"_s,
                 u"slide preview"_s);

    // The team assistant's room context, its files led by the gallery of the room's images.
    const QList<RoomDestination> assistants = store.assistantRooms();
    const auto leader = std::find_if(assistants.begin(), assistants.end(), [](const auto& room) {
        return room.id == u"!leader-zhangwei:orvanta.local"_s;
    });
    QVERIFY(leader != assistants.end());
    visit(store, walk, {Route::room(*leader)}, u"chat.context"_s, u"team assistant's room"_s);
    demo.driver.tap(shown(walk.window, u"chat.context"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shown(walk.window, u"gallery.thumbnail.2"_s), kWait);
    walk.check(u"room context"_s);
    visit(store, walk, {Route::room(teamRoom())}, u"chat.row.$team3b"_s, u"team room again"_s);

    // Saving into a team's area: the menu is inside the window, and gone once a team is chosen.
    demo.driver.tap(shown(walk.window, u"messageFiles.$team2b.0"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shown(walk.window, u"filePreview.save"_s), kWait);
    demo.driver.tap(shown(walk.window, u"filePreview.save"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shown(walk.window, u"filePreview.saveTeam.0"_s), kWait);
    walk.check(u"save menu"_s);
    demo.driver.tap(shown(walk.window, u"filePreview.saveTeam.0"_s));
    walk.expect([&] { return !shown(walk.window, u"filePreview.saveTeam.0"_s); },
                u"saving into a team: the save menu is still drawn after the choice"_s);
    walk.check(u"saving into a team"_s);
    QVERIFY2(walk.broken.isEmpty(), qPrintable(walk.report()));
}

// The web engine is readied before the application exists, as the app does.
int main(int argc, char** argv) {
    WebContent::prepare();
    QGuiApplication application(argc, argv);
    AppWalkTests tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}
