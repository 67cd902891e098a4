/*
 * Declares tests for failing resources, archived history and derived task data; a _data slot
 * supplies the rows for the test it is named after, and slots without one run once.
 */
#pragma once

#include <QObject>

class AppStoreRefreshTests : public QObject {
    Q_OBJECT

private slots:
    void failureLines_data();
    void failureLines();
    void accountExpiryEndsTheRefresh();
    void newlyArchivedRoomLosesItsHistoryOnce();

    // Task progress and the per-room task record.
    void fillsTaskProgressAndRoomTasks();
    void taskListDecidesTheProgress_data();
    void taskListDecidesTheProgress();
    void incompleteRefreshMarksNothing_data();
    void incompleteRefreshMarksNothing();
    void failedWorkflowKeepsRoomLinks_data();
    void failedWorkflowKeepsRoomLinks();
    void resetEmptiesTheTaskFields();
};
