#include "AppStore.h"
#include "Environment.h"
#include "Style.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

namespace {

//! The application entry: one phone-sized window showing the root view.
class OrvantaApp {
public:
    static int main(int argc, char** argv);

private:
    static constexpr QSize kWindowSize{390, 844};
};

int OrvantaApp::main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QGuiApplication::setApplicationName(QStringLiteral("OrvantaMobile"));
    QGuiApplication::setFont(QFont(StyleFonts::kSystemFamily));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // The one store, for the life of the window; every screen gets it as a property.
    AppStore store;
    QQuickView window;
    window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window.setInitialProperties({{QStringLiteral("store"), QVariant::fromValue(&store)}});
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(kWindowSize);
    window.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvanta/UI/RootView.qml")));
    if (window.status() == QQuickView::Error)
        return 1;
    // The module registers its types while the root view loads, so the environment exists now.
    const int environmentType = qmlTypeId("Orvanta.UI", 1, 0, "Environment");
    auto* environment = window.engine()->singletonInstance<Environment*>(environmentType);
    // The store runs its loops only while the scene is active.
    const auto followScene = [&store, environment] {
        store.setSceneActive(environment->scenePhase() == Environment::ScenePhase::Active);
    };
    QObject::connect(environment, &Environment::scenePhaseChanged, &store, followScene);
    environment->setWindow(&window);
    followScene();
    window.show();
    return QGuiApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    return OrvantaApp::main(argc, argv);
}
