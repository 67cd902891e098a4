/*
 * Declares the pinning tests as private slots, which Qt Test finds through the meta-object:
 * initTestCase runs once, init before each test and each data row, and a _data slot fills the
 * table for its namesake.
 */
#pragma once

#include <QObject>

class LocalServerTrustTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void localHost_data();
    void localHost();
    void origin_data();
    void origin();
    void validate_data();
    void validate();
    void malformedStoreReadsAsEmpty_data();
    void malformedStoreReadsAsEmpty();
    void probeAndFirstTrust();
    void scannedFingerprint_data();
    void scannedFingerprint();
    void changedRootPromptsAgain();
    void acceptRefusesAMovedPin();
    void rootPinnedElsewhereNeedsNoPrompt();
    void invalidRootIsRefused();
    void publiclyTrustedServer();
    void connectionUnderPins_data();
    void connectionUnderPins();
    void systemTrustedChainWithoutThePinIsRefused();
    void reusedConnectionIsCheckedUnderNewPins();
};
