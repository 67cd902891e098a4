/*
 * Declares the sync-failure notice suite; countdownRoundsUpAndStopsAtZero runs once for each row
 * its _data slot adds.
 */
#pragma once

#include <QObject>

class SyncFailureViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void countdownRoundsUpAndStopsAtZero_data();
    void countdownRoundsUpAndStopsAtZero();
    void countdownWinsOverReconnecting();
    void nothingSetShowsNothing();
    void clearingTheWaitHandsOverToReconnecting();
    void retryIsPassedOn();
};
