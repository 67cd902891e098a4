/*
 * Qt Test calls these private slots by name through the meta-object, so a new test needs only a
 * declaration here and its definition.
 */
#pragma once

#include <QObject>

class TeamLifecycleTests : public QObject {
    Q_OBJECT

private slots:
    void permitsRoomActions_data();
    void permitsRoomActions();
    void decodesArchiveReplies();
    void decidesWhoMayCancel_data();
    void decidesWhoMayCancel();
    void listsUnsettledExecutions();
    void recognisesAdmins();
    void buildsTheDirectory();
    void fallsBackToTheAppsWorkers();
    void summarisesSquads_data();
    void summarisesSquads();
};
