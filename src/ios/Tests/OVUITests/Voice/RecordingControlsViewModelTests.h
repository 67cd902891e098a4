/*
 * Declares the tests of the recording controls and their data tables.
 */
#pragma once

#include <QObject>

class RecordingControlsViewModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void elapsedText_data();
    void elapsedText();
    void appearance_data();
    void appearance();
};
