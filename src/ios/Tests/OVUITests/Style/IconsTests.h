#pragma once

#include <QObject>

class IconsTests : public QObject {
    Q_OBJECT

private slots:
    void everySymbolHasABundledFile();
    void symbolsTheViewsNameAreKnown_data();
    void symbolsTheViewsNameAreKnown();
    void unknownSymbolsHaveNoFile();
    void tintingReplacesTheCurrentColour();
    void aSymbolIsDrawnInEachColourAskedFor_data();
    void aSymbolIsDrawnInEachColourAskedFor();
    void anImageThatIsNoDrawingIsNotDrawn();
    void theIconSetsLicenceIsBundled();
};
