// The app's start as OrvantaApp does it, for the launch benchmarks: the store reads the session
// from the keychain (a keyring the benchmark started) while the window draws. It prints one line
// when the first frame that shows what a person waits for has been drawn, then exits:
//     frame main_ms=<main thread's processor time> rss_mib=<resident memory>
// or, when a frame before it showed the screen a person must not see on the way there, and exits
// with status 2:
//     wrong <the name of the item it showed>
// ORVANTA_LAUNCH_EXPECT is "home" (the home list's rows, never the sign-in form) or "signIn" (the
// sign-in form, never the home pages). With ORVANTA_LAUNCH_SAVE set the probe only writes that
// session JSON into the keychain (empty: deletes the saved one), prints "saved" and exits.
#include "ProcessFigures.h"
#include "Shell/AppWindow.h"
#include "Store/AppStore.h"
#include "JSON/JSONDecoding.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

namespace {

//! A visible item of some size whose name starts with `prefix` and ends with `suffix`, or null.
QQuickItem* shownItem(QQuickItem* item, const QString& prefix, const QString& suffix) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName().startsWith(prefix) && item->objectName().endsWith(suffix) &&
        item->width() > 0 && item->height() > 0)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = shownItem(child, prefix, suffix))
            return found;
    return nullptr;
}

//! Writes or deletes the saved session; the status the process exits with.
int saveSession(const QByteArray& json) {
    SessionVault vault;
    try {
        if (json.isEmpty())
            QCoro::waitFor(vault.clear());
        else
            QCoro::waitFor(vault.save(decodeJSON<AccountSession>(json)));
    } catch (const std::exception&) {
        return 1;
    }
    std::printf("saved\n");
    return 0;
}

//! What a start waits for, and what it must never show before it.
struct Expected {
    QString prefix;
    QString suffix;
    QString never;
};

Expected expected() {
    if (qgetenv("ORVANTA_LAUNCH_EXPECT") == "home")
        return {QStringLiteral("home."), QStringLiteral(".row"), QStringLiteral("signIn.")};
    return {QStringLiteral("signIn."), QStringLiteral("submit"), QStringLiteral("root.")};
}

} // namespace

int main(int argc, char** argv) {
    AppWindow::prepareProcess();
    QGuiApplication application(argc, argv);
    AppWindow::prepareApplication();
    if (qEnvironmentVariableIsSet("ORVANTA_LAUNCH_SAVE"))
        return saveSession(qgetenv("ORVANTA_LAUNCH_SAVE"));

    AppStore store;
    AppWindow window(store);
    if (!window.loaded())
        return 1;
    const Expected wanted = expected();
    // What the frame being prepared shows; it is drawn once swapped.
    bool framed = false;
    QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [&] {
        framed = shownItem(window.rootObject(), wanted.prefix, wanted.suffix);
        if (QQuickItem* wrong = shownItem(window.rootObject(), wanted.never, {});
            wrong && !framed) {
            std::printf("wrong %s\n", qPrintable(wrong->objectName()));
            std::fflush(stdout);
            QGuiApplication::exit(2);
        }
    });
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        if (!framed)
            return;
        std::printf("frame main_ms=%.3f rss_mib=%.1f\n", threadMilliseconds(), residentMiB());
        std::fflush(stdout);
        QGuiApplication::exit(0);
    });
    window.show();
    return QGuiApplication::exec();
}
