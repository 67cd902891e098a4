/*
 * Declares a Qt Test suite whose private slots Qt Test calls by itself. A slot ending in _data
 * fills the rows with which the slot of the same name runs.
 */
#pragma once

#include <QObject>

class DashboardConnectionViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void titleAndButtonFollowTheAccess_data();
    void titleAndButtonFollowTheAccess();
    void addressIsTheDashboardRoot_data();
    void addressIsTheDashboardRoot();
    void buttonNeedsAPasswordAndNoVerification_data();
    void buttonNeedsAPasswordAndNoVerification();
    void failureTexts_data();
    void failureTexts();
    void failedAttemptEmptiesThePassword();
    void wrongPasswordIsNamedAndEmptied();
    void connectsAgainstTheDeployment();
    void verificationOutlivesTheBlock();
};
