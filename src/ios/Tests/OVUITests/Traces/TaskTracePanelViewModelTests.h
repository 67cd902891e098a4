/*
 * Declares the Qt Test slots for the trace panel. Each runs as one test, except that
 * detailsFacts_data() supplies rows to detailsFacts().
 */
#pragma once

#include <QObject>

class TaskTracePanelViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void noticesAndSummary();
    void noAgentsShowsNoTrace();
    void agentPickAndFolds();
    void stepRows();
    void timesReadAsTheAppsOtherTimes();
    void detailsFacts_data();
    void detailsFacts();
    void detailsContent();
    // Against the local test deployment.
    void sectionReadsTheDemoTraces();
    void sectionRejectsAFaultyReport();
    void collapseAbandonsTheFetch();
};
