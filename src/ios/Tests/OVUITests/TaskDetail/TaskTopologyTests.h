/*
 * Tests for the scale, zoom, layout and cards of the topology graph. Tests with a _data slot run
 * once per row of the table it fills.
 */
#pragma once

#include <QObject>

class TaskTopologyTests : public QObject {
    Q_OBJECT

private slots:
    void graphScale_data();
    void graphScale();
    void zoomSteps();
    void pinchStaysWithinBounds();
    void fitFollowsTheViewportOnlyUntilChosen();
    void placement_data();
    void placement();
    void sharedTaskIdAnchorsTheLaterCard();
    void cardLooks_data();
    void cardLooks();
    void shownNames_data();
    void shownNames();
    void legendHasOneChipPerStatus();
    void cardModelKeepsItsRows();
};
