/*
 * Declares a Qt Test class whose private slots run in declaration order. A slot ending in _data
 * fills the table for the test of the same name, which then runs once per row.
 */
#pragma once

#include <QObject>

class TaskTraceReportTests : public QObject {
    Q_OBJECT

private slots:
    void rejects_data();
    void rejects();
    void emptyReport();
    void readsEntries();
    void depthsStopAtCycles();
    void runIDAndAgentCandidates_data();
    void runIDAndAgentCandidates();
    void grouping();
    void usage_data();
    void usage();
    void span_data();
    void span();
    void elapsed_data();
    void elapsed();
    void status_data();
    void status();
    void detailAndNames();
    void missingContent_data();
    void missingContent();
    void interval_data();
    void interval();
};
