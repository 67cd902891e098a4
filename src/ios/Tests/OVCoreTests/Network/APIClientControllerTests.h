/*
 * Declares the Qt Test slots for the client's controller reads: targets, ids refused before
 * sending, failures and node output lists. Each _data slot supplies the rows for the test named
 * alike.
 */
#pragma once

#include <QObject>

class APIClientControllerTests : public QObject {
    Q_OBJECT

private slots:
    void readsTheListsWithoutQuery_data();
    void readsTheListsWithoutQuery();
    void projectReadsCarryTheTeamScope_data();
    void projectReadsCarryTheTeamScope();
    void refusesUnusableIdsWithoutSending_data();
    void refusesUnusableIdsWithoutSending();
    void tracePaths_data();
    void tracePaths();
    void tracesAreReturnedUnchecked();
    void mapsRefusals();
    void undecodableListFailsWithTheDecoderError();
    void nodeOutputsKeepToTheirNode_data();
    void nodeOutputsKeepToTheirNode();
};
