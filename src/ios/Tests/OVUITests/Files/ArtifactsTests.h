/*
 * Declares a Qt Test class whose private slots the runner calls one by one, where a slot ending in
 * _data fills the table that the slot of the same name then runs through.
 */
#pragma once

#include <QObject>

class ArtifactsTests : public QObject {
    Q_OBJECT

private slots:
    void filesFollowTheFormatAndTheNameOrder_data();
    void filesFollowTheFormatAndTheNameOrder();
    void taskRowsStandInDateThenTitleOrder_data();
    void taskRowsStandInDateThenTitleOrder();
    void groupsKeepLoadingFailedAndFilledTasks_data();
    void groupsKeepLoadingFailedAndFilledTasks();
    void subtitlesTellLoadingFailureOrTheFileCount();
    void extensionsComeOnlyFromLoadedNamesWithOne();
    void theEmptyLineSaysWhyThereIsNothing_data();
    void theEmptyLineSaysWhyThereIsNothing();
    void theKeyChangesWithMembersStatusDeclaredFilesAndRetry();
};
