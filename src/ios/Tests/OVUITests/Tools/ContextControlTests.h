#pragma once

#include <QObject>

class ContextControlTests : public QObject {
    Q_OBJECT

private slots:
    void meterAgents_data();
    void meterAgents();
    void bandColours_data();
    void bandColours();
    void orderAndNames();
    void hintNamesTheFullestAgentInGroups();
    void actionCell_data();
    void actionCell();
    void footerPrefersTheRunningCompaction();
    void polling_data();
    void polling();
    void pollingStopsAfterSixtyPolls();
    void failureDropsTheUsageAndTheConfirmation();
    void actionInFlightIsNeverInterrupted();
    void backgroundStopsAndForegroundAsksAgain();
    void turnsAskOnlyWhenAnAgentStartsOrStops();
    void replacedTaskWritesNothing();
};
