/*
 * Declares the inbox and team-room tests; a slot ending in _data supplies rows to its namesake.
 */
#pragma once

#include <QObject>

class AppStoreInboxTests : public QObject {
    Q_OBJECT

private slots:
    void signedOutIsEmpty();
    void itemsInOrder();
    void hiddenRooms_data();
    void hiddenRooms();
    void workPositionsCountSkippedEntries();
    void teamRoomIDs_data();
    void teamRoomIDs();
};
