#pragma once

#include <QObject>

class AppStoreSendingTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedSendKeepsTheDraft_data();
    void failedSendKeepsTheDraft();
    void failureWithoutADraft_data();
    void failureWithoutADraft();
    void echoBeforeTheFailureCountsAsDelivered();
    void echoWhileTheRequestWaitsCountsAsDelivered();
    void refusedPosterSendsNothing_data();
    void refusedPosterSendsNothing();
    void manualSendOfAQueuedMessage();
    void retryToAnotherTargetIsRefused();
    void removingTheHeadReleasesTheNext();
    void aReleaseDueAfterItsStoreIsGoneSendsNothing();
    void removingDuringASendDoesNothing();
    void clearingAQueueLeavesOtherRooms();
};
