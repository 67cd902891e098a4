/*
 * Declares the Qt Test slots for the address scanner; the one `_data` slot feeds its namesake.
 */
#pragma once

#include <QObject>

class AddressScannerTests : public QObject {
    Q_OBJECT

private slots:
    void coordinatorCallsBackAtMostOnce_data();
    void coordinatorCallsBackAtMostOnce();
    void firstCodeEndsTheScan();
    void framesWithoutACodeGoOn();
    void codeWithoutTextIsTheEmptyText();
    void noCameraReportsUnavailableOnce();
};
