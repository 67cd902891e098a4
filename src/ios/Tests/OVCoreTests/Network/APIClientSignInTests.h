/*
 * Declares the Qt Test class for signing in and out; a slot ending in _data supplies the rows for
 * its namesake.
 */
#pragma once

#include <QObject>

class APIClientSignInTests : public QObject {
    Q_OBJECT

private slots:
    void signsInAndChecksTheController();
    void controllerRefusalSignsTheTokenOut_data();
    void controllerRefusalSignsTheTokenOut();
    void loginRateLimitIsAnHTTP429();
    void undecodableLoginReplyFails();
    void logoutClosesTheDashboardFirst();
    void logoutReportsTheMatrixFailure();
};
