#pragma once

#include <QObject>

class SlideConverterTests : public QObject {
    Q_OBJECT

private slots:
    void slidesComeInPresentationOrderAtTheirPaperSize();
    void textBoxesHoldOneParagraphEach();
    void textIsEscapedAndThePageHasNoScript();
    void groupsAreFlattenedIntoPlacedBoxes();
    void picturesAndFilledShapesHaveNoTextElement();
    void tablesKeepTheirCellsText();
    void backgroundsComeFromTheSlideOrItsMaster();
    void aPlaceholderTakesItsLayoutsFrame();
    void placeholdersTakeTheirMastersTextSizes();
    void strictReadersRefuse_data();
    void strictReadersRefuse();
    void theBrokenFamilyShowsOnlyOnceRepaired();
    void theArchiveKeepsItsLimits_data();
    void theArchiveKeepsItsLimits();
    void aDamagedEntryShowsNothingButAFailedReadThrows();
};
