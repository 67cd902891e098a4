/*
 * Declares two-slot checks: QTest runs each test once per row of its _data slot.
 */
#pragma once

#include <QObject>

class WorkspaceTests : public QObject {
    Q_OBJECT

private slots:
    void safeNames_data();
    void safeNames();
    void requestPathsAndQueries_data();
    void requestPathsAndQueries();
    void localNames_data();
    void localNames();
};
