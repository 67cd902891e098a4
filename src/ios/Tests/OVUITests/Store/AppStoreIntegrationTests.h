/*
 * Declares the tests that drive a store against a running test deployment, from sign-in to
 * destruction; the scene loop test takes its rows from its _data slot.
 */
#pragma once

#include <QObject>

class AppStoreIntegrationTests : public QObject {
    Q_OBJECT

private slots:
    void signsInSyncsAndSeesAnIncomingMessage();
    void refreshLoadsEveryResource();
    void expiryKeepsThePathForTheSameAccount();
    void rateLimitIsWaitedOutWithoutBackoff();
    void sentMessageIsConfirmedByItsEcho();
    void sceneLoopsRunAndEndWithTheStore_data();
    void sceneLoopsRunAndEndWithTheStore();
    void aRefreshWithoutAStopOfItsOwnEndsWithTheStore();
};
