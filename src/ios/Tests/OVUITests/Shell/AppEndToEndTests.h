/*
 * Declares the Qt Test slots for the app's end-to-end tests; `initTestCase` runs before the
 * others.
 */
#pragma once

#include <QObject>

class AppEndToEndTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void signsInAndFollowsTheManagersRoom();
    void opensTheManagersRoomAndSeesTheAgentsPosts();
    void opensTheTeamsPresentationInTheSlideViewer();
};
