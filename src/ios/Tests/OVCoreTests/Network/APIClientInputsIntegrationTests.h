/*
 * Declares the Qt Test slots run against a test deployment, without data tables.
 */
#pragma once

#include <QObject>

class APIClientInputsIntegrationTests : public QObject {
    Q_OBJECT

private slots:
    void contextUsageCompactAndCancel();
    void demoTicketPassesTheChecks();
    void readSealAndSubmitATicket();
    void cancelATicket();
    void deploySquad();
};
