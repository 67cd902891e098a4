/*
 * Declares a Qt Test class whose failures() slot runs once per row that failures_data() adds.
 */
#pragma once

#include <QObject>

class TaskTraceLoadTests : public QObject {
    Q_OBJECT

private slots:
    void beginKeepsTheRequestInFlight();
    void staleOutcomesChangeNothing();
    void failures_data();
    void failures();
    void successAfterFailureClearsTheError();
};
