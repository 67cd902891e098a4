#pragma once

#include <QObject>

class StyleTests : public QObject {
    Q_OBJECT

private slots:
    void tokensFollowTheScheme_data();
    void tokensFollowTheScheme();
    void schemeChangeAnnouncesNewColours();
    void lightTokensIgnoreTheScheme_data();
    void lightTokensIgnoreTheScheme();
    void actionColoursIgnoreTheScheme();
    void textStylesFollowTheTextSize_data();
    void textStylesFollowTheTextSize();
    void headingGrowsWithTheHeadlineStyle();
    void cappedBodyStopsAtTheLargestStandardSize();
    void fadedKeepsTheColourAndScalesItsOpacity();
    void aParagraphNeverEndsInOneCharacterAlone_data();
    void aParagraphNeverEndsInOneCharacterAlone();
    void metaDigitsShareOneWidth();
    void shadowFadesOutFromTheShapesEdge_data();
    void shadowFadesOutFromTheShapesEdge();
};
