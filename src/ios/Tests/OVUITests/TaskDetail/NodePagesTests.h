/*
 * Declares the slots that Qt Test runs in this order; a _data slot fills the table for its
 * namesake.
 */
#pragma once

#include <QObject>

class NodePagesTests : public QObject {
    Q_OBJECT

private slots:
    void longNotes_data();
    void longNotes();
    void outputPlans_data();
    void outputPlans();
    void pendingSkipsRead();
    void scopeMenu();
    void atMostFourRequestsInFlight();
    void summaryErrorAfterSignOutIsNotShown();
    void summaryOfAnotherKindClearsTheShownOne();
};
