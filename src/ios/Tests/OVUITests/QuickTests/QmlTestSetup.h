#pragma once

#include "Shell/AppWindow.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickStyle>

//! Readies each test engine as the app readies its own: the Basic style and our modules' paths.
class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
    void qmlEngineAvailable(QQmlEngine* engine) { AppWindow::addModulePaths(engine); }
};
