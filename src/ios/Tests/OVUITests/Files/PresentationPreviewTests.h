/*
 * Declares the cases on reading, repairing and normalising presentation packages; Qt Test pairs a
 * test with its _data slot by name, so renaming one means renaming the other.
 */
#pragma once

#include <QObject>

class PresentationPreviewTests : public QObject {
    Q_OBJECT

private slots:
    void aPackageWithoutAMasterGetsOne();
    void aMasterListAfterTheSlidesMovesBeforeThem();
    void packagesOfAnotherShapeGetNoCopy_data();
    void packagesOfAnotherShapeGetNoCopy();
    void readingKeepsItsLimits_data();
    void readingKeepsItsLimits();
    void aDamagedEntryGivesNoCopyButAFailedReadThrows();
    void slidesAreNormalised_data();
    void slidesAreNormalised();
    void shapeIdsAreUniqueAcrossTheCopy();
    void theCopyIsANewPackageUnderTheSourcesName();
    void onlyPptxFilesAreRepaired();
};
