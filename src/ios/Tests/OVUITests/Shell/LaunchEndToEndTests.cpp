#include "LaunchEndToEndTests.h"

#include "Shell/AppWindow.h"
#include "Store/AppStore.h"
#include "Support/StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

namespace {

constexpr int kWait = 30000;

//! A visible item of some size whose name starts with `prefix` and ends with `suffix`.
bool shows(QQuickItem* item, const QString& prefix, const QString& suffix = {}) {
    if (!item || !item->isVisible())
        return false;
    if (item->objectName().startsWith(prefix) && item->objectName().endsWith(suffix) &&
        item->width() > 0 && item->height() > 0)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](QQuickItem* child) { return shows(child, prefix, suffix); });
}

//! The web engine's libraries this process has loaded, as the system maps them.
QStringList webEngineLibraries() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no maps)")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line.mid(line.indexOf('/')));
        if (line.contains('/') && path.section(u'/', -1).startsWith(u"libQt6WebEngine") &&
            !found.contains(path))
            found.append(path);
    }
    return found;
}

} // namespace

void LaunchEndToEndTests::initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

void LaunchEndToEndTests::launchDrawsOnlyTheScreenTheKeychainCallsFor_data() {
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("shownSuffix");
    QTest::addColumn<QString>("never");
    QTest::newRow("signed in: the home list, never the sign-in form") << true << "home.room:"
                                                                      << ".row"
                                                                      << "signIn.";
    QTest::newRow("signed out: the sign-in form, never the home pages") << false << "signIn.submit"
                                                                        << ""
                                                                        << "root.";
}

// Against the real Secret Service that scripts/with-keyring starts: the app as OrvantaApp starts
// it, reading the session from the keychain while its window draws.
void LaunchEndToEndTests::launchDrawsOnlyTheScreenTheKeychainCallsFor() {
    QFETCH(bool, saved);
    QFETCH(QString, shown);
    QFETCH(QString, shownSuffix);
    QFETCH(QString, never);
    TestDeployment deployment(QStringLiteral("demo.json"));
    {
        AppStore earlier(std::nullopt, std::make_unique<APIClient>(),
                         std::make_unique<SessionVault>(), nullptr);
        awaitTask(SessionVault().clear());
        if (saved)
            QVERIFY(signInAs(earlier, deployment, QStringLiteral("zhangwei")));
    }

    AppStore store;
    AppWindow window(store);
    QVERIFY(window.loaded());
    // Each frame is read as it is prepared, up to the first that shows the right screen.
    bool reached = false;
    int wrongFrames = 0;
    QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [&] {
        if (reached)
            return;
        if (shows(window.rootObject(), never))
            ++wrongFrames;
        reached = shows(window.rootObject(), shown, shownSuffix);
    });
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(reached, kWait);
    QVERIFY2(wrongFrames == 0,
             qPrintable(QStringLiteral("%1 frames showed %2").arg(wrongFrames).arg(never)));
    // What the launch shows makes no web view, so the web engine is not loaded with it.
    QCOMPARE(webEngineLibraries(), QStringList());
    store.setSceneActive(false);
    if (saved)
        awaitTask(store.logout());
}

// The launches above loaded no web engine because nothing showed a web view, not because the
// check cannot see one: the web module brings it.
void LaunchEndToEndTests::theWebEngineComesWithTheWebModuleOnly() {
    QCOMPARE(webEngineLibraries(), QStringList());
    QQmlEngine engine;
    AppWindow::addModulePaths(&engine);
    QQmlComponent profile(&engine);
    profile.setData("import Orvanta.Web\nPrivateProfile {}", QUrl());
    std::unique_ptr<QObject> made(profile.create());
    QVERIFY2(made, qPrintable(profile.errorString()));
    QVERIFY(webEngineLibraries().size() >= 2);
}

int main(int argc, char** argv) {
    AppWindow::prepareProcess();
    QGuiApplication application(argc, argv);
    AppWindow::prepareApplication();
    LaunchEndToEndTests tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}
