#include "LaunchEndToEndTests.h"

#include "Shell/AppWindow.h"
#include "Store/AppStore.h"
#include "Support/MappedLibraries.h"
#include "Support/StoreSupport.h"
#include "TestDeployment.h"
#include "TestSupport.h"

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
    // What the launch shows makes no web view, media, PDF, slide or scan view and no dictation,
    // so neither the web engine nor a media library is loaded with it.
    QCOMPARE(MappedLibraries::found(), QStringList());
    store.setSceneActive(false);
    if (saved)
        awaitTask(store.logout());
}

// The launches above loaded none of those libraries because nothing showed what needs them, not
// because the check cannot see one: each module brings its own (the media module also comes with
// the first dictation, LoadedSpeechPlatformTests).
void LaunchEndToEndTests::lazyLibrariesComeWithTheirModulesOnly_data() {
    QTest::addColumn<QString>("made");
    QTest::addColumn<QStringList>("libraries");
    QTest::newRow("web view") << QStringLiteral("import Orvanta.Web\nPrivateProfile {}")
                              << MappedLibraries::web;
    QTest::newRow("PDF view") << QStringLiteral("import Orvanta.Media\nPDFPagesViewModel {}")
                              << MappedLibraries::media;
}

void LaunchEndToEndTests::lazyLibrariesComeWithTheirModulesOnly() {
    QFETCH(QString, made);
    QFETCH(QStringList, libraries);
    QCOMPARE(MappedLibraries::found(libraries), QStringList());
    QQmlEngine engine;
    AppWindow::addModulePaths(&engine);
    QQmlComponent component(&engine);
    component.setData(made.toUtf8(), QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY2(MappedLibraries::all(libraries), qPrintable(MappedLibraries::found().join(u", ")));
}

int main(int argc, char** argv) {
    AppWindow::prepareProcess();
    QGuiApplication application(argc, argv);
    AppWindow::prepareApplication();
    LaunchEndToEndTests tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}
