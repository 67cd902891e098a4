/*
 * Sets up the process and the application for Qt Quick, loads the root view over the store and
 * passes the scene phase on to the store. The static steps come first: prepareProcess, then
 * prepareApplication, then the constructor.
 */
#include "Shell/AppWindow.h"

#include "Store/AppStore.h"
#include "Style/Environment.h"
#include "Style/Style.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

void AppWindow::prepareProcess() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void AppWindow::addModulePaths(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine->addImportPath(QStringLiteral(ORVANTA_QML_MODULES));
}

void AppWindow::prepareApplication() {
    QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QGuiApplication::setApplicationName(QStringLiteral("OrvantaMobile"));
    QGuiApplication::setFont(QFont(StyleFonts::kSystemFamily));
    StyleFonts::readSystemFonts();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

AppWindow::AppWindow(AppStore& store) : m_store(store) {
    addModulePaths(engine());
    // Initial properties and import paths must be in place before setSource, which creates the
    // root object.
    setInitialProperties({{QStringLiteral("store"), QVariant::fromValue(&store)}});
    setResizeMode(QQuickView::SizeRootObjectToView);
    resize(kSize);
    setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvanta/UI/RootView.qml")));
    if (!loaded())
        return;
    // The module registers its types while the root view loads, so the environment exists now.
    const int environmentType = qmlTypeId("Orvanta.UI", 1, 0, "Environment");
    m_environment = engine()->singletonInstance<Environment*>(environmentType);
    // Connected before setWindow, so a phase change that it causes is heard; the direct call below
    // covers the phase already reached.
    QObject::connect(m_environment, &Environment::scenePhaseChanged, &store,
                     [this] { followScene(); });
    m_environment->setWindow(this);
    followScene();
}

// Needs m_environment, which stays null when the root view fails to load.
void AppWindow::followScene() {
    m_store.setSceneActive(m_environment->scenePhase() == Environment::ScenePhase::Active);
}
