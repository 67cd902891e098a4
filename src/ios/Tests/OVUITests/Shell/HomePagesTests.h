/*
 * Declares the slots that Qt Test finds through the meta-object and runs one after another in
 * declaration order, with the tests spanning the assistant and team lists, rows, avatars,
 * refreshing and the workbench.
 */
#pragma once

#include <QObject>

class HomePagesTests : public QObject {
    Q_OBJECT

private slots:
    void assistantListWaitsForTheFirstRefreshOfTheAgents();
    void assistantListShowsBeforeTheRestOfTheFirstRefresh();
    /* A slot ending in _data is no test of its own: Qt Test calls it before its namesake, which
       then runs once per table row, so both names must change together. */
    void entriesApplyByKey_data();
    void entriesApplyByKey();
    void entriesAnnounceNothingForTheSameList();
    void rowMarks_data();
    void rowMarks();
    void rowShowsTheNewestVersionsSummaryAndTime();
    void rowWithoutRoomOrMessage_data();
    void rowWithoutRoomOrMessage();
    void rowRedrawsOnlyForItsRoom();
    void rowArrangementFollowsTheTextSize_data();
    void rowArrangementFollowsTheTextSize();
    void rowTap_data();
    void rowTap();
    void rowTapOnAnUnsyncedRoomReports();
    void assistantSections_data();
    void assistantSections();
    void assistantPendingLeavesOutMentions();
    void teamList_data();
    void teamList();
    void teamPendingAndPanel();
    void pullToRefreshWaitsForTheStore();
    void pagesRedrawAtInboxDeadlines();
    void pagesDeriveTheInboxOnceForARunOfStoreChanges();
    void avatar_data();
    void avatar();
    void workbenchFollowsTheStore_data();
    void workbenchFollowsTheStore();
};
