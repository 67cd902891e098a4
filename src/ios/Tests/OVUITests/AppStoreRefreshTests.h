/*
 * Declares the refresh tests; failureLines() runs once per failureLines_data() row.
 */
#pragma once

#include <QObject>

class AppStoreRefreshTests : public QObject {
    Q_OBJECT

private slots:
    void failureLines_data();
    void failureLines();
    void accountExpiryEndsTheRefresh();
    void newlyArchivedRoomLosesItsHistoryOnce();
};
