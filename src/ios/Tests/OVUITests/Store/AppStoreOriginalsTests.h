/*
 * Declares the edit recovery and search tests; QtTest runs each _data slot to supply rows for the
 * test sharing its name.
 */
#pragma once

#include <QObject>

class AppStoreOriginalsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recoveryRestoresAllOrNone_data();
    void recoveryRestoresAllOrNone();
    void recoveryWithoutWork_data();
    void recoveryWithoutWork();
    void cancelledRecoveryRestoresNothing();
    void searchFetchesMissingOriginals_data();
    void searchFetchesMissingOriginals();
    void signOutDuringASearchRefuses();
};
