/*
 * Declares a Qt Test suite; Qt Test runs initTestCase() once, before the first of the walks.
 */
#pragma once

#include <QObject>

class AppWalkTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void walksEveryRoomAgainFromItsCachedHistory();
    void walksTheWorkbenchTheTaskAndEveryPreview();
    void jumpsBringTheirRowToTheMiddleOfALongRoom();
    void aThreadShowsTheCredentialCardOfItsRequest();
};
