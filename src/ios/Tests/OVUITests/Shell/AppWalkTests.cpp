#include "AppWalkTests.h"

#include "Shell/AppWindow.h"
#include "Store/MessageCache.h"
#include "Style/Style.h"
#include "Support/LayoutInvariants.h"
#include "Support/SignedInApp.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 30000;
//! How long a screen may take to come to rest before what it shows is taken as its layout: a
//! bound a loaded machine stays inside; a screen that comes to rest ends the wait at once.
constexpr int kSettle = 15000;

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

//! With the return-to-latest button shown and the timeline at its newest end, the newest row
//! stands above the button, so that the button covers none of its actions.
void expectLatestRowClear(Walk& walk, const QString& screen) {
    QQuickItem* button = shown(walk.window, u"chat.latest"_s);
    QQuickItem* timeline = shown(walk.window, u"chat.timeline"_s);
    if (!button || !timeline)
        return;
    QMetaObject::invokeMethod(timeline, "positionViewAtBeginning");
    timeline->setProperty("contentY", timeline->property("originY").toReal() +
                                          timeline->property("contentHeight").toReal() +
                                          timeline->property("bottomMargin").toReal() -
                                          timeline->height());
    const auto newestRow = [&]() -> QQuickItem* {
        QQuickItem* newest = nullptr;
        const auto content = timeline->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* row : content->childItems())
            if (row->isVisible() && row->objectName().startsWith(u"chat.row."_s) &&
                (!newest || row->y() > newest->y()))
                newest = row;
        return newest;
    };
    walk.expect(
        [&] {
            QQuickItem* newest = newestRow();
            if (!button->isVisible() || !newest)
                return !button->isVisible();
            return LayoutInvariants::sceneRect(newest).bottom() <=
                   LayoutInvariants::sceneRect(button).top() + LayoutInvariants::kSlack;
        },
        screen + u": the return-to-latest button covers the newest row"_s);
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
        expectLatestRowClear(walk, pass + u" room "_s + room.name);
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

//! The slide preview, then the slide zoomed in twice, which keeps its middle in the middle of
//! its view.
void zoomTheSlideTwice(WindowDriver& driver, Walk& walk) {
    QTRY_VERIFY_WITH_TIMEOUT(shown(walk.window, u"messageFiles.$team3b.0"_s), kWait);
    driver.tap(shown(walk.window, u"messageFiles.$team3b.0"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shown(walk.window, u"slides.bar"_s), kWait);
    walk.check(u"slide preview"_s);
    // The slides' own bar: a closed PDF preview may keep one of its own.
    QQuickItem* larger =
        WindowDriver::find(shown(walk.window, u"slides.bar"_s), u"pageBar.larger"_s);
    QQuickItem* view = shown(walk.window, u"slides.view"_s);
    QQuickItem* slide = shown(walk.window, u"slides.canvas"_s);
    QVERIFY(larger && view && slide);
    for (int step = 0; step < 2; ++step)
        driver.tap(larger);
    walk.expect(
        [&] {
            const QPointF middle =
                slide->mapToItem(view, {slide->width() / 2, slide->height() / 2});
            return slide->width() > 1.9 * view->width() &&
                   qAbs(middle.x() - view->width() / 2) < 1 &&
                   qAbs(middle.y() - view->height() / 2) < 1;
        },
        u"zoomed slide: its middle left the middle of the view"_s);
    walk.check(u"zoomed slide"_s);
    driver.tap(shown(walk.window, u"filePreview.back"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!shown(walk.window, u"slides.bar"_s), kWait);
}

RoomDestination teamRoom() {
    return {u"!team-dev:orvanta.local"_s, u"研发团队"_s, {}, {}, {}, false};
}

const QString kLongRoom = u"!long:orvanta.local"_s;

//! The demo with one more room, "长会话", of `count` messages between the person and 李娜, one
//! to four lines long, so that rows far from the viewport differ from the ones it was laid out
//! with. The last one quotes the message at `quoted`; only the one at `needle` says "needle".
QString withLongRoom(const QString& folder, int count, int quoted, int needle) {
    QFile demo(QStringLiteral(OV_TESTSERVER_FIXTURES "/demo.json"));
    if (!demo.open(QIODevice::ReadOnly))
        return {};
    QJsonObject fixture = QJsonDocument::fromJson(demo.readAll()).object();
    const QString person = u"@zhangwei:orvanta.local"_s;
    const QString lina = u"@lina:orvanta.local"_s;
    QJsonArray timeline;
    for (int index = 1; index <= count; ++index) {
        QString body = u"第 %1 条"_s.arg(index);
        for (int line = 0; line < index % 4; ++line)
            body += u"\n这一段补充说明周会的安排，以及接下来几天每个人的分工和交付时间。"_s;
        if (index == needle)
            body += u" needle"_s;
        if (index == count)
            body = u"> <%1> 第 %2 条\n\n回到第 %2 条再看一下。"_s.arg(lina).arg(quoted);
        QJsonObject content{{u"msgtype"_s, u"m.text"_s}, {u"body"_s, body}};
        if (index == count)
            content[u"m.relates_to"_s] = QJsonObject{
                {u"m.in_reply_to"_s, QJsonObject{{u"event_id"_s, u"$long%1"_s.arg(quoted)}}}};
        timeline.append(QJsonObject{{u"id"_s, u"$long%1"_s.arg(index)},
                                    {u"sender"_s, index % 2 == 0 ? person : lina},
                                    {u"content"_s, content}});
    }
    QJsonArray rooms = fixture[u"rooms"_s].toArray();
    rooms.append(QJsonObject{
        {u"id"_s, kLongRoom},
        {u"name"_s, u"长会话"_s},
        {u"creator"_s, lina},
        {u"members"_s, QJsonArray{QJsonObject{{u"user"_s, person}}}},
        {u"timeline"_s, timeline},
        // Read to its end: the room opens at its newest message.
        {u"read_markers"_s,
         QJsonObject{{person, QJsonObject{{u"fully_read"_s, u"$long%1"_s.arg(count)}}}}}});
    fixture[u"rooms"_s] = rooms;
    QFile written(folder + u"/long-room.json"_s);
    if (!written.open(QIODevice::WriteOnly))
        return {};
    written.write(QJsonDocument(fixture).toJson(QJsonDocument::Compact));
    return written.fileName();
}

//! Notes in `walk` when the row of `event` does not come to rest in the middle of the timeline.
void expectCentred(Walk& walk, const QString& event, const QString& jump) {
    walk.expect(
        [&] {
            QQuickItem* timeline = shown(walk.window, u"chat.timeline"_s);
            QQuickItem* row = shown(walk.window, u"chat.row."_s + event);
            if (!timeline || !row || timeline->property("moving").toBool())
                return false;
            const double centre = row->mapToItem(timeline, QPointF(0, row->height() / 2)).y();
            return std::abs(centre - timeline->height() / 2) <= 2;
        },
        jump + u": the row of "_s + event + u" does not stand in the middle of the timeline"_s);
}

//! A visible text of the window that holds `part`, none when no text does.
QQuickItem* textHolding(QQuickItem* item, const QString& part) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->property("text").toString().contains(part))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = textHolding(child, part))
            return found;
    return nullptr;
}

