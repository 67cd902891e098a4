/*
 * Declares the slots Qt Test runs against a deployment; the one ending in _data feeds rows to its
 * namesake.
 */
#pragma once

#include <QObject>

class ToolsIntegrationTests : public QObject {
    Q_OBJECT

private slots:
    void compactionReturnsToReady();
    void secureCredentialIsSealedForTheController();
    void reminderIntervalIsSaved();
    void searchFindsServerHits();
    void taskNoticeFliesInThenStays_data();
    void taskNoticeFliesInThenStays();
    void theManagersTaskLinksAreTheRoomsTasks();
};
