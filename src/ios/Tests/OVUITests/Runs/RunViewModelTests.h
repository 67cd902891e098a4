#pragma once

#include <QObject>

class RunViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void statusRow_data();
    void statusRow();
    void anExecutionMessageShowsOnlyItsStatus();
    void segmentsChooseTheirViews();
    void anErrorWithoutWordsOpensToItsPayload();
    void aGrowingRunKeepsItsPieces();
    void anotherMessageHasPiecesOfItsOwn();
    void chunk_data();
    void chunk();
    void aProgressiveTextIsRevealedInChunks();
    void growthWhileStreamingRevealsTheNewPart();
    void shownWhole_data();
    void shownWhole();
    void aTextThatCameBackIsNotRevealedAgain();
    void taskLinks();
};
