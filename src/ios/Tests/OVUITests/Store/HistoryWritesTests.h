/*
 * Declares the Qt Test slots for delayed writes, which the test runner calls in turn.
 */
#pragma once

#include <QObject>

class HistoryWritesTests : public QObject {
    Q_OBJECT

private slots:
    void burstOfChangesGivesOneWrite();
    void eachRoomHasItsOwnWrite();
    void writeSeesTheRoomAsItIsWhenItRuns();
    void cancelledWritesNeverRun();
    void aChangeAfterTheWriteSchedulesAnother();
};
