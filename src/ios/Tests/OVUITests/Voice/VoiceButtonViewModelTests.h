/*
 * Lists the button model's test slots, which Qt Test runs in declared order. initTestCase() runs
 * once at the start and init() before each test and each table row; a _data slot fills the table
 * for its namesake.
 */
#pragma once

#include <QObject>

class VoiceButtonViewModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void tapStartsAtOnceOnTheDevice();
    void tapOpensTheSheet_data();
    void tapOpensTheSheet();
    void sheetPickerFollowsTheLanguagesRecogniser();
    void tapWithoutAMicrophoneSaysSo();
    void sheetStartAllowsRecognitionAway();
    void sheetWhileAsking();
    void sheetHeights_data();
    void sheetHeights();
    void menuOnlyStoresTheLanguage();
    void sheetPickerPreparesAgain();
    void storedLanguage_data();
    void storedLanguage();
    void underWayDisablesTheButton();
    void background_data();
    void background();
    void returningWithPermissionClearsTheHint();
    void disappearingAbandonsTheDictation();
    void anotherScopeAbandonsTheDictation();
};
