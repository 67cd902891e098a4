/*
 * Qt Test calls each private slot as a test and runs it once per row of its _data namesake; the
 * last two slots have none and run once.
 */
#pragma once

#include <QObject>

class APIClientInputsTests : public QObject {
    Q_OBJECT

private slots:
    void requestShapes_data();
    void requestShapes();
    void replyChecks_data();
    void replyChecks();
    void refusesTicketCallsWithoutSending_data();
    void refusesTicketCallsWithoutSending();
    void ticketMustAnswerTheRequest_data();
    void ticketMustAnswerTheRequest();
    void deploymentIsRefused_data();
    void deploymentIsRefused();
    void deploymentSendsTheInstructions();
    void deploymentPassesReadFailuresThrough();
};
