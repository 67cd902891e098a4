/*
 * Declares the slots that test the HTML preview page; two are table-driven and the other three
 * build their own models.
 */
#pragma once

#include <QObject>

class SafeHTMLViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void thePageIsTheFixedHeadTheSourceAndTheFontRule_data();
    void thePageIsTheFixedHeadTheSourceAndTheFontRule();
    void onlyThePagesOwnAddressMayLoad();
    void theSourceIsReadOnce();
    void thePageIsServedUnderItsOwnAddressOnly();
    void aPageReportingNoTextKeepsTheReadingText_data();
    void aPageReportingNoTextKeepsTheReadingText();
};
