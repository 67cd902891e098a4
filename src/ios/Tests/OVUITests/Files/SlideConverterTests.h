#pragma once

#include <QObject>

//! The converter as a whole: slide order, groups, pictures, the archive's limits, the budgets, the
//! stop, fields and footers.
class SlideConverterTests : public QObject {
    Q_OBJECT

private slots:
    void slidesComeInPresentationOrderAtTheirPaperSize();
    void textBoxesHoldOneParagraphEach();
    void textIsEscapedAndThePageHasNoScript();
    void groupsAreFlattenedIntoPlacedBoxes();
    void picturesAndFilledShapesHaveNoTextElement();
    void aSharedPictureIsKeptOnce();
    void fieldsShowWhatTheSuitesFillIn_data();
    void fieldsShowWhatTheSuitesFillIn();
    void mastersShowTheFootersTheyTurnOn_data();
    void mastersShowTheFootersTheyTurnOn();
    void strictReadersRefuse_data();
    void strictReadersRefuse();
    void theBrokenFamilyShowsOnlyOnceRepaired();
    void theArchiveKeepsItsLimits_data();
    void theArchiveKeepsItsLimits();
    void entriesAreTypedAsZipReadersTypeThem_data();
    void entriesAreTypedAsZipReadersTypeThem();
    void aDamagedEntryShowsNothingButAFailedReadThrows();
    void decksPastWhatTheConverterKeepsAreTooLarge_data();
    void decksPastWhatTheConverterKeepsAreTooLarge();
    void deepGroupsArePlacedOnceWhateverTheyHold();
    void theStopIsSeenInsideAPartsShapes();
    void aBusySharedPoolHoldsUpNoConversion();
    // Last: it compares what the tests above converted.
    void pagesAreTheOnesRecorded();
};
