/*
 * Declares a Qt Test class: initTestCase runs first, the other slots follow in declared order and
 * share one temporary directory.
 */
#pragma once

#include <QObject>
#include <QTemporaryDir>

class TaskIntegrationTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsSnapshotsAndMetadata();
    void readsNodeOutputsAndFiles();
    void archivesTaskRooms();
    void cancelsTasks();
    void loadsTheSquadCatalogue();
    void keepsFourHistoryFetchesInFlight();

private:
    QTemporaryDir m_config;
};
