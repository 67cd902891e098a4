/*
 * Declares the preview model's test slots, which Qt Test runs in this order; each _data slot
 * supplies the rows for the slot named after it, and the other tests run once.
 */
#pragma once

#include <QObject>

class SlidesPreviewViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void theFirstSlidesResultGivesTheCount_data();
    void theFirstSlidesResultGivesTheCount();
    void aMoveKeepsTheCountItBeganWith();
    void aPresentationIsConvertedIntoAPage();
    void aRefusedPptxTriesItsCopyOnceThenFallsBack();
    void aRefusedPptGoesStraightToTheQuickPreview();
    void zoomStaysBetweenFitAndItsLargest();
    void theIndexStripPicksTheSlideUnderTheFinger_data();
    void theIndexStripPicksTheSlideUnderTheFinger();
    void onlyTheProgrammaticLoadOfThePageNavigates_data();
    void onlyTheProgrammaticLoadOfThePageNavigates();
};
