/*
 * Declares the tests for the main window's view models as private slots that Qt Test runs in
 * declared order. Only the common prefix test is table-driven, fed by the slot with the _data
 * suffix.
 */
#pragma once

#include <QObject>

class RootViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void mainAreaFollowsTheConnection();
    void resourcePanelNeedsAConnectionWithoutSyncTrouble();
    void selectingTheSameTabWritesNothing();
    void titleIsTheSelectedTabsLabel();
    void alertOnlyWhileSignedInAndDismissClears();
    void accountSheetFollowsItsButtonAndTheSession();
    void syncRetryRenewsOnlyTheToken();
    void navigatorKeepsTheCommonPrefix_data();
    void navigatorKeepsTheCommonPrefix();
    void navigatorAnnouncesOnlyChangedPaths();
    void backDropsTheTopRoute();
    void destinationTurnsUnavailableWhenItsTargetGoes();
    void aTaskRouteHandsItsNodeToTheTaskScreen();
};
