/*
 * Declares the tests of the artifacts list and file preview, with one _data slot that supplies the
 * rows for the preview link test.
 */
#pragma once

#include <QObject>

class ArtifactsViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void drillsDownToATasksFilesWithTheirOriginsAndTargets();
    void aTaskWithoutDetailsListsItsFailuresAndStaysListed();
    void aCompleteLoadIsNotReadAgainUntilTheKeyChanges();
    void anotherSessionStoresNothing();
    void theFilterBarNamesItsChoices();
    void theHeaderRowOpensTheTask();
    void thePreviewLinksToTheTaskOrItsNode_data();
    void thePreviewLinksToTheTaskOrItsNode();
};
