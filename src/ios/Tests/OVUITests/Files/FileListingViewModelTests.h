/*
 * The slots fall into two groups: those that load from a signed-in deployment and wait for
 * replies, and those that press buttons on a model without a store. A _data slot must keep the
 * name of its test plus the ending, or Qt Test will not pair them.
 */
#pragma once

#include <QObject>

class FileListingViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void thePersonalAreaOpensIntoAFolderAndBack();
    void aSearchCrossesEveryPageAndFiltersOnEachKeystroke_data();
    void aSearchCrossesEveryPageAndFiltersOnEachKeystroke();
    void treeFoldersOpenInPlaceAndCloseWithoutARequest();
    void aFailedChildLoadClosesItsFolderWithTheFailure();
    void aFolderOpenedDuringALoadDropsTheOlderReply();
    void aTeamAreaListsAndSearchesThroughTheDashboard();
    void aDashboardRefusalEndsTheTeamAreasAccess_data();
    void aDashboardRefusalEndsTheTeamAreasAccess();
    void aRefusalOfThePersonalAreaIsAFailureLine();
    void anUnsafeProfileNameLoadsNothing();
    void aListingShownBeforeTheProfileLoadsWhenItArrives();
    void modeButtonsSwitchBetweenListTreeAndGrid_data();
    void modeButtonsSwitchBetweenListTreeAndGrid();
    void breadcrumbsAskForTheFolderUpToTheirStep_data();
    void breadcrumbsAskForTheFolderUpToTheirStep();
    void onlyAPickerReportsAPickedFile();
};
