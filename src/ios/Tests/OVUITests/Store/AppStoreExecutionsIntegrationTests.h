/*
 * Declares the Qt Test slots for a queued message and a stopped run.
 */
#pragma once

#include <QObject>

class AppStoreExecutionsIntegrationTests : public QObject {
    Q_OBJECT

private slots:
    void queuedMessageWaitsForTheRunAndGoesWhenItCompletes();
    void stopEndsTheRunAndTheRoomShowsItStopped();
};
