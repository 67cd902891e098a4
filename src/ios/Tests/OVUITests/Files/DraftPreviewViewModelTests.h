/*
 * Qt Test calls the private slots below as tests; a slot ending in _data runs first and supplies
 * the rows for the slot named without that ending.
 */
#pragma once

#include <QObject>

class DraftPreviewViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void attachmentsAboveTheirLimitWriteNoCopy_data();
    void attachmentsAboveTheirLimitWriteNoCopy();
    void sourceTextIsReadForTextKindsOnly_data();
    void sourceTextIsReadForTextKindsOnly();
    void theCopyHoldsTheDraftsBytes();
    void anUnsafeNameLeavesTheDraftReadyToSend_data();
    void anUnsafeNameLeavesTheDraftReadyToSend();
    void longAndTurnedNamesStillPreview_data();
    void longAndTurnedNamesStillPreview();
    void slidesTakeTheWholeWidthSideways();
    void theStoresDraftPicksTheAttachment();
};
