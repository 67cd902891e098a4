#pragma once

#include <QObject>

class FilePreviewIntegrationTests : public QObject {
    Q_OBJECT

private slots:
    void aChatAttachmentDownloadsIntoACopyWithItsText();
    void aCopyGoesWithItsPage();
    void sourceTextStopsAtItsLimit_data();
    void sourceTextStopsAtItsLimit();
    void aFileAboveItsLimitWaitsForDownloadOriginal();
    void aMissingFileOffersRetry();
    void aTeamFileOutsideThePersonsTeamsIsRefusedWithoutARequest();
    void aChatAttachmentSavesIntoThePersonalArea();
    void aTeamSaveRefusedForTheDashboardAsksForTheTeamAgainAfterSignIn();
    void accessibilitySizesShortenTheActionLabels_data();
    void accessibilitySizesShortenTheActionLabels();
};
