/*
 * Declares the slots Qt Test runs for preview content, where each slot ending in _data fills the
 * table its namesake runs through.
 */
#pragma once

#include <QObject>

class PreviewContentViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void showsEachKindWithItsTabs_data();
    void showsEachKindWithItsTabs();
    void jsonIsPrettyPrintedOnlyOnItsPreviewTab_data();
    void jsonIsPrettyPrintedOnlyOnItsPreviewTab();
    void readingTextKeepsTheLastNonEmptyReport();
    void failedDownloadsBecomeIssues_data();
    void failedDownloadsBecomeIssues();
};
