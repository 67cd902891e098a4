#include "Shell/AppWindow.h"
#include "Store/AppStore.h"

#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

namespace {

//! The application entry: one phone-sized window showing the root view.
class OrvantaApp {
public:
    static int main(int argc, char** argv);
};

int OrvantaApp::main(int argc, char** argv) {
    AppWindow::prepareProcess();
    QGuiApplication application(argc, argv);
    AppWindow::prepareApplication();

    // The one store, for the life of the window; every screen gets it as a property.
    AppStore store;
    AppWindow window(store);
    if (!window.loaded())
        return 1;
    window.show();
    return QGuiApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    return OrvantaApp::main(argc, argv);
}
