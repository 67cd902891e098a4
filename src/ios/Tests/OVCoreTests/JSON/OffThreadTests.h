/*
 * Declares the Qt Test slots for handing work to another thread and resuming its awaiter from the
 * event loop.
 */
#pragma once

#include <QObject>

class OffThreadTests : public QObject {
    Q_OBJECT

private slots:
    void readyResultStillResumesFromTheEventLoop_data();
    void readyResultStillResumesFromTheEventLoop();
    void workRunsOnThePoolAndTheWaitResumesAtHome();
    void failureReachesTheAwaiter();
    void endedWaitIsNeverResumed_data();
    void endedWaitIsNeverResumed();
};
