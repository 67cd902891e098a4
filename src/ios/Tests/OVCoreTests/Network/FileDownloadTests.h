/*
 * Declares download tests as private slots that Qt Test runs in this order, after initTestCase; a
 * slot with a _data twin runs once for each row of its table.
 */
#pragma once

#include <QObject>

class FileDownloadTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void staleCopiesGoOncePerProcess();
    void removingALinkedPreviewFolderKeepsItsTarget();
    void removingLeavesAFolderOfAnotherOwner();
    void copiesLiveInTheirOwnFolders();
    void refusesUnsafeNames_data();
    void refusesUnsafeNames();
    void longNamesAreShortenedToFit_data();
    void longNamesAreShortenedToFit();
    void downloadsAcceptOnly200_data();
    void downloadsAcceptOnly200();
    void matrixMediaFallsBackToTheOlderPath();
    void refusesALinkedPreviewFolder();
};
