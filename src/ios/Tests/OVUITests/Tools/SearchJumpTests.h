#pragma once

#include <QObject>

class SearchJumpTests : public QObject {
    Q_OBJECT

private slots:
    void pickedStepIsOutlinedAfterTheJump_data();
    void pickedStepIsOutlinedAfterTheJump();
    void aNewSearchForgetsTheRevealedStep();
    void anchoredContentY_data();
    void anchoredContentY();
    void anExcerptReadsThePlainText();
};
