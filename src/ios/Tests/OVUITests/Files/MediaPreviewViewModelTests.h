#pragma once

#include <QObject>

class MediaPreviewViewModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bar_data();
    void bar();
    void anIdenticalReportAnnouncesNothing();
    void aGeneratedTonePlaysSeeksAndEnds();
    void aDamagedFileSaysItCannotPlay();
    void aLoadingThatNeverEndsSaysItCannotPlay();
    void aLoadThatEndsAfterTheBoundStillPlays();
    void aNewSourceIsBoundedWhenItsLoadingReadsAsBefore();
    void aBrokenMP4NeverStaysLoading();
    void aVideoShowsItsFirstFrameAndTheFrameItSeeksToWhilePaused();
};
