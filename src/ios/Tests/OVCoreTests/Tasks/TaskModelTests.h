/*
 * Declares private slots that Qt Test finds through the meta-object and runs in declaration order;
 * a slot ending in _data supplies the rows for its namesake, so rename both together.
 */
#pragma once

#include <QObject>

class TaskModelTests : public QObject {
    Q_OBJECT

private slots:
    void mergesRecordsIntoTheBoard();
    void readsTaskLinks_data();
    void readsTaskLinks();
    void resolvesLinksToOneTask();
    void layersNodes_data();
    void layersNodes();
    void matchesSnapshots_data();
    void matchesSnapshots();
    void snapshotDecodingIsStrict();
    void readsTimeValues_data();
    void readsTimeValues();
    void buildsTheTimeline();
    void labelsEvents_data();
    void labelsEvents();
    void reconstructsAttempts();
    void matchesAttempts_data();
    void matchesAttempts();
};
