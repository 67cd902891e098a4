/*
 * Declares a QObject whose private slots QtTest finds and runs through the meta-object.
 */
#pragma once

#include <QObject>

class AppStoreKeychainTests : public QObject {
    Q_OBJECT

private slots:
    void savedSessionSurvivesARelaunchAndSignOutDeletesIt();
    void secondLaunchMergesTheCachedHistory();
    void dashboardConnection_data();
    void dashboardConnection();
};
