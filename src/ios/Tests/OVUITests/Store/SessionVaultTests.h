/*
 * Declares the keychain session tests; init runs before each test or data row, and cleanupTestCase
 * once after the last one.
 */
#pragma once

#include <QObject>

class SessionVaultTests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void missingItemLoadsNoSession();
    void roundTripsTheSession();
    void saveReplacesTheOneItem();
    void clearDeletesAndToleratesNoItem();
    void undecodableItemThrowsTheDecodingError_data();
    void undecodableItemThrowsTheDecodingError();
    void errorTextCarriesTheStatus();
};
