#pragma once

#include "QmlDeployment.h"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>

//! Readies each test engine as the app readies its own: the Basic style and our module's path;
//! the tests that need a signed-in store reach the local test deployment as `deployment`.
class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("deployment"), &m_deployment);
    }
    void cleanupTestCase() { m_deployment.shutDown(); }

private:
    QmlDeployment m_deployment;
};
