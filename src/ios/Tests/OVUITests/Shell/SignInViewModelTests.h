/*
 * Declares a Qt Test suite whose private slots run in declaration order, with initTestCase once
 * before the first test and init before each test or data row. A slot ending in _data supplies the
 * rows for the slot it is named after.
 */
#pragma once

#include <QObject>

class SignInViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void buttonNeedsAddressAccountAndPassword_data();
    void buttonNeedsAddressAccountAndPassword();
    void addressMessageAndPlainHTTPWarning_data();
    void addressMessageAndPlainHTTPWarning();
    void addressStartsFromTheRememberedDefault();
    void editsClearTheIssueButKeepTheBanner();
    void issueLineStandsUnderItsField();
    void typingAnotherAddressDropsTheScannedFingerprint();
    void trustPromptWording_data();
    void trustPromptWording();
    void trustIsAnsweredOnce();
    void closingTheFormAnswersNo();
    void scanAppliesAddressAndFingerprint_data();
    void scanAppliesAddressAndFingerprint();
    void scanOfAnotherCodeChangesNothing();
    void signInRemembersTheControllerAddress();
    void failedPressShowsItsOutcome();
};
