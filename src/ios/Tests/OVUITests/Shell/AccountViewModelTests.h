/*
 * Declares the slots Qt Test runs; the two tests with a `_data` slot repeat for each of its rows,
 * the others run once.
 */
#pragma once

#include <QObject>

class AccountViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void nameRowWaitsForTheProfile();
    void rowsAreEmptyWithoutASession();
    void rowsShowTheSessionsAddresses();
    void clearingShowsItsOutcome_data();
    void clearingShowsItsOutcome();
    void laterClearingOverwritesTheResult_data();
    void laterClearingOverwritesTheResult();
    void clearingEmptiesTheCacheAndTheRooms();
    void failedClearingStillEmptiesTheRooms();
    void resultArrivesAfterTheSheetWent();
};
