/*
 * Declares the Qt Test slots for store actions on a room and its connection; a slot ending in
 * _data supplies the rows for the test of the same name.
 */
#pragma once

#include <QObject>

class AppStoreRoomActionsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedReceiptLeavesTheRoom_data();
    void failedReceiptLeavesTheRoom();
    void failedActionLeavesTheStore_data();
    void failedActionLeavesTheStore();
    void deleteRemovesTheRoomBeforeTheRefresh();
    void opensAnArchivedRoom();
    void failedArchiveOpeningIsReported();
    void restoredRoomIsNotOpenedAsArchived();
    void retryConnection_data();
    void retryConnection();
    void failedKeychainKeepsTheAccountSignedIn();
};
