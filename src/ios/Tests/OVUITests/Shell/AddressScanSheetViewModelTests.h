/*
 * Declares a Qt Test class: the runner calls its private slots in the order given here, and each
 * `_data` slot supplies the rows for the slot it is named after.
 */
#pragma once

#include <QObject>

class AddressScanSheetViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void scannerAreaShowsOneThing_data();
    void scannerAreaShowsOneThing();
    void liveResultsWaitForNoPhoto_data();
    void liveResultsWaitForNoPhoto();
    void liveTextIsPassedOn_data();
    void liveTextIsPassedOn();
    void liveFailureTurnsTheCameraOff();
    void photoWithACodeIsPassedOn();
    void photoFailureTexts_data();
    void photoFailureTexts();
    void closedPickerGoesBack();
    void newerPhotoDropsTheEarlierReading();
};
