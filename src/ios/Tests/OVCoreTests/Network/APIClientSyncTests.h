/*
 * Declares the Qt Test class for the Matrix reading calls; Qt Test runs a _data slot before the
 * test of the same name and then repeats that test once for each row.
 */
#pragma once

#include <QObject>

class APIClientSyncTests : public QObject {
    Q_OBJECT

private slots:
    void syncRequest_data();
    void syncRequest();
    void syncDecodesTheReply();
    void syncRateLimit();
    void longPollIsCancelled();
    void historyPage();
    void searchRefusesBadArguments_data();
    void searchRefusesBadArguments();
    void searchRequestAndHits();
    void searchNextToken_data();
    void searchNextToken();
    void supplements();
    void supplementsEndAtTheSameToken();
    void originalMessage_data();
    void originalMessage();
    void reminderPrefix();
    void reminderPrefixNeverThrows_data();
    void reminderPrefixNeverThrows();
    void roomStateAndJoinedRooms();
    void profileAvatar_data();
    void profileAvatar();
};
