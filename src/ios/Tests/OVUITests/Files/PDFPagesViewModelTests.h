/*
 * Declares the private slots that Qt Test runs; both _data slots only supply rows for the test
 * after them.
 */
#pragma once

#include <QObject>

class PDFPagesViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void opensOnlyReadableUnlockedDocuments_data();
    void opensOnlyReadableUnlockedDocuments();
    void pagesStayWithinTheDocument();
    void zoomStepsAndFitsAgain();
    void pagesStayWithinTheirPixelBudget_data();
    void pagesStayWithinTheirPixelBudget();
};
