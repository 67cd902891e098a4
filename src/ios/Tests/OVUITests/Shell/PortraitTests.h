/*
 * Declares the portrait tests as private slots, which Qt Test finds by name and runs in declared
 * order. A slot ending in _data fills the table for its namesake, so the two must be renamed
 * together.
 */
#pragma once

#include <QObject>

class PortraitTests : public QObject {
    Q_OBJECT

private slots:
    void presetFollowsTheNameHash_data();
    void presetFollowsTheNameHash();
    void localpartDropsSigilAndServer_data();
    void localpartDropsSigilAndServer();
    void choiceTakesAssignedAgentThenAccountThenLocalpart();
    void accountNamesTheSignedInPersonFirst();
    void accountFindsAgentsBeforeTeamPeople();
    void accountReadsTeamAdminsAndHumanMembers();
    void pictureSourcePrefersMatrixMedia_data();
    void pictureSourcePrefersMatrixMedia();
    void mosaicTakesTheFirstFourIdsInOrder();
    void everyPresetIsBundled();
    void missingPortraitFallsBackToTheSymbol();
};
