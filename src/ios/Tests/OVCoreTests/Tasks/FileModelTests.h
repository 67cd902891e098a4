/*
 * Declares a Qt Test class whose private slots the test runner calls by itself; a slot ending in
 * `_data` fills the table that the slot of the same name then reads row by row.
 */
#pragma once

#include <QObject>

class FileModelTests : public QObject {
    Q_OBJECT

private slots:
    void readsAttachments_data();
    void readsAttachments();
    void readsPersonalPageItems_data();
    void readsPersonalPageItems();
    void choosesOutputFiles();
    void recognisesDeliveries_data();
    void recognisesDeliveries();
    void resolvesDeliveries();
    void readsReviewReports_data();
    void readsReviewReports();
    void buildsRepairTexts();
    void writesAndReadsFileReferences();
    void readsReferenceElements_data();
    void readsReferenceElements();
    void readsTheReadableList_data();
    void readsTheReadableList();
    void showsBodiesWithoutTheList();
};
