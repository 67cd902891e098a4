#pragma once

#include <QObject>

class EnvironmentTests : public QObject {
    Q_OBJECT

private slots:
    void accessibilitySizesAreFlagged_data();
    void accessibilitySizesAreFlagged();
    void sceneIsActiveWhileTheWindowIsShown();
    void focusLossKeepsTheSceneActive();
    void equalWritesAnnounceNothing();
};
