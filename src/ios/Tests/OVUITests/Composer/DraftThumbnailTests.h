/*
 * Declares the Qt Test cases for draft thumbnails: eligibility, PDF pages, presentations and files
 * that get none.
 */
#pragma once

#include <QObject>

class DraftThumbnailTests : public QObject {
    Q_OBJECT

private slots:
    void eligibleKindsAndSizes_data();
    void eligibleKindsAndSizes();
    void pdfShowsItsFirstPage();
    void presentationShowsItsOwnThumbnail();
    void otherFilesGetNone_data();
    void otherFilesGetNone();
};
