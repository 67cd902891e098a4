/*
 * Qt's meta-object system finds these private slots, and Qt Test runs the tests in declaration
 * order, all on the same object. A slot with the suffix _data is not a test itself: it fills the
 * table for the slot of the same name, which then runs once per row.
 */
#pragma once

#include <QObject>

class TaskDetailViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void stageColours_data();
    void stageColours();
    void durations_data();
    void durations();
    void runTime_data();
    void runTime();
    void overviewTexts_data();
    void overviewTexts();
    void dependencyNames();
    void recordMatchesTeamProjectAndTask();
    void revisionFollowsTheTasksExecutions();
    // Loads against a loopback server.
    void loadsSnapshotMetadataAndFiles();
    void switchingBetweenTasksOfEqualStatusShowsTheNewTask();
    void sessionChangeDuringMetadataAppliesNothing();
    void everyFailureAddsItsLine();
    void aFailureNamesItsCause_data();
    void aFailureNamesItsCause();
    void foreignSnapshotKeepsTheEarlierOne();
    void entryOpensItsNodeOnce();
    void missingEntryNodeShowsTheNotice();
    void theDemoBoardAndDetailTellOneProgress();
    void theAssigneesAvatarIsTheAgentsOwn_data();
    void theAssigneesAvatarIsTheAgentsOwn();
};
