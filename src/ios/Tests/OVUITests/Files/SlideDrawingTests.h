#pragma once

#include <QObject>

//! What the page draws of shapes: fills, patterns, shadows, colours, geometry, lines and their
//! ends, flips and backgrounds.
class SlideDrawingTests : public QObject {
    Q_OBJECT

private slots:
    void shapesKeepTheirFillsAndRoundness_data();
    void shapesKeepTheirFillsAndRoundness();
    void patternTilesCoverTheirShare_data();
    void patternTilesCoverTheirShare();
    void patternsFillShapesBackgroundsCellsAndText_data();
    void patternsFillShapesBackgroundsCellsAndText();
    void shadowsAreCastByShapesPicturesAndText_data();
    void shadowsAreCastByShapesPicturesAndText();
    void coloursTakeTheirModifiers_data();
    void coloursTakeTheirModifiers();
    void shapesTakeTheirThemeStyleReferences_data();
    void shapesTakeTheirThemeStyleReferences();
    void customShapesAreDrawnAlongTheirPaths_data();
    void customShapesAreDrawnAlongTheirPaths();
    void customShapesFilledBeyondColoursAreCutToTheirPaths_data();
    void customShapesFilledBeyondColoursAreCutToTheirPaths();
    void circularGradientsReachHalfTheirBoxsDiagonal_data();
    void circularGradientsReachHalfTheirBoxsDiagonal();
    void presetsAreCutToTheirOutlines_data();
    void presetsAreCutToTheirOutlines();
    void linesAreDrawnAlongTheirFrame_data();
    void linesAreDrawnAlongTheirFrame();
    void outlinesKeepTheirDashes_data();
    void outlinesKeepTheirDashes();
    void linesKeepTheirDashesAndCaps_data();
    void linesKeepTheirDashesAndCaps();
    void lineEndsAreDrawnAtTheirEnds_data();
    void lineEndsAreDrawnAtTheirEnds();
    void curvedConnectorsAreDrawnAsCubicCurves_data();
    void curvedConnectorsAreDrawnAsCubicCurves();
    void flipsMirrorPicturesButNeverText_data();
    void flipsMirrorPicturesButNeverText();
    void backgroundsComeFromTheSlideOrItsMaster();
    void backgroundsOfEveryKind_data();
    void backgroundsOfEveryKind();
    void layoutsAndMastersDrawTheirShapesBehind_data();
    void layoutsAndMastersDrawTheirShapesBehind();
    // Last: it compares what the tests above converted.
    void pagesAreTheOnesRecorded();
};
