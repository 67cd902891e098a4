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
    void tablesKeepTheirColumnWidthsAndFills_data();
    void tablesKeepTheirColumnWidthsAndFills();
    void shapesKeepTheirFillsAndRoundness_data();
    void shapesKeepTheirFillsAndRoundness();
    void coloursTakeTheirModifiers_data();
    void coloursTakeTheirModifiers();
    void shapesTakeTheirThemeStyleReferences_data();
    void shapesTakeTheirThemeStyleReferences();
    void customShapesAreDrawnAlongTheirPaths_data();
    void customShapesAreDrawnAlongTheirPaths();
    void customShapesFilledBeyondColoursAreCutToTheirPaths_data();
    void customShapesFilledBeyondColoursAreCutToTheirPaths();
    void presetsAreCutToTheirOutlines_data();
    void presetsAreCutToTheirOutlines();
    void linesAreDrawnAlongTheirFrame_data();
    void linesAreDrawnAlongTheirFrame();
    void flipsMirrorPicturesButNeverText_data();
    void flipsMirrorPicturesButNeverText();
    void paragraphsTakeTheirListLevels_data();
    void paragraphsTakeTheirListLevels();
    void bulletsTakeTheirTextsLookUnlessTheyHaveTheirOwn_data();
    void bulletsTakeTheirTextsLookUnlessTheyHaveTheirOwn();
    void tableCellsInAPlaceholderTakeNoBullets();
    void runsKeepTheirTypefacesAndHighlight_data();
    void runsKeepTheirTypefacesAndHighlight();
    void tableCellsKeepTheirBordersAndMargins_data();
    void tableCellsKeepTheirBordersAndMargins();
    void tableRowsKeepTheirHeights();
    void shrunkTextKeepsItsScale_data();
    void shrunkTextKeepsItsScale();
    void numberingSchemes_data();
    void numberingSchemes();
    void symbolTypefacesBulletsAreUnicode_data();
    void symbolTypefacesBulletsAreUnicode();
    void backgroundsComeFromTheSlideOrItsMaster();
    void backgroundsOfEveryKind_data();
    void backgroundsOfEveryKind();
    void layoutsAndMastersDrawTheirShapesBehind_data();
    void layoutsAndMastersDrawTheirShapesBehind();
    void aSharedPictureIsKeptOnce();
    void aPlaceholderTakesItsLayoutsFrame();
    void placeholdersTakeTheirMastersTextSizes();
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
};
