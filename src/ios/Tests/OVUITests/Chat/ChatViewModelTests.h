/*
 * Declares a Qt Test class whose private slots are the test cases. Qt Test finds them through the
 * meta-object that Q_OBJECT asks for and runs them in the order declared here. A slot ending in
 * _data is not run as a test: it fills the table for the slot with the same name minus that
 * suffix, which then runs once per table row.
 */
#pragma once

#include <QObject>

class ChatViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void timelineIsNewestFirstAndChangesByRow();
    void aPageOfHistoryIsOneInsertAtTheFarEnd();
    void rowsKeptAcrossChangesMatchAFullDerivation();
    /* Rename such a pair together: with the suffix name unmatched, the table is never filled and
       the test finds no columns to fetch. */
    void aRoomOpensWhereItWasRead_data();
    void aRoomOpensWhereItWasRead();
    void heldRowsJoinAsOneInsert_data();
    void heldRowsJoinAsOneInsert();
    void aRevealedReplyStopsRevealingWhenAMessageFollows();
    void acknowledgeConditions_data();
    void acknowledgeConditions();
    void onlyThePersonsEditsRenewTheTransaction();
    void locateOutcomes_data();
    void locateOutcomes();
    void aReplacedJumpShowsOnlyTheNewerOutcome();
    void aFailedSearchJumpIsRetriedFromTheBanner();
    void replyAboveTheKeyboard_data();
    void replyAboveTheKeyboard();
    void jumpPlacement_data();
    void jumpPlacement();
    void floatingPlacement_data();
    void floatingPlacement();
    void edges_data();
    void edges();
    void openingAProcessStopsFollowing_data();
    void openingAProcessStopsFollowing();
    void aPinAsksNoPinAgainWhileTheListMoves();
    void menuOfAnotherPersonsMessage();
    void subtitle_data();
    void subtitle();
    void activityOfARunReadsItsStatusAndAction();
    void contextFilesAreTheConversationsFiles();
    void contextFilesFollowTheRows();
    void contextGalleryWantsTwoImages_data();
    void contextGalleryWantsTwoImages();
    void anAnnouncedTask_data();
    void anAnnouncedTask();
};
