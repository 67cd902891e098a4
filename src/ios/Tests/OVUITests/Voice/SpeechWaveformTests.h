/*
 * Lists the meter's test slots, which Qt Test finds by name and pairs with their _data tables.
 */
#pragma once

#include <QObject>

class SpeechWaveformTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshMeterIsFlat();
    void barHeights_data();
    void barHeights();
    void readingsCoalesce_data();
    void readingsCoalesce();
    void peakResetsAfterEachBar();
    void canvasBars_data();
    void canvasBars();
    void level_data();
    void level();
};
