/*
 * Declares the suite for answering approvals and questions; two tests are driven by data rows.
 */
#pragma once

#include <QObject>

class AppStoreAnswersTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answerDelivers_data();
    void answerDelivers();
    void staleRequestsAreRefused_data();
    void staleRequestsAreRefused();
    void busySlotRefusesAnAnswer();
};
