#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickStyle>

//! Readies each test engine as the app readies its own: the Basic style and our module's path.
class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
};
