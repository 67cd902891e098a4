/*
 * Declares a Qt Test class whose private slots the test runner finds through the meta-object and
 * runs one after another; a slot ending in _data fills the table for the slot of the same name
 * without that suffix, which then runs once per row.
 */
#pragma once

#include <QObject>

class AppStoreRoomsTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readingPositionPasses_data();
    void readingPositionPasses();
    void readingPositionPagesToTheMarker();
    void readingPositionWithoutHistoryIsUnavailable();
    void receiptRule_data();
    void receiptRule();
    void receiptKeepsTheRoomWhenANewerMessageArrived();
    void paging_data();
    void paging();
    void cancelledPagingFoldsNothing();
    void falseConditionRequestsNothing();
    void taskContextPages_data();
    void taskContextPages();
    void earlierRowsPages_data();
    void earlierRowsPages();
    void roomAccessTexts_data();
    void roomAccessTexts();
    void searchRefusals_data();
    void searchRefusals();
    void vanishedRoomFailsToLoad();
    void inviteGuards_data();
    void inviteGuards();
    void rejectionOfAJoinedRoomLeavesNothing();
    void expiredSignInDuringAnAnswerEndsTheSession();
};
