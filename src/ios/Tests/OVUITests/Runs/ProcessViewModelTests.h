/*
 * Declares the Qt Test slots for the process panel, covering its header, rows and groups, search
 * targets, waits and row details; one `_data` slot feeds the header test.
 */
#pragma once

#include <QObject>

class ProcessViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void headerMarks_data();
    void headerMarks();
    void openStateLivesInTheScreenState();
    void rowsFollowDisplayStepsAndGroups();
    void searchTargetOpensItsTimelineGroupAndThinkingRow();
    void searchTargetElsewhereOnlyEnlargesRows();
    void aWaitReplacesTheLiveIndicatorAndRedrawsAtItsDeadline();
    void aFarDeadlineIsArmedInSteps();
    void waitsOfOtherSendersDoNotHoldTheRun();
    void aRowOpensItsDetails();
    void aFailedRowAtAnAccessibilitySizeAsksForTheSheet();
};
