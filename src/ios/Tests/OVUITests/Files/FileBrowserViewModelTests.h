/*
 * Each test slot builds its own browser, so they can run in any order; the one _data slot supplies
 * the browsing and picking rows.
 */
#pragma once

#include <QObject>

class FileBrowserViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void theMenuOffersThePersonalAreaThenEveryTeam();
    void aTeamAreaNeedsTheDashboardAndAGoneTeamIsUnavailable();
    void eachAreaReopensAtItsOwnFolder_data();
    void eachAreaReopensAtItsOwnFolder();
    void thePickerStartsAtThePersonalRootWhateverTheWorkbenchShows();
    void choosingTheCurrentAreaChangesNothing();
    void aDashboardSignInGivesTheListingANewIdentity();
};
