/*
 * Declares a Qt Test class: QtTest runs its private slots in declaration order and calls each
 * `_data` slot first, to supply the rows for its namesake.
 */
#pragma once

#include <QObject>

class TaskActionsViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void allowed_data();
    void allowed();
    void roomActions_data();
    void roomActions();
    void shortcuts();
    void confirmation();
    void archiveStateFailureShowsTheError();
    void blankReasonIsRefusedBeforeSending();
    void cancelErrorAfterSignOutIsDropped();
    // Against the local test deployment.
    void cancelSettlesAfterTheRefresh();
    void mainTaskCancelWaitsForItsNodes();
    void restoreArchiveAndDelete();
};