//! Opens the thread of a message through its context menu.
void openThread(SignedInApp& app, const QString& message) {
    QQuickItem* bubble = shown(app.window, u"chat.bubble."_s + message);
    QVERIFY(bubble);
    const QPointF centre = bubble->mapToScene(QPointF(bubble->width() / 2, bubble->height() / 2));
    QTest::mouseClick(&app.window, Qt::RightButton, {}, centre.toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(shown(app.window, u"chat.menu.thread"_s), kWait);
    app.driver.tap(shown(app.window, u"chat.menu.thread"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shown(app.window, u"chat.leaveThread"_s), kWait);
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
    zoomTheSlideTwice(demo.driver, walk);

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

void AppWalkTests::jumpsBringTheirRowToTheMiddleOfALongRoom() {
    QTemporaryDir folder;
    TestDeployment deployment(withLongRoom(folder.path(), 300, 200, 30));
    SignedInApp demo;
    demo.signIn(deployment.address());
    if (QTest::currentTestFailed())
        return;
    AppStore& store = demo.store;
    awaitHome(store);
    Walk walk{demo.window, {}};
    visit(store, walk, {Route::room({kLongRoom, u"长会话"_s, {}, {}, {}, false})},
          u"chat.row.$long300"_s, u"long room"_s);

    // A tapped quote, of a message a sync did not bring.
    demo.driver.tap(shown(walk.window, u"chat.quote.$long300"_s));
    expectCentred(walk, u"$long200"_s, u"the quote"_s);

    // A search hit further back.
    demo.driver.tap(shown(walk.window, u"chat.search"_s));
    QTRY_VERIFY_WITH_TIMEOUT(shown(walk.window, u"search.field"_s), kWait);
    demo.driver.type(u"search.field"_s, u"needle"_s);
    const auto hit = [&] {
        QQuickItem* local = shown(walk.window, u"search.local.$long30"_s);
        return local ? local : shown(walk.window, u"search.remote.$long30"_s);
    };
    QTRY_VERIFY_WITH_TIMEOUT(hit(), kWait);
    demo.driver.tap(hit());
    expectCentred(walk, u"$long30"_s, u"the search hit"_s);

    // Back from a thread opened on a message: the message it was opened on.
    openThread(demo, u"$long30"_s);
    if (QTest::currentTestFailed())
        return;
    demo.driver.tap(shown(walk.window, u"chat.leaveThread"_s));
    expectCentred(walk, u"$long30"_s, u"the return from the thread"_s);
    walk.check(u"long room after its jumps"_s);
    QVERIFY2(walk.broken.isEmpty(), qPrintable(walk.report()));
}

void AppWalkTests::aThreadShowsTheCredentialCardOfItsRequest() {
    TestDeployment deployment(u"demo.json"_s);
    SignedInApp demo;
    demo.signIn(deployment.address());
    if (QTest::currentTestFailed())
        return;
    AppStore& store = demo.store;
    awaitHome(store);
    Walk walk{demo.window, {}};
    const QList<RoomDestination> assistants = store.assistantRooms();
    const auto manager = std::find_if(assistants.begin(), assistants.end(), [](const auto& room) {
        return room.id == u"!manager-zhangwei:orvanta.local"_s;
    });
    QVERIFY(manager != assistants.end());
    visit(store, walk, {Route::room(*manager)}, u"secureInput.title"_s, u"Manager's room"_s);
    openThread(demo, u"$mz3"_s);
    if (QTest::currentTestFailed())
        return;
    walk.expect([&] { return shown(walk.window, u"secureInput.title"_s) != nullptr; },
                u"the request's thread: no credential card"_s);
    walk.expect([&] { return !textHolding(demo.window.contentItem(), u"[secure_input:"_s); },
                u"the request's thread: the marker is shown"_s);
    walk.check(u"the request's thread"_s);
    QVERIFY2(walk.broken.isEmpty(), qPrintable(walk.report()));
}

// The web engine is readied before the application exists, as the app does.
int main(int argc, char** argv) {
    AppWindow::prepareProcess();
    QGuiApplication application(argc, argv);
    AppWalkTests tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}
