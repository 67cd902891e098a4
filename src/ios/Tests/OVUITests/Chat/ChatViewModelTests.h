#pragma once

#include <QObject>

class ChatViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void timelineIsNewestFirstAndChangesByRow();
    void aPageOfHistoryIsOneInsertAtTheFarEnd();
    void rowsKeptAcrossChangesMatchAFullDerivation();
    void aRevealedReplyStopsRevealingWhenAMessageFollows();
    void onlyThePersonsEditsRenewTheTransaction();
    void locateOutcomes_data();
    void locateOutcomes();
    void aReplacedJumpShowsOnlyTheNewerOutcome();
    void edges_data();
    void edges();
    void menuOfAnotherPersonsMessage();
};
