// The app's start as OrvantaApp does it, with the session handed in instead of read from the
// keychain, for the launch benchmarks. It prints one line when the first frame that shows what
// a person waits for has been drawn, then exits:
//     frame main_ms=<main thread's processor time> rss_mib=<resident memory>
// ORVANTA_LAUNCH_SESSION holds the session's JSON (absent: signed out, the sign-in form is the
// frame waited for); ORVANTA_LAUNCH_CACHE the message cache's folder.
#include "Files/WebContent.h"
#include "Network/APIClient.h"
#include "NoVault.h"
#include "ProcessFigures.h"
#include "Shell/AppWindow.h"
#include "Store/AppStore.h"
#include "Store/MessageCache.h"
#include "JSON/JSONDecoding.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

namespace {

//! Any item named `prefix`… that is visible and has a size: a drawn conversation row.
bool showsItem(QQuickItem* item, const QString& prefix, const QString& suffix) {
    if (!item || !item->isVisible())
        return false;
    if (item->objectName().startsWith(prefix) && item->objectName().endsWith(suffix) &&
        item->width() > 0 && item->height() > 0)
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](QQuickItem* child) { return showsItem(child, prefix, suffix); });
}

std::optional<AccountSession> handedSession() {
    const QByteArray json = qgetenv("ORVANTA_LAUNCH_SESSION");
    if (json.isEmpty())
        return std::nullopt;
    return decodeJSON<AccountSession>(json);
}

} // namespace

int main(int argc, char** argv) {
    WebContent::prepare();
    QGuiApplication application(argc, argv);
    AppWindow::prepareApplication();

    const std::optional<AccountSession> session = handedSession();
    AppStore store(session, std::make_unique<APIClient>(), std::make_unique<NoVault>(),
                   std::make_unique<MessageCache>(qEnvironmentVariable("ORVANTA_LAUNCH_CACHE")));
    AppWindow window(store);
    if (!window.loaded())
        return 1;
    const QString prefix = session ? QStringLiteral("home.") : QStringLiteral("signIn.");
    const QString suffix = session ? QStringLiteral(".row") : QStringLiteral("submit");
    // Whether the frame being prepared shows the rows; it is drawn once swapped.
    bool framed = false;
    QObject::connect(&window, &QQuickWindow::afterAnimating, &window,
                     [&] { framed = showsItem(window.rootObject(), prefix, suffix); });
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
