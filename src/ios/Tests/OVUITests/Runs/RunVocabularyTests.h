/*
 * Declares the slots that Qt Test finds by name and runs in the order of declaration.
 */
#pragma once

#include <QObject>

class RunVocabularyTests : public QObject {
    Q_OBJECT

private slots:
    /* A slot ending in `_data` runs before its namesake and supplies the rows for it, so a pair
       must be renamed together. */
    void toolAction_data();
    void toolAction();
    void toolLabel_data();
    void toolLabel();
    void toolArguments_data();
    void toolArguments();
    void lineTitle_data();
    void lineTitle();
    void targetSummary_data();
    void targetSummary();
    void detailSummary_data();
    void detailSummary();
    void commandFacts_data();
    void commandFacts();
    void resultFacts_data();
    void resultFacts();
    void elapsedTexts_data();
    void elapsedTexts();
    /* Without a data slot of its own, this test runs once. */
    void elapsedDetailFollowsTheTimingUsed();
    void elapsedDetailUsesTheLocale();
    void toolText_data();
    void toolText();
    void displaySteps_data();
    void displaySteps();
    void processFacts_data();
    void processFacts();
};
