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

//! Walks screens and notes on each every broken layout rule, so that one run reports them all.
struct Walk {
    QQuickWindow& window;
    QStringList broken;

    //! Waits, within bounds, for the screen to come to rest with its layout whole; what is still
    //! broken then is noted under the screen's name.
    void check(const QString& screen) {
        const bool whole = QTest::qWaitFor(
            [&] {
                return LayoutInvariants::popupsAtRest(window) &&
                       LayoutInvariants::brokenLayout(window).isEmpty();
            },
            kSettle);
        if (whole)
            return;
        for (const QString& issue : LayoutInvariants::brokenLayout(window))
            broken.append(screen + u": "_s + issue);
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

// The web engine is readied before the application exists, as the app does.
int main(int argc, char** argv) {
    WebContent::prepare();
    QGuiApplication application(argc, argv);
    AppWalkTests tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}
